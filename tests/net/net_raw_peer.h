/*
 * Drives one side of a connection by hand with blocking sockets, where poll bounds the waits for
 * incoming data. As a client, beginJoin sends the version tag, takes its id from the welcome and
 * reports its UDP port, and finishJoin then waits for the client list. As a server, listenOn comes
 * first and acceptOne second. Both roles end up with the connection in m_iTcp, so the same send
 * and read methods serve either one. Failures come back as false and leave the sockets open until
 * closeTcp or the destructor.
 */
#ifndef VORBIX_TESTS_NET_NET_RAW_PEER_H
#define VORBIX_TESTS_NET_NET_RAW_PEER_H

// A peer that speaks the protocol byte by byte over plain sockets, to send a
// server what no honest transport would. Every read has a time limit.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "net/net_wire.h"

class CRawPeer {
public:
    using Bytes = std::vector<unsigned char>;

    CRawPeer() = default;
    ~CRawPeer()
    {
        closeTcp();
        if (m_iUdp >= 0)
            close(m_iUdp);
        if (m_iListener >= 0)
            close(m_iListener);
    }
    // The object owns its descriptors; a copy would close the same numbers a second time.
    CRawPeer(const CRawPeer&) = delete;
    CRawPeer& operator=(const CRawPeer&) = delete;

    // receiveBuffer > 0 shrinks the socket's receive buffer first, so that a
    // peer that does not read stops the sender soon.
    bool connectTcp(uint16_t port = NTWRK_TCP_PORT, int receiveBuffer = 0)
    {
        m_iTcp = socket(AF_INET, SOCK_STREAM, 0);
        // Has to come before connect, because TCP settles its window scaling during the handshake.
        if (receiveBuffer > 0)
            setsockopt(m_iTcp, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof(receiveBuffer));
        const sockaddr_in to = loopback(port);
        return m_iTcp >= 0 && connect(m_iTcp, reinterpret_cast<const sockaddr*>(&to), sizeof(to)) == 0;
    }
    void closeTcp()
    {
        if (m_iTcp >= 0)
            close(m_iTcp);
        // The destructor calls closeTcp again; without the reset it could close a number the
        // system has since given to another file.
        m_iTcp = -1;
    }

