#ifndef VORBIX_TESTS_FUZZ_FUZZ_NET_SERVER_H
#define VORBIX_TESTS_FUZZ_FUZZ_NET_SERVER_H

// The server side of the network targets: a server game in its window with
// level0 loaded, and for every input a client that joins over TCP (version
// tag, welcome, UDP port) on a connection of its own, sends, lets the game
// step with what it built, and leaves.

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tests/fuzz/fuzz_net_game.h"

namespace fuzz {

enum { PEER_UDP_PORT = 6400 };

inline void startServerGame()
{
    enterGameFolder();
    CNetwork::get()->startServer();
    CGame& game = createGame();
    game.loadLevel("level0", true);
    game.restartLevel();
}

// The join as a client makes it; false (a finding) when the server does not
// take an honest client.
inline int joinServer(CFuzzPeer& peer)
{
    // A refused connection is tried again for a while: the listening
    // socket's backlog is short while the server's thread is busy.
    const long long until = rawMs() + 5000;
    while (!peer.connectTo(NTWRK_TCP_PORT)) {
        const int error = errno;
        peer.closeTcp();
        if (rawMs() >= until) {
            std::fprintf(stderr, "connect: %s\n", std::strerror(error));
            fail("the server took no connection");
        }
        pumpGame();
        usleep(10000);
    }
    CBytes tag;
    encodeFrame(NTWRK_VERSION_TAG, sizeof(NTWRK_VERSION_TAG), tag);
    CNetMessage welcome;
    uint8_t id = 0;
    if (!peer.sendBytes(tag.data(), tag.size()) || !peer.awaitMessage(NTWRK_MSG_WELCOME, welcome, pumpGame, 5000) ||
        !decodeWelcome(welcome.payload.data(), welcome.payload.size(), id))
        fail("the server did not welcome an honest client");
    CBytes port;
    encodeUdpPort(PEER_UDP_PORT, id, port);
    peer.sendMessage(NTWRK_MSG_UDP_PORT, NTWRK_DEST_SERVER, id, port.data(), port.size());
    const auto& clients = CNetwork::get()->clients();
    if (!pumpUntil([&] { return clients.count(id) == 1; }, 5000, &peer))
        fail("the server did not add an honest client");
    g_pGame->m_iState = GAME_STATE_PLAYING;
    return id;
}

// The state a client's monster announces itself with (position, speed, the
// orientation (0, 0, 0, 1), mass 1, radius 0.2, shown), as a game of ours
// sent it; its hero's differs in the radius (0.15).
const unsigned char ENTITY_STATE[44] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                        0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3f, 0, 0, 0x80, 0x3f, 0xcd, 0xcc, 0x4c, 0x3e,
                                        0, 0, 0, 0};

// The client announces its monster (id 1000) and hero (id 1001), as a
// joining client does, so that what the input says of them finds replicas.
inline void announceEntities(CFuzzPeer& peer, int id)
{
    const int entities[2][2] = {{1000, 2}, {1001, 1}};  // id, type: a monster and a hero
    for (const auto& e : entities) {
        unsigned char state[sizeof(ENTITY_STATE)];
        std::memcpy(state, ENTITY_STATE, sizeof(state));
        if (e[1] == 1) {
            const unsigned char heroRadius[4] = {0x9a, 0x99, 0x19, 0x3e};
            std::memcpy(state + 36, heroRadius, 4);
        }
        const CBytes announcement = encodeNewGhost(e[0], e[1], id, state, sizeof(state));
        peer.sendMessage(NG_MSG_NEW_GHOST, NTWRK_DEST_OTHERS, static_cast<uint8_t>(id), announcement.data(),
                         announcement.size());
    }
    const size_t ghosts = g_pGame->m_Ghosts.size();
    pumpUntil([&] { return g_pGame->m_Ghosts.size() >= ghosts + 2; }, 2000, &peer);
}

// Steps the game with what the peer built, then the peer leaves: the server
// must see it go.
inline void stepAndLeave(CFuzzPeer& peer, int id)
{
    for (int i = 0; i < 3; ++i) {
        peer.drain();
        stepGame(1);
    }
    peer.endSending();
    const auto& clients = CNetwork::get()->clients();
    if (!pumpUntil([&] { return clients.count(id) == 0; }, 5000, &peer))
        fail("the server kept a client that left");
    peer.closeTcp();
    peer.forgetIncoming();
}

}  // namespace fuzz

#endif
