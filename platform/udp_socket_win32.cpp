/*
 * Implements the datagram socket over Winsock, which must be started before a socket can be made.
 * open() sees to that, then makes and binds a socket whose handle m_iSocket keeps until close() or
 * the destructor returns it; INVALID_SOCKET marks the closed state. receive() turns Winsock's own
 * codes for over-long datagrams and unreachable peers into the return values the class promises.
 */
#include "platform/udp_socket.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstring>

namespace {

bool startWinsock()
{
    // The initialiser of the static runs on the first call only; later calls get its stored
    // result, a failure included.
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

}  // namespace

CUdpSocket::CUdpSocket() : m_iSocket(static_cast<std::intptr_t>(INVALID_SOCKET)), m_iLastError(0) {}

CUdpSocket::~CUdpSocket()
{
    close();
}

bool CUdpSocket::open(std::uint16_t port)
{
    close();
    if (!startWinsock()) {
        m_iLastError = WSAGetLastError();
        return false;
    }
    // WSA_FLAG_NO_HANDLE_INHERIT: the game started later never holds the port.
    SOCKET s = WSASocketW(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    if (s == INVALID_SOCKET) {
        m_iLastError = WSAGetLastError();
        return false;
    }
    const BOOL one = TRUE;
    setsockopt(s, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&one), sizeof(one));
    sockaddr_in local;
    std::memset(&local, 0, sizeof(local));
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(port);
    if (bind(s, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0) {
        // Read before closesocket, which can replace the code.
        m_iLastError = WSAGetLastError();
        closesocket(s);
        return false;
    }
    m_iSocket = static_cast<std::intptr_t>(s);
    return true;
}

void CUdpSocket::close()
{
    if (isOpen())
        closesocket(static_cast<SOCKET>(m_iSocket));
    m_iSocket = static_cast<std::intptr_t>(INVALID_SOCKET);
}

bool CUdpSocket::isOpen() const
{
    // Winsock handles are unsigned and INVALID_SOCKET is the one value that is never a socket, so
    // the test is for that value and not for a sign.
    return static_cast<SOCKET>(m_iSocket) != INVALID_SOCKET;
}

std::uint16_t CUdpSocket::localPort() const
{
    // After open(0) the port is the system's choice and has to be asked for. 0 means closed or not
    // known.
    sockaddr_in local;
    int length = sizeof(local);
    if (!isOpen() || getsockname(static_cast<SOCKET>(m_iSocket), reinterpret_cast<sockaddr*>(&local), &length) != 0)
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
    const int n = sendto(static_cast<SOCKET>(m_iSocket), reinterpret_cast<const char*>(data), static_cast<int>(size), 0,
                         reinterpret_cast<sockaddr*>(&to), sizeof(to));
    if (n != static_cast<int>(size)) {
        // A short count leaves no Winsock error to fetch, so WSAEMSGSIZE is recorded for it.
        m_iLastError = n < 0 ? WSAGetLastError() : WSAEMSGSIZE;
        return false;
    }
    return true;
}

long CUdpSocket::receive(std::uint8_t* buffer, std::size_t capacity, std::uint32_t& fromAddress,
                         std::uint16_t& fromPort, int timeoutMs)
{
    // select() rewrites the set it is given, so the set is built anew on each call.
    fd_set read;
    FD_ZERO(&read);
    FD_SET(static_cast<SOCKET>(m_iSocket), &read);
    timeval wait;
    wait.tv_sec = timeoutMs / 1000;
    // 2500 ms becomes 2 s and 500000 us.
    wait.tv_usec = (timeoutMs % 1000) * 1000;
    // Winsock ignores the first argument, which elsewhere is the highest descriptor plus one.
    const int ready = select(0, &read, nullptr, nullptr, &wait);
    if (ready < 0) {
        m_iLastError = WSAGetLastError();
        return -1;
    }
    if (ready == 0)
        return 0;
    sockaddr_in from;
    int length = sizeof(from);
    const int n = recvfrom(static_cast<SOCKET>(m_iSocket), reinterpret_cast<char*>(buffer), static_cast<int>(capacity),
                           0, reinterpret_cast<sockaddr*>(&from), &length);
    if (n < 0) {
        m_iLastError = WSAGetLastError();
        // Winsock fills the buffer and then reports the cut as an error. The real size is not
        // known here, so capacity + 1 stands for "longer than the buffer".
        if (m_iLastError == WSAEMSGSIZE)
            return static_cast<long>(capacity) + 1;
        // On a datagram socket this code stems from an ICMP "port unreachable" answering an
        // earlier send. It counts as nothing received, so one absent peer does not end the
        // receiving.
        return m_iLastError == WSAECONNRESET ? 0 : -1;
    }
    fromAddress = ntohl(from.sin_addr.s_addr);
    fromPort = ntohs(from.sin_port);
    return n;
}
