#ifndef VORBIX_NET_NET_MESSAGE_H
#define VORBIX_NET_NET_MESSAGE_H

// A message of the network protocol and its addressing constants, shared by
// the byte encoding and the transport.

#include <cstdint>
#include <vector>

enum {
    NTWRK_DEST_SERVER = 256,
    NTWRK_DEST_OTHERS = 257,
    NTWRK_DEST_ALL = 258,
    NTWRK_SERVER_ID = 254,
    NTWRK_UDP = 1,
    NTWRK_TCP = 2,
};

// One application or transport message as the main thread sees it.
struct CNetMessage {
    uint32_t type = 0;
    uint32_t dest = 0;
    uint8_t sender = 0;
    std::vector<unsigned char> payload;
    // Set on receipt for a datagram (never sent): the user may take some
    // messages only over the server's TCP relay.
    bool overUdp = false;
};

#endif
