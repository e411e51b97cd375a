#ifndef VORBIX_NET_NET_WIRE_H
#define VORBIX_NET_NET_WIRE_H

// The byte layout of everything the transport puts on the wire, as pure
// functions over buffers: no sockets, no threads, no state beyond the
// arguments. Every decode takes the bytes and their length and says whether
// they are valid before the caller touches a field.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "net/net_message.h"

enum {
    NTWRK_TCP_PORT = 6333,
    NTWRK_CLIENT_UDP_PORT = 6334,
    NTWRK_HEADER_SIZE = 9,
    NTWRK_UDP_LIMIT = 1024,
    NTWRK_LENGTH_PREFIX_SIZE = 4,
    // A length prefix above this closes the connection before anything is
    // allocated: no message of the game comes near it.
    NTWRK_TCP_FRAME_LIMIT = 1 << 20,
    NTWRK_CLIENT_RECORD_SIZE = 12,
    NTWRK_UDP_PORT_PAYLOAD_SIZE = 4,
    NTWRK_WELCOME_PAYLOAD_SIZE = 1,
    // The ids a server gives; 0 is the server itself, 254 marks a message as
    // the server's own, and the one payload byte holds no more.
    NTWRK_FIRST_CLIENT_ID = 1,
    NTWRK_LAST_CLIENT_ID = 253,
};

// Transport message types; every other type belongs to the user.
enum {
    NTWRK_MSG_CONNECTION = 0,
    NTWRK_MSG_DISCONNECTION = 1,
    NTWRK_MSG_CLIENT_DISCONNECTION = 2,
    NTWRK_MSG_ACK = 3,
    NTWRK_MSG_NACK = 4,
    NTWRK_MSG_TEXT = 5,
    NTWRK_MSG_WELCOME = 6,
    NTWRK_MSG_UDP_PORT = 7,
    NTWRK_MSG_CLIENT_LIST = 8,
    NTWRK_MSG_RELAY = 9,
    NTWRK_MSG_LAST_TRANSPORT = 9,
};

// The first frame of every client, zero byte included.
extern const unsigned char NTWRK_VERSION_TAG[7];
// The first refusal frame, zero byte included (40 bytes).
extern const unsigned char NTWRK_REFUSAL_TEXT[40];
// The text of the server's NTWRK_MSG_TEXT to a joiner when every client id
// is taken, zero byte included; the connection closes after it.
extern const char NTWRK_FULL_TEXT[12];

// One entry of a client list: the host as the socket layer stores it (network
// byte order in memory), the UDP port as a number, the client id.
struct CNetClientRecord {
    uint32_t host = 0;
    uint16_t port = 0;
    uint8_t id = 0;
};

// --- messages ---------------------------------------------------------------

// Appends header and payload to `out`.
void encodeMessage(uint32_t type, uint32_t dest, uint8_t sender, const void* payload, size_t size,
                   std::vector<unsigned char>& out);
void encodeMessage(const CNetMessage& message, std::vector<unsigned char>& out);
// False for fewer than the 9 header bytes; the payload is the rest.
bool decodeMessage(const unsigned char* data, size_t size, CNetMessage& out);

// --- TCP frames -------------------------------------------------------------

// Appends the 4-byte big-endian length and the bytes.
void encodeFrame(const void* data, size_t size, std::vector<unsigned char>& out);
// Appends one framed message.
void encodeMessageFrame(const CNetMessage& message, std::vector<unsigned char>& out);
bool isVersionTag(const unsigned char* data, size_t size);

// Cuts a TCP byte stream into frames, whatever pieces it arrives in. Stops for
// good at the first length prefix that is zero or above the limit: the stream
// cannot be trusted after that.
class CNetFrameReader {
public:
    explicit CNetFrameReader(size_t limit = NTWRK_TCP_FRAME_LIMIT) : m_uLimit(limit) {}
    // Takes the bytes and appends every frame they complete to `frames`.
    // False once the stream is bad; the frames completed before stay valid.
    bool feed(const unsigned char* data, size_t size, std::vector<std::vector<unsigned char>>& frames);
    bool isBad() const { return m_bBad; }
    // Bytes held for an unfinished frame: a peer can make this grow only
    // by sending them.
    size_t pending() const { return m_Prefix.size() + m_Frame.size(); }

private:
    size_t m_uLimit;
    std::vector<unsigned char> m_Prefix;
    std::vector<unsigned char> m_Frame;
    size_t m_uExpected = 0;
    bool m_bBad = false;
};

// --- transport payloads -----------------------------------------------------

void encodeWelcome(uint8_t id, std::vector<unsigned char>& out);
bool decodeWelcome(const unsigned char* data, size_t size, uint8_t& id);

void encodeUdpPort(uint16_t port, uint8_t id, std::vector<unsigned char>& out);
bool decodeUdpPort(const unsigned char* data, size_t size, uint16_t& port, uint8_t& id);

void encodeClientRecord(const CNetClientRecord& record, std::vector<unsigned char>& out);
// False unless the size is a multiple of 12; an empty list is valid.
bool decodeClientList(const unsigned char* data, size_t size, std::vector<CNetClientRecord>& out);

// A relay carries a complete message: at least its 9 header bytes.
bool decodeRelay(const unsigned char* data, size_t size, CNetMessage& inner);

// A client speaks only for itself: the server writes the id welcomed on a
// connection into every message read from it, into a relayed one too.
void stampSender(CNetMessage& message, uint8_t id);

// The numbers of an entity's state record: a 32-bit IEEE float, least
// significant byte first.
void writeWireFloat(unsigned char* out, double value);
double readWireFloat(const unsigned char* in);

#endif
