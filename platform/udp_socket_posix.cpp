/*
 * Implements the datagram socket over BSD sockets. open() makes and binds a descriptor, which
 * m_iSocket owns until close() or the destructor gives it back; a negative value there means
 * closed. Sending and receiving convert between the caller's host byte order and the network order
 * of sockaddr_in.
 */
#include "platform/udp_socket.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

CUdpSocket::CUdpSocket() : m_iSocket(-1), m_iLastError(0) {}

CUdpSocket::~CUdpSocket()
{
    close();
}

bool CUdpSocket::open(std::uint16_t port)
{
    // A socket from an earlier open() is given up first, so a failed open() leaves the object
    // closed.
    close();
    const int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0) {
        m_iLastError = errno;
        return false;
    }
    const int one = 1;
    // Without this option the system refuses sends to a broadcast address.
    setsockopt(s, SOL_SOCKET, SO_BROADCAST, &one, sizeof(one));
    sockaddr_in local;
    std::memset(&local, 0, sizeof(local));
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(port);
    if (bind(s, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0) {
        // Saved before ::close, which may overwrite errno.
        m_iLastError = errno;
        ::close(s);
        return false;
    }
    m_iSocket = s;
    return true;
}

void CUdpSocket::close()
{
    if (m_iSocket >= 0)
        ::close(static_cast<int>(m_iSocket));
    m_iSocket = -1;
}

bool CUdpSocket::isOpen() const
{
    return m_iSocket >= 0;
}

std::uint16_t CUdpSocket::localPort() const
{
    // After open(0) only the system knows which port it picked, so it is asked. 0 means closed or
    // not known.
    sockaddr_in local;
    socklen_t length = sizeof(local);
    if (m_iSocket < 0 || getsockname(static_cast<int>(m_iSocket), reinterpret_cast<sockaddr*>(&local), &length) != 0)
        return 0;
    return ntohs(local.sin_port);
}

bool CUdpSocket::sendTo(std::uint32_t address, std::uint16_t port, const std::uint8_t* data, std::size_t size)
{
    sockaddr_in to;
    std::memset(&to, 0, sizeof(to));
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(address);
    to.sin_port = htons(port);
    const ssize_t n = sendto(static_cast<int>(m_iSocket), data, size, 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
    if (n != static_cast<ssize_t>(size)) {
        // A short count sets no errno, so EMSGSIZE is recorded in its place.
        m_iLastError = n < 0 ? errno : EMSGSIZE;
        return false;
    }
    return true;
}

long CUdpSocket::receive(std::uint8_t* buffer, std::size_t capacity, std::uint32_t& fromAddress,
                         std::uint16_t& fromPort, int timeoutMs)
{
    pollfd p;
    p.fd = static_cast<int>(m_iSocket);
    p.events = POLLIN;
    p.revents = 0;
    // poll would wait without end on a negative timeout; here it means a look without waiting.
    const int ready = ::poll(&p, 1, timeoutMs < 0 ? 0 : timeoutMs);
    if (ready < 0) {
        m_iLastError = errno;
        // A signal that interrupts the wait counts as nothing received, so the call can return
        // before timeoutMs is over.
        return errno == EINTR ? 0 : -1;
    }
    if (ready == 0)
        return 0;
    sockaddr_in from;
    socklen_t length = sizeof(from);
    // MSG_TRUNC: the real size of an over-long datagram is returned.
    const ssize_t n = recvfrom(p.fd, buffer, capacity, MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &length);
    if (n < 0) {
        m_iLastError = errno;
        // An ICMP "port unreachable" from an earlier send is no reason to stop.
        return (errno == ECONNREFUSED || errno == EAGAIN || errno == EINTR) ? 0 : -1;
    }
    fromAddress = ntohl(from.sin_addr.s_addr);
    fromPort = ntohs(from.sin_port);
    // A 2000-byte datagram read into 1500 bytes returns 2000, with only the first 1500 in the
    // buffer.
    return static_cast<long>(n);
}
