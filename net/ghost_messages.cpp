/*
 * Packs replication messages into byte buffers and unpacks them again. The encoders build a fresh
 * buffer from fixed integers followed by free bytes; the decoders check the length before they
 * read. Decoded ghost data is not copied but points into the payload, so the payload must outlive
 * the result.
 */
#include "net/ghost_messages.h"

#include <cstring>

namespace {

void putInt(CBytes& out, int value)
{
    // Shifting the unsigned form keeps negative values well defined. 258 becomes the bytes 2, 1,
    // 0, 0.
    const uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

int getInt(const unsigned char* in)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(in[i]) << (8 * i);
    return static_cast<int>(v);
}

void putBytes(CBytes& out, const void* data, int size)
{
    // With no data the message simply ends after its integers.
    if (data && size > 0) {
        const unsigned char* p = static_cast<const unsigned char*>(data);
        out.insert(out.end(), p, p + size);
    }
}

}  // namespace

CBytes encodeNewGhost(int id, int type, int owner, const void* data, int size)
{
    CBytes out;
    putInt(out, id);
    putInt(out, type);
    // An owner of -1 goes out as 255 and is decoded as 255, not as -1.
    putInt(out, owner & 0xFF);
    putBytes(out, data, size);
    return out;
}

bool decodeNewGhost(const unsigned char* payload, size_t size, CNewGhost& out)
{
    if (!payload || size < 12)
        return false;
    out.id = getInt(payload);
    out.type = getInt(payload + 4);
    // Only the low byte names the owner; the other three carry nothing.
    out.owner = payload[8];
    out.data = payload + 12;
    // Exactly 12 bytes give size 0; data then points at the end of the payload and must not be
    // read.
    out.size = static_cast<int>(size - 12);
    // The fields are already filled when a negative id is refused, so the caller must go by the
    // result.
    return out.id >= 0;
}

CBytes encodeGhostUpdate(int id, const void* data, int size)
{
    CBytes out;
    putInt(out, id);
    putBytes(out, data, size);
    return out;
}

bool decodeGhostUpdate(const unsigned char* payload, size_t size, CGhostPacket& out)
{
    if (!payload || size < 4)
        return false;
    out.header[0] = getInt(payload);
    // This message carries one integer only, so the second is set to 0 rather than left from
    // earlier use.
    out.header[1] = 0;
    out.data = payload + 4;
    out.size = static_cast<int>(size - 4);
    return true;
}

bool decodeGhostHeader(const unsigned char* payload, size_t size, CGhostPacket& out)
{
    if (!payload || size < 8)
        return false;
    out.header[0] = getInt(payload);
    out.header[1] = getInt(payload + 4);
    out.data = payload + 8;
    out.size = static_cast<int>(size - 8);
    return true;
}

CBytes encodeInt(int value)
{
    CBytes out;
    putInt(out, value);
    return out;
}

bool decodeInt(const unsigned char* payload, size_t size, int& value)
{
    if (!payload || size < 4)
        return false;
    value = getInt(payload);
    return true;
}

CBytes encodeIdRange(int first, int end)
{
    CBytes out;
    putInt(out, first);
    putInt(out, end);
    return out;
}

bool decodeIdRange(const unsigned char* payload, size_t size, int& first, int& end)
{
    if (!payload || size < 8)
        return false;
    first = getInt(payload);
    end = getInt(payload + 4);
    // The range 5 to 6 holds the single id 5, while 5 to 5 is refused.
    return first >= 0 && end > first;
}
