// A TCP byte stream as a server sends it to a client that has joined, to a
// real client game over the loopback: this target plays the server
// (welcome, client list, ids, the end of the sync, level0 to load, its
// mode), then sends the input. Its first byte: bit 7 set, the rest is the raw stream (framing
// included), and the client joins again afterwards, so that no half frame
// reaches the next input; clear, the rest is a series of messages, each a
// 2-byte big-endian length and its bytes, sent as frames. The low 6 bits set
// the piece size, so that frames arrive split. The client's transport cuts
// the stream, handles its own messages and hands the others to the game,
// which steps and draws with the replicas they built.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "tests/fuzz/fuzz_net_game.h"
#include "tests/fuzz/net_checks.h"

namespace {

const uint8_t CLIENT_ID = 1;

fuzz::CFuzzPeer g_Server;
fuzz::CNamedLevels g_Levels;
bool g_bJoinAgain = false;

fuzz::CBytes framedMessages(const uint8_t* data, size_t size)
{
    fuzz::CBytes stream;
    size_t at = 0;
    while (at + 2 <= size) {
        const size_t n = std::min<size_t>((size_t(data[at]) << 8) | data[at + 1], size - at - 2);
        encodeFrame(data + at + 2, n, stream);
        at += 2 + n;
    }
    return stream;
}

// What a server sends a client that joins, in its order.
void sendJoin()
{
    fuzz::CBytes payload;
    encodeWelcome(CLIENT_ID, payload);
    g_Server.sendMessage(NTWRK_MSG_WELCOME, CLIENT_ID, NTWRK_SERVER_ID, payload.data(), payload.size());
    payload.clear();
    CNetClientRecord server;
    server.id = 0;
    server.port = NTWRK_TCP_PORT;
    encodeClientRecord(server, payload);
    g_Server.sendMessage(NTWRK_MSG_CLIENT_LIST, CLIENT_ID, NTWRK_SERVER_ID, payload.data(), payload.size());
    const CBytes ids = encodeIdRange(1000, 1000 + NG_ID_REQUEST);
    g_Server.sendMessage(NG_MSG_IDS, CLIENT_ID, NTWRK_SERVER_ID, ids.data(), ids.size());
    g_Server.sendMessage(NG_MSG_GHOSTS_SENT, CLIENT_ID, NTWRK_SERVER_ID, nullptr, 0);
    g_Server.sendMessage(GAME_NG_LOAD_LEVEL, CLIENT_ID, 0, "level0", 7);
    const unsigned char udp = 0;  // the server's mode: replicas over UDP
    g_Server.sendMessage(GAME_NG_MODE, CLIENT_ID, 0, &udp, 1);
}

// The client connects and is sent its join; its messages are waiting once
// this returns.
void connectClient()
{
    CNetwork* network = CNetwork::get();
    network->shutdown();
    network->setClientUdpPort(6334);
    network->startClient("127.0.0.1");
    fuzz::check(g_Server.acceptOne(5000), "the client did not connect");
    g_Server.forgetIncoming();
    sendJoin();
    if (g_pGame) {
        fuzz::check(fuzz::pumpUntil([&] { return network->isReady(); }, 5000, &g_Server),
                    "the client did not take its join");
        return;
    }
    // Before the game exists nobody would take the game's messages: they
    // wait in the queue for its start-up.
    const long long until = fuzz::rawMs() + 5000;
    while (network->queuedMessages() < 6 && fuzz::rawMs() < until)
        usleep(1000);
    fuzz::check(network->queuedMessages() >= 6, "the client did not read its join");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::enterGameFolder();
    fuzz::check(g_Server.listenOn(NTWRK_TCP_PORT) && g_Server.openUdp(NTWRK_TCP_PORT), "no server sockets");
    connectClient();
    CGame& game = fuzz::createGame();
    game.waitForLevelName();
    game.restartLevel();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool raw = (data[0] & 0x80) != 0;
    const fuzz::CBytes stream = raw ? fuzz::CBytes(data + 1, data + size) : framedMessages(data + 1, size - 1);
    std::vector<CNetMessage> messages;
    fuzz::messagesOfStream(stream.data(), stream.size(), messages);
    for (const CNetMessage& m : messages) {
        fuzz::CBytes bytes;
        encodeMessage(m, bytes);
        checkMessage(bytes.data(), bytes.size());
    }
    if (!g_Levels.provide(messages))
        return 0;
    CNetwork* network = CNetwork::get();
    if (g_bJoinAgain || !network->isActive() || network->isServerLost()) {
        g_Server.closeTcp();
        connectClient();
    }
    g_bJoinAgain = raw;
    CGame& game = *g_pGame;
    game.m_iState = GAME_STATE_PLAYING;
    const uint64_t before = network->bytesReceived();
    const size_t piece = 1 + (data[0] & 0x3f);
    size_t sent = 0;
    for (size_t at = 0; at < stream.size() && !g_Server.closedByGame(); at += piece) {
        const size_t n = std::min(piece, stream.size() - at);
        if (g_Server.sendBytes(stream.data() + at, n))
            sent += n;
        fuzz::pumpGame();
    }
    fuzz::pumpUntil([&] { return network->isServerLost() || network->bytesReceived() >= before + sent; }, 5000,
                    &g_Server);
    for (int i = 0; i < 3; ++i) {
        g_Server.drain();
        fuzz::stepGame(1);
    }
    // The replicas of this input go, as a server's kills would take them.
    std::vector<int> ghosts;
    for (const auto& entry : game.m_Ghosts)
        ghosts.push_back(entry.first);
    for (int id : ghosts)
        game.killGhost(id);
    g_Levels.removeAll();
    return 0;
}
