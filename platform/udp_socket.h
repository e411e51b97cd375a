#ifndef VORBIX_PLATFORM_UDP_SOCKET_H
#define VORBIX_PLATFORM_UDP_SOCKET_H

#include <cstddef>
#include <cstdint>

// An IPv4 datagram socket bound to every local address, allowed to send to
// broadcast addresses. Addresses and ports are in host byte order. The
// socket is never inherited by a child process.
class CUdpSocket {
public:
    CUdpSocket();
    ~CUdpSocket();
    CUdpSocket(const CUdpSocket&) = delete;
    CUdpSocket& operator=(const CUdpSocket&) = delete;

    // Port 0 takes any free port. False on failure, see lastError().
    bool open(std::uint16_t port);
    void close();
    bool isOpen() const;
    std::uint16_t localPort() const;

    bool sendTo(std::uint32_t address, std::uint16_t port, const std::uint8_t* data, std::size_t size);

    // Waits at most timeoutMs for one datagram. Returns its size (a datagram
    // longer than `capacity` gives a size above `capacity`, its tail lost),
    // 0 when none came in time, -1 on an error.
    long receive(std::uint8_t* buffer, std::size_t capacity, std::uint32_t& fromAddress, std::uint16_t& fromPort,
                 int timeoutMs);

    // The system's code of the last failure (errno, WSAGetLastError()).
    int lastError() const { return m_iLastError; }

private:
    std::intptr_t m_iSocket;
    int m_iLastError;
};

#endif
