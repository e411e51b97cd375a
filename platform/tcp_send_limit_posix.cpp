/*
 * Finds a connected IPv4 socket of this process by its peer's address and its own port, trying
 * each descriptor select() can handle, and limits how long a send on it may block.
 */
#include "platform/tcp_send_limit.h"

#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/time.h>

bool limitTcpSendTime(uint32_t peerHost, uint16_t peerPort, uint16_t localPort, int milliseconds)
{
    // SDL_net waits on its sockets with select(), so they all lie below
    // FD_SETSIZE.
    for (int fd = 0; fd < FD_SETSIZE; ++fd) {
        sockaddr_in address;
        socklen_t length = sizeof(address);
        // Closed descriptors, plain files and unconnected sockets make getpeername fail and are
        // passed over. Host and ports are compared as the system stores them, so the caller gives
        // them in network byte order.
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 || address.sin_family != AF_INET ||
            address.sin_addr.s_addr != peerHost || address.sin_port != peerPort)
            continue;
        length = sizeof(address);
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 || address.sin_port != localPort)
            continue;
        timeval limit;
        limit.tv_sec = milliseconds / 1000;
        // 1500 ms becomes 1 s and 500000 us.
        limit.tv_usec = (milliseconds % 1000) * 1000;
        return setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit)) == 0;
    }
    return false;
}
