#ifndef VORBIX_PLATFORM_TCP_LIVENESS_H
#define VORBIX_PLATFORM_TCP_LIVENESS_H

#include <cstdint>

// Makes the system end the connected TCP sockets of this process with the
// given peer address (network byte order, as SDL_net stores it) and local
// port (0: any) once the peer has not answered for about `limitMs`: a
// keepalive probe once the link has been idle for `idleMs`, a limit on
// unacknowledged data while it is not. A pulled cable then reads as a
// closed connection on both sides instead of hanging for minutes. False
// when no such socket was found or the system has no such options.
bool limitTcpSilence(uint32_t peerHost, uint16_t peerPort, uint16_t localPort, int idleMs, int limitMs);

#endif