    bool sendRaw(const Bytes& bytes)
    {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return, where SIGPIPE
        // would end the whole test process. A partial write counts as failure.
        return ::send(m_iTcp, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    bool sendFrame(const Bytes& body)
    {
        Bytes frame;
        encodeFrame(body.data(), body.size(), frame);
        return sendRaw(frame);
    }
    bool sendMessage(uint32_t type, uint32_t dest, uint8_t sender, const Bytes& payload)
    {
        Bytes body;
        encodeMessage(type, dest, sender, payload.data(), payload.size(), body);
        return sendFrame(body);
    }

    // One frame, or false on time-out or the connection's end.
    bool readFrame(Bytes& frame, int timeoutMs = 3000)
    {
        unsigned char prefix[4];
        if (!readExactly(prefix, 4, timeoutMs))
            return false;
        // High byte first: 00 00 01 02 gives 258. The casts keep a top byte of 0x80 or more from
        // being shifted into the sign bit of an int.
        const uint32_t length = uint32_t(prefix[0]) << 24 | uint32_t(prefix[1]) << 16 | uint32_t(prefix[2]) << 8 | prefix[3];
        // Checked before the resize, so a bad prefix cannot demand up to 4 GB of memory.
        if (length > NTWRK_TCP_FRAME_LIMIT)
            return false;
        frame.resize(length);
        // A length of 0 succeeds at once with an empty frame.
        return readExactly(frame.data(), length, timeoutMs);
    }
    bool readMessage(CNetMessage& message, int timeoutMs = 3000)
    {
        Bytes frame;
        return readFrame(frame, timeoutMs) && decodeMessage(frame.data(), frame.size(), message);
    }
    // True when the other side closed the connection within the time.
    bool closedByPeer(int timeoutMs = 5000)
    {
        // Pending data is read and dropped one byte at a time until the end shows up. The time
        // limit starts afresh with each byte, so it bounds the silence, not the whole call.
        unsigned char byte;
        for (;;) {
            pollfd p = {m_iTcp, POLLIN, 0};
            if (poll(&p, 1, timeoutMs) <= 0)
                return false;
            const ssize_t got = recv(m_iTcp, &byte, 1, 0);
            // 0 is an orderly close and -1 an error such as a reset; both count as closed.
            if (got <= 0)
                return true;
        }
    }

    // The join as a client does it, with a UDP socket of this peer's own:
    // up to the UDP port message, then (once the server handled it) the list.
    bool beginJoin(uint16_t udpPort, bool withUdpSocket = true, int receiveBuffer = 0)
    {
        // The UDP socket is bound before the server hears of the port, so early datagrams have
        // somewhere to land. The version tag goes out as a bare 7-byte frame without a message
        // header.
        if ((withUdpSocket && !openUdp(udpPort)) || !connectTcp(NTWRK_TCP_PORT, receiveBuffer) || !sendFrame(Bytes(NTWRK_VERSION_TAG, NTWRK_VERSION_TAG + 7)))
            return false;
        CNetMessage welcome;
        if (!readMessage(welcome) || welcome.type != NTWRK_MSG_WELCOME || welcome.payload.size() != 1)
            return false;
        id = welcome.payload[0];
        Bytes port;
        // The id travels twice, inside the payload and as the sender of the message.
        encodeUdpPort(udpPort, static_cast<uint8_t>(id), port);
        return sendMessage(NTWRK_MSG_UDP_PORT, NTWRK_DEST_SERVER, static_cast<uint8_t>(id), port);
    }
    bool finishJoin()
    {
        CNetMessage list;
        // Looks at the next message only; if anything else arrives ahead of the list, the join
        // counts as failed.
        return readMessage(list) && list.type == NTWRK_MSG_CLIENT_LIST;
    }

    bool openUdp(uint16_t port)
    {
        m_iUdp = socket(AF_INET, SOCK_DGRAM, 0);
        const sockaddr_in at = loopback(port);
        return m_iUdp >= 0 && bind(m_iUdp, reinterpret_cast<const sockaddr*>(&at), sizeof(at)) == 0;
    }
    bool sendDatagram(uint16_t toPort, uint32_t type, uint32_t dest, uint8_t sender, const Bytes& payload)
    {
        Bytes body;
        encodeMessage(type, dest, sender, payload.data(), payload.size(), body);
        return sendDatagramBytes(toPort, body);
    }
    bool sendDatagramBytes(uint16_t toPort, const Bytes& body)
    {
        const sockaddr_in to = loopback(toPort);
        // A datagram keeps its own boundaries, so the body goes out without the length prefix that
        // TCP frames need.
        return sendto(m_iUdp, body.data(), body.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to)) ==
               static_cast<ssize_t>(body.size());
    }

    // Plays the server: listens on the game's port, then takes one connection.
    bool listenOn(uint16_t port = NTWRK_TCP_PORT)
    {
        m_iListener = socket(AF_INET, SOCK_STREAM, 0);
        const int yes = 1;
        // Allows the bind while connections of an earlier run on this port still sit in TIME_WAIT.
        setsockopt(m_iListener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        const sockaddr_in at = loopback(port);
        return m_iListener >= 0 && bind(m_iListener, reinterpret_cast<const sockaddr*>(&at), sizeof(at)) == 0 &&
               listen(m_iListener, 1) == 0;
    }
    bool acceptOne(int timeoutMs = 5000)
    {
        pollfd p = {m_iListener, POLLIN, 0};
        // accept would block without limit if nobody connected, so the wait happens here.
        if (poll(&p, 1, timeoutMs) != 1)
            return false;
        // Replaces whatever m_iTcp held without closing it, so call closeTcp before taking another
        // connection.
        m_iTcp = accept(m_iListener, nullptr, nullptr);
        return m_iTcp >= 0;
    }

    // Stays -1 until beginJoin has read the welcome.
    int id = -1;

private:
    static sockaddr_in loopback(uint16_t port)
    {
        sockaddr_in a;
        std::memset(&a, 0, sizeof(a));
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return a;
    }
    bool readExactly(unsigned char* into, size_t size, int timeoutMs)
    {
        size_t have = 0;
        while (have < size) {
            pollfd p = {m_iTcp, POLLIN, 0};
            if (poll(&p, 1, timeoutMs) <= 0)
                return false;
            // TCP may deliver a 4-byte prefix as 1 byte and then 3, so each call asks only for
            // what is still lacking. The time limit applies to every such wait, not to their sum.
            const ssize_t got = recv(m_iTcp, into + have, size - have, 0);
            if (got <= 0)
                return false;
            have += static_cast<size_t>(got);
        }
        return true;
    }

    int m_iTcp = -1;
    int m_iUdp = -1;
    int m_iListener = -1;
};

#endif
