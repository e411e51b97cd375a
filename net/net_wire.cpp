/*
 * Converts network messages, stream frames and connection records to and from bytes. A message is
 * a header of type, destination and sender followed by its payload; on a stream a length goes
 * before it, and CNetFrameReader uses that length to cut the arriving bytes back into frames for
 * decodeMessage(). Byte order is mixed: header fields and floats are little-endian, frame lengths
 * and ports big-endian. The encoders append to their output and do not clear it.
 */
#include "net/net_wire.h"

#include <algorithm>
#include <cstring>

const unsigned char NTWRK_VERSION_TAG[7] = {'Z', 'I', 'D', '1', '.', '0', 0};
// The array size counts the closing zero: 39 characters and the zero fill all 40 bytes.
const unsigned char NTWRK_REFUSAL_TEXT[40] = "Refusing connection: bad id, should be ";
const char NTWRK_FULL_TEXT[12] = "server full";

namespace {

void putLE32(uint32_t value, std::vector<unsigned char>& out)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

uint32_t getLE32(const unsigned char* p)
{
    // Widening before the shift matters: a top byte of 128 or more would not fit a signed int
    // after a shift by 24.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void putBE32(uint32_t value, std::vector<unsigned char>& out)
{
    for (int i = 3; i >= 0; --i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

uint32_t getBE32(const unsigned char* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

void putBE16(uint16_t value, std::vector<unsigned char>& out)
{
    out.push_back(static_cast<unsigned char>(value >> 8));
    out.push_back(static_cast<unsigned char>(value));
}

uint16_t getBE16(const unsigned char* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

}  // namespace

void encodeMessage(uint32_t type, uint32_t dest, uint8_t sender, const void* payload, size_t size,
                   std::vector<unsigned char>& out)
{
    putLE32(type, out);
    putLE32(dest, out);
    out.push_back(sender);
    // An empty payload may come with a null pointer, which is not touched here.
    if (size > 0) {
        const unsigned char* p = static_cast<const unsigned char*>(payload);
        out.insert(out.end(), p, p + size);
    }
}

void encodeMessage(const CNetMessage& message, std::vector<unsigned char>& out)
{
    encodeMessage(message.type, message.dest, message.sender, message.payload.data(), message.payload.size(), out);
}

bool decodeMessage(const unsigned char* data, size_t size, CNetMessage& out)
{
    if (!data || size < NTWRK_HEADER_SIZE)
        return false;
    out.type = getLE32(data);
    out.dest = getLE32(data + 4);
    out.sender = data[8];
    out.payload.assign(data + NTWRK_HEADER_SIZE, data + size);
    return true;
}

// The length counts the data only, not its own four bytes. A size of 300 is written as 0, 0, 1,
// 44.
void encodeFrame(const void* data, size_t size, std::vector<unsigned char>& out)
{
    putBE32(static_cast<uint32_t>(size), out);
    const unsigned char* p = static_cast<const unsigned char*>(data);
    out.insert(out.end(), p, p + size);
}

// Gives the same bytes as encodeMessage() followed by encodeFrame(), but without a buffer in
// between. The two must therefore stay in step.
void encodeMessageFrame(const CNetMessage& message, std::vector<unsigned char>& out)
{
    putBE32(static_cast<uint32_t>(NTWRK_HEADER_SIZE + message.payload.size()), out);
    encodeMessage(message, out);
}

// The tag's closing zero is compared too, while bytes after the tag are ignored.
bool isVersionTag(const unsigned char* data, size_t size)
{
    return data && size >= sizeof(NTWRK_VERSION_TAG) &&
           std::memcmp(data, NTWRK_VERSION_TAG, sizeof(NTWRK_VERSION_TAG)) == 0;
}

// Keeps a partial prefix or body between calls, so the stream may be cut anywhere. Fed 0, 0, then
// 0, 3, a, b, then c, it yields one frame, abc, on the third call. Frames finished before a bad
// length stay in the output even though the result is false.
bool CNetFrameReader::feed(const unsigned char* data, size_t size, std::vector<std::vector<unsigned char>>& frames)
{
    while (size > 0 && !m_bBad) {
        if (m_Prefix.size() < NTWRK_LENGTH_PREFIX_SIZE) {
            const size_t take = std::min(size, NTWRK_LENGTH_PREFIX_SIZE - m_Prefix.size());
            m_Prefix.insert(m_Prefix.end(), data, data + take);
            data += take;
            size -= take;
            if (m_Prefix.size() < NTWRK_LENGTH_PREFIX_SIZE)
                break;
            m_uExpected = getBE32(m_Prefix.data());
            if (m_uExpected == 0 || m_uExpected > m_uLimit) {
                // Once a length is wrong, the start of the next frame can't be found, so the
                // reader stays bad and takes no more bytes.
                m_bBad = true;
                break;
            }
            m_Frame.clear();
        }
        // The body grows with the bytes that really arrive, never with the
        // length the peer claims.
        const size_t take = std::min(size, m_uExpected - m_Frame.size());
        m_Frame.insert(m_Frame.end(), data, data + take);
        data += take;
        size -= take;
        if (m_Frame.size() == m_uExpected) {
            frames.push_back(std::move(m_Frame));
            m_Frame = std::vector<unsigned char>();
            // An empty prefix makes the next pass read a new length, so one chunk can deliver
            // several frames.
            m_Prefix.clear();
        }
    }
    return !m_bBad;
}

void encodeWelcome(uint8_t id, std::vector<unsigned char>& out) { out.push_back(id); }

bool decodeWelcome(const unsigned char* data, size_t size, uint8_t& id)
{
    if (!data || size != NTWRK_WELCOME_PAYLOAD_SIZE)
        return false;
    id = data[0];
    return true;
}

// Port 4660 with id 7 becomes 18, 52, 7, 0.
void encodeUdpPort(uint16_t port, uint8_t id, std::vector<unsigned char>& out)
{
    putBE16(port, out);
    out.push_back(id);
    out.push_back(0);
}

bool decodeUdpPort(const unsigned char* data, size_t size, uint16_t& port, uint8_t& id)
{
    if (!data || size != NTWRK_UDP_PORT_PAYLOAD_SIZE)
        return false;
    port = getBE16(data);
    id = data[2];
    return true;
}

void encodeClientRecord(const CNetClientRecord& record, std::vector<unsigned char>& out)
{
    const size_t at = out.size();
    out.resize(at + 4);
    // The host is copied as it lies in memory, without reordering, and decodeClientList() copies
    // it back the same way; only the port is converted as a number.
    std::memcpy(out.data() + at, &record.host, 4);
    putBE16(record.port, out);
    out.push_back(0);
    out.push_back(0);
    out.push_back(record.id);
    out.push_back(0);
    out.push_back(0);
    out.push_back(0);
}

bool decodeClientList(const unsigned char* data, size_t size, std::vector<CNetClientRecord>& out)
{
    // Zero bytes are a valid, empty list, even with a null pointer. A refused list leaves the
    // output as it was.
    if (size % NTWRK_CLIENT_RECORD_SIZE != 0 || (size > 0 && !data))
        return false;
    out.clear();
    for (size_t at = 0; at < size; at += NTWRK_CLIENT_RECORD_SIZE) {
        CNetClientRecord record;
        std::memcpy(&record.host, data + at, 4);
        record.port = getBE16(data + at + 4);
        // Bytes 6 and 7 are filler, so the id sits at offset 8, where encodeClientRecord() puts
        // it.
        record.id = data[at + 8];
        out.push_back(record);
    }
    return true;
}

bool decodeRelay(const unsigned char* data, size_t size, CNetMessage& inner) { return decodeMessage(data, size, inner); }

// A relay holds a whole encoded message as its payload, with its own sender at byte 8. Both are
// overwritten, so the sender that decodeRelay() reads agrees with the outer one.
void stampSender(CNetMessage& message, uint8_t id)
{
    message.sender = id;
    if (message.type == NTWRK_MSG_RELAY && message.payload.size() >= NTWRK_HEADER_SIZE)
        message.payload[8] = id;
}

void writeWireFloat(unsigned char* out, double value)
{
    // Narrowing to float loses digits, so 0.1 does not come back as exactly the same double. 1.0
    // is sent as 0, 0, 128, 63.
    const float f = static_cast<float>(value);
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<unsigned char>(bits >> (8 * i));
}

double readWireFloat(const unsigned char* in)
{
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= static_cast<uint32_t>(in[i]) << (8 * i);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}
