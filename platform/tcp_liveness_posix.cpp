/*
 * Finds sockets by trying each descriptor number below FD_SETSIZE against the wanted addresses,
 * then sets keepalive and the limit on unacknowledged data on those that match. Success means that
 * at least one socket took all its options.
 */
#include "platform/tcp_liveness.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/select.h>
#include <sys/socket.h>

namespace {

bool applyLimit(int fd, int idleMs, int milliseconds)
{
    const int on = 1;
    const int idle = idleMs / 1000 > 1 ? idleMs / 1000 : 1;
    const int interval = 1;
    // The options count whole seconds, at least one: 2000 and 5000 ms give 2 idle seconds, then 4
    // probes one second apart.
    const int probes = milliseconds / 1000 > idle ? milliseconds / 1000 - idle + 1 : 1;
    bool ok = setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof(on)) == 0;
#if defined(TCP_KEEPIDLE) && defined(TCP_KEEPINTVL) && defined(TCP_KEEPCNT)
    // The call stands before "&& ok", so that one refused option does not keep the later ones from
    // being set.
    ok = setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof(idle)) == 0 && ok;
    ok = setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof(interval)) == 0 && ok;
    ok = setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof(probes)) == 0 && ok;
#else
    (void)idle, (void)interval, (void)probes;
    ok = false;
#endif
#if defined(TCP_USER_TIMEOUT)
    const unsigned int limit = static_cast<unsigned int>(milliseconds);
    ok = setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &limit, sizeof(limit)) == 0 && ok;
#endif
    return ok;
}

}  // namespace

bool limitTcpSilence(uint32_t peerHost, uint16_t peerPort, uint16_t localPort, int idleMs, int limitMs)
{
    // SDL_net waits on its sockets with select(), so they all lie below
    // FD_SETSIZE. Several sockets may match (clients of one process joining
    // the same server): each gets the limit.
    bool found = false;
    for (int fd = 0; fd < FD_SETSIZE; ++fd) {
        sockaddr_in address;
        socklen_t length = sizeof(address);
        // Numbers that are closed, not sockets or not connected fail here and are passed over.
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 || address.sin_family != AF_INET ||
            address.sin_addr.s_addr != peerHost || address.sin_port != peerPort)
            continue;
        // The length was overwritten by getpeername() and has to be reset.
        length = sizeof(address);
        if (localPort != 0 &&
            (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 || address.sin_port != localPort))
            continue;
        // applyLimit() comes first, so that later matches are still handled after a success.
        found = applyLimit(fd, idleMs, limitMs) || found;
    }
    return found;
}
