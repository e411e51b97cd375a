#ifndef VORBIX_PLATFORM_TCP_SEND_LIMIT_H
#define VORBIX_PLATFORM_TCP_SEND_LIMIT_H

#include <cstdint>

// Gives the connected TCP socket of this process with the given peer
// address and local port (all in network byte order, as SDL_net stores
// them) a time limit on each blocking send: a peer that stops reading then
// makes the send fail after `milliseconds` instead of holding the sender
// forever. SDL_net offers no access to its sockets' options, so the socket
// is found by its addresses. False when it was not found or the system has
// no such limit.
bool limitTcpSendTime(uint32_t peerHost, uint16_t peerPort, uint16_t localPort, int milliseconds);

#endif
