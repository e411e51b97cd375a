#ifndef VORBIX_TESTS_FUZZ_FUZZ_NET_GAME_H
#define VORBIX_TESTS_FUZZ_FUZZ_NET_GAME_H

// The network targets: the game in its window with the transport started,
// and a peer over real loopback sockets (tools/fuzz.sh gives these targets a
// network namespace of their own, so the game's fixed ports are free and
// nothing leaves the loopback). The peer sends what the input holds; every
// wait is bounded by the machine's clock, while the game's clock stays
// manual.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/game_state.h"
#include "app/game_messages.h"
#include "level/level_name.h"
#include "math/exception.h"
#include "net/ghost_messages.h"
#include "net/net_wire.h"
#include "tests/fuzz/fuzz_game.h"

namespace fuzz {

using CBytes = std::vector<unsigned char>;

inline sockaddr_in loopbackAddress(uint16_t port)
{
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

inline long long rawMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// One end of a connection with the game: TCP and a UDP socket of its own.
class CFuzzPeer {
public:
    ~CFuzzPeer() { closeAll(); }

    bool connectTo(uint16_t port)
    {
        m_iTcp = socket(AF_INET, SOCK_STREAM, 0);
        const int yes = 1;
        setsockopt(m_iTcp, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
        const sockaddr_in to = loopbackAddress(port);
        m_bClosedByGame = false;
        return m_iTcp >= 0 && connect(m_iTcp, reinterpret_cast<const sockaddr*>(&to), sizeof(to)) == 0;
    }
    bool listenOn(uint16_t port)
    {
        m_iListener = socket(AF_INET, SOCK_STREAM, 0);
        const int yes = 1;
        setsockopt(m_iListener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        const sockaddr_in at = loopbackAddress(port);
        return m_iListener >= 0 && bind(m_iListener, reinterpret_cast<const sockaddr*>(&at), sizeof(at)) == 0 &&
               listen(m_iListener, 4) == 0;
    }
    bool acceptOne(int timeoutMs)
    {
        pollfd p = {m_iListener, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0)
            return false;
        m_iTcp = accept(m_iListener, nullptr, nullptr);
        const int yes = 1;
        setsockopt(m_iTcp, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
        m_bClosedByGame = false;
        m_Incoming.clear();
        return m_iTcp >= 0;
    }
    bool openUdp(uint16_t port)
    {
        m_iUdp = socket(AF_INET, SOCK_DGRAM, 0);
        const sockaddr_in at = loopbackAddress(port);
        return m_iUdp >= 0 && bind(m_iUdp, reinterpret_cast<const sockaddr*>(&at), sizeof(at)) == 0;
    }
    void closeTcp()
    {
        if (m_iTcp >= 0)
            close(m_iTcp);
        m_iTcp = -1;
    }
    void closeAll()
    {
        closeTcp();
        for (int* fd : {&m_iUdp, &m_iListener})
            if (*fd >= 0) {
                close(*fd);
                *fd = -1;
            }
    }
    // The peer sends nothing more; the game sees the end of the stream.
    void endSending()
    {
        if (m_iTcp >= 0)
            shutdown(m_iTcp, SHUT_WR);
    }

    // Sends while reading what the game sends back, so that neither side
    // waits for the other. False once the game has closed the connection.
    bool sendBytes(const unsigned char* data, size_t size)
    {
        const long long until = rawMs() + 5000;
        while (size > 0 && !m_bClosedByGame && rawMs() < until) {
            const ssize_t n = ::send(m_iTcp, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                data += n;
                size -= static_cast<size_t>(n);
            } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
                m_bClosedByGame = true;
            } else {
                pollfd p = {m_iTcp, POLLOUT, 0};
                poll(&p, 1, 5);
            }
            drain();
        }
        return size == 0;
    }
    bool sendMessage(uint32_t type, uint32_t dest, uint8_t sender, const void* payload, size_t size)
    {
        CBytes body, frame;
        encodeMessage(type, dest, sender, payload, size, body);
        encodeFrame(body.data(), body.size(), frame);
        return sendBytes(frame.data(), frame.size());
    }
    void sendDatagram(uint16_t port, const unsigned char* data, size_t size)
    {
        const sockaddr_in to = loopbackAddress(port);
        sendto(m_iUdp, data, size, 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
    }

    // Reads what the game sent (never waiting) and cuts it into messages.
    void drain()
    {
        unsigned char chunk[65536];
        for (;;) {
            if (m_iTcp < 0 || m_bClosedByGame)
                break;
            const ssize_t n = recv(m_iTcp, chunk, sizeof(chunk), MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
                m_bClosedByGame = true;
                break;
            }
            if (n < 0)
                break;
            std::vector<CBytes> frames;
            m_Reader.feed(chunk, static_cast<size_t>(n), frames);
            for (const CBytes& f : frames) {
                CNetMessage m;
                if (decodeMessage(f.data(), f.size(), m))
                    m_Incoming.push_back(m);
            }
        }
        if (m_iUdp >= 0)
            for (ssize_t n; (n = recv(m_iUdp, chunk, sizeof(chunk), MSG_DONTWAIT)) >= 0;) {
                CNetMessage m;
                if (decodeMessage(chunk, static_cast<size_t>(n), m))
                    m_Incoming.push_back(m);
            }
    }
    // The first received message of `type` (taken out), waiting while
    // `pump` runs, at most timeoutMs.
    bool awaitMessage(uint32_t type, CNetMessage& out, const std::function<void()>& pump, int timeoutMs)
    {
        const long long until = rawMs() + timeoutMs;
        for (;;) {
            drain();
            for (size_t i = 0; i < m_Incoming.size(); ++i)
                if (m_Incoming[i].type == type) {
                    out = m_Incoming[i];
                    m_Incoming.erase(m_Incoming.begin() + static_cast<long>(i));
                    return true;
                }
            if (m_bClosedByGame || rawMs() >= until)
                return false;
            pump();
            pollfd p = {m_iTcp, POLLIN, 0};
            poll(&p, 1, 1);
        }
    }

    bool closedByGame() const { return m_bClosedByGame; }
    const std::vector<CNetMessage>& incoming() const { return m_Incoming; }
    int udpSocket() const { return m_iUdp; }
    void forgetIncoming()
    {
        m_Incoming.clear();
        m_Reader = CNetFrameReader();
    }

private:
    int m_iTcp = -1;
    int m_iUdp = -1;
    int m_iListener = -1;
    bool m_bClosedByGame = false;
    CNetFrameReader m_Reader;
    std::vector<CNetMessage> m_Incoming;
};

// The game's message pass and steps, as the main loop runs them; what the
// game would show in its box before it ends is caught, the run goes on.
inline void pumpGame()
{
    try {
        CNetwork::get()->processMessages();
    } catch (const CException&) {
    } catch (const CPersistException&) {
    }
}

inline void stepGame(int frames)
{
    for (int i = 0; i < frames; ++i) {
        try {
            runFrames(1);
        } catch (const CException&) {
        } catch (const CPersistException&) {
        }
    }
}

// Waits (pumping the game) until `done` or the time is up.
inline bool pumpUntil(const std::function<bool()>& done, int timeoutMs, CFuzzPeer* peer = nullptr)
{
    const long long until = rawMs() + timeoutMs;
    while (!done()) {
        if (rawMs() >= until)
            return false;
        if (peer)
            peer->drain();
        pumpGame();
        usleep(200);
    }
    return true;
}

// Every message of a stream as the game's reader cuts it, the messages
// inside relays included.
inline void messagesOfStream(const unsigned char* data, size_t size, std::vector<CNetMessage>& out)
{
    CNetFrameReader reader;
    std::vector<CBytes> frames;
    reader.feed(data, size, frames);
    for (const CBytes& f : frames) {
        CNetMessage m;
        if (!decodeMessage(f.data(), f.size(), m))
            continue;
        CNetMessage inner;
        if (m.type == NTWRK_MSG_RELAY && decodeRelay(m.payload.data(), m.payload.size(), inner))
            out.push_back(inner);
        out.push_back(m);
    }
}

// A level that a LOAD_LEVEL of the input names is made to exist (a link to
// a shipped level): a name the game takes but cannot load ends the game with
// its box, like a failed load at any start. False when a name cannot be made
// (a folder where a file is); the input is then not sent.
class CNamedLevels {
public:
    ~CNamedLevels() { removeAll(); }
    bool provide(const std::vector<CNetMessage>& messages)
    {
        namespace fs = std::filesystem;
        for (const CNetMessage& m : messages) {
            if (m.type != GAME_NG_LOAD_LEVEL)
                continue;
            const std::string name = readLevelName(m);
            if (!isValidLevelName(name))
                continue;
            const fs::path path = fs::path("levels") / name;
            std::error_code ec;
            if (fs::is_regular_file(path, ec))
                continue;
            fs::create_directories(path.parent_path(), ec);
            fs::create_symlink(fs::absolute("levels/level0"), path, ec);
            if (ec || !fs::is_regular_file(path, ec))
                return false;
            m_Made.push_back(path);
        }
        return true;
    }
    void removeAll()
    {
        std::error_code ec;
        for (const std::filesystem::path& p : m_Made)
            std::filesystem::remove(p, ec);
        m_Made.clear();
    }

private:
    // As the game reads the name.
    static std::string readLevelName(const CNetMessage& m)
    {
        return readPayloadText(m.payload.data(), m.payload.size(), LEVEL_NAME_MAX + 1);
    }
    std::vector<std::filesystem::path> m_Made;
};

}  // namespace fuzz

#endif
