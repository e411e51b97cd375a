#ifndef VORBIX_NET_GHOST_MESSAGES_H
#define VORBIX_NET_GHOST_MESSAGES_H

// The replication layer's messages as bytes: pure functions over buffers,
// no sockets. Integers are 4 bytes, little-endian. Every decoder takes the
// payload and its length and says whether it is well formed before anything
// reads a field, so a short or damaged message from a peer is refused, never
// read past its end.

#include <cstddef>
#include <cstdint>
#include <vector>

enum {
    NG_MSG_NEW_GHOST = 256,
    NG_MSG_UPDATE_GHOST = 257,
    NG_MSG_REQUEST_GHOSTS = 258,
    NG_MSG_REQUEST_IDS = 259,
    NG_MSG_IDS = 260,
    NG_MSG_GHOST = 261,
    NG_MSG_MASTER = 262,
    NG_MSG_GHOSTS_SENT = 263,
    NG_MSG_KILL_GHOST = 264,
    NG_MSG_SYNCED = 265,
};

// How many master ids a client asks for, and the most a server grants at once.
enum { NG_ID_REQUEST = 1000000 };

typedef std::vector<unsigned char> CBytes;

// NG_MSG_NEW_GHOST: id, type, owner (low byte), creation bytes.
struct CNewGhost {
    int id = -1;
    int type = -1;
    int owner = -1;
    const unsigned char* data = nullptr;
    int size = 0;
};
CBytes encodeNewGhost(int id, int type, int owner, const void* data, int size);
bool decodeNewGhost(const unsigned char* payload, size_t size, CNewGhost& out);

// NG_MSG_UPDATE_GHOST: id, update bytes. NG_MSG_GHOST / NG_MSG_MASTER: id,
// one more integer, free bytes; `header` then holds both integers.
struct CGhostPacket {
    int header[2] = {-1, 0};
    const unsigned char* data = nullptr;
    int size = 0;
};
CBytes encodeGhostUpdate(int id, const void* data, int size);
bool decodeGhostUpdate(const unsigned char* payload, size_t size, CGhostPacket& out);
bool decodeGhostHeader(const unsigned char* payload, size_t size, CGhostPacket& out);

// NG_MSG_KILL_GHOST (id) and NG_MSG_REQUEST_IDS (count): one integer.
CBytes encodeInt(int value);
bool decodeInt(const unsigned char* payload, size_t size, int& value);

// NG_MSG_IDS: first id, end id (exclusive). A range that is empty or runs
// backwards is refused.
CBytes encodeIdRange(int first, int end);
bool decodeIdRange(const unsigned char* payload, size_t size, int& first, int& end);

#endif
