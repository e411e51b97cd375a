/*
 * Joins a game as an ordinary player, sends one chosen batch of messages that such a player would
 * not send, and reports how many went out and whether the connection held. CHostile pairs one
 * network with one game bot: join() has to succeed first, play() keeps the bot moving and the
 * network pumped, and attack() builds its messages from the replicas gathered meanwhile. The idle
 * mode goes round all this and only holds connections open.
 */
#include "tools/netbot/hostile_bot.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "app/game_state.h"
#include "net/ghost_messages.h"
#include "net/net_wire.h"
#include "tools/netbot/game_bot.h"

namespace {

using Clock = std::chrono::steady_clock;

// A state record at (x, y), at rest, unturned, with that mass and radius.
std::vector<unsigned char> record(double x, double y, double mass, double radius)
{
    // The offsets are those of CBotObject::packState(). The bytes left at zero are the velocity (8
    // to 15), the orientation's x, y and z (16 to 27) and the hidden mark (40). Mass and radius
    // are written as given, so a caller can put in values that no real object has.
    std::vector<unsigned char> r(44, 0);
    writeWireFloat(&r[0], x);
    writeWireFloat(&r[4], y);
    writeWireFloat(&r[28], 1);
    writeWireFloat(&r[32], mass);
    writeWireFloat(&r[36], radius);
    return r;
}

// One participant with its network and its bot. Call join() before the rest: enterGame() creates
// the hero and monster that attack() may use.
class CHostile {
public:
    CHostile(const char* host, int port) : m_Bot(m_Network, "hostile")
    {
        // The port is set before the connection starts. The constructor does not wait for the
        // server; join() does.
        m_Network.setClientUdpPort(port);
        m_Network.startClient(host);
    }

    // As an honest player joins: ready, ids, sync, its hero and monster in.
    bool join()
    {
        bool asked = false;
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
        while (Clock::now() < deadline && !m_Network.isServerLost()) {
            m_Network.processMessages();
            if (m_Network.isReady() && !asked) {
                m_Bot.onNetworkReady();
                asked = true;
            }
            // Both conditions are needed: enterGame() registers two masters, which takes granted
            // ids, and the sync brings in what the others already have.
            if (asked && m_Bot.m_bIdsReady && m_Bot.m_bSynced) {
                m_Bot.enterGame();
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Reached after 30 seconds or on a lost server. The bot then has no hero or monster.
        return false;
    }

    // Plays on (its own objects circling) for `seconds`.
    void play(double seconds)
    {
        const Clock::time_point start = Clock::now();
        const Clock::time_point end =
            start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        Clock::time_point last = start;
        while (Clock::now() < end && !m_Network.isServerLost()) {
            const Clock::time_point now = Clock::now();
            const double ms = std::chrono::duration<double, std::milli>(now - last).count();
            // The same pacing as in runGameBots: moves at least 30 ms apart, with the network
            // pumped in between.
            if (ms >= 30) {
                last = now;
                m_Bot.step(static_cast<int>(std::chrono::duration<double, std::milli>(now - start).count()), ms);
            }
            m_Network.processMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    // The replica of the first client's hero (the server's if there is none).
    CBotReplica* otherHero()
    {
        CBotReplica* found = nullptr;
        for (auto& entry : m_Bot.m_Ghosts) {
            IGhost* ghost = entry.second;
            // Takes the first hero in id order and swaps it only if it is the server's and a
            // client's turns up. With owners 0, 2 and 3 in that order, the result is the hero of
            // 2.
            if (ghost->m_iGhostType == 1 && (!found || (found->m_iGhostOwner == 0 && ghost->m_iGhostOwner != 0)))
                found = static_cast<CBotReplica*>(ghost);
        }
        return found;
    }

    void sendAll(int transport, uint32_t type, const void* data, int size)
    {
        // One call adds one to m_iSent, however many participants the message goes to.
        m_Network.send(transport, NTWRK_DEST_OTHERS, type, data, size);
        ++m_iSent;
    }

    bool attack(const std::string& mode);

    // Must stay above m_Bot: the bot is constructed with a reference to it and has to be destroyed
    // first.
    CNetwork m_Network;
    CGameBot m_Bot;
    int m_iSent = 0;
};

// Sends the batch for `mode` at once, without pumping the network in between. It returns false for
// an unknown mode, in which case nothing was sent.
bool CHostile::attack(const std::string& mode)
{
    CBotReplica* hero = otherHero();
    // A snapshot from the last record received, used for the whole batch; with no hero known the
    // target is the origin.
    const double x = hero ? readWireFloat(hero->m_Record) : 0;
    const double y = hero ? readWireFloat(hero->m_Record + 4) : 0;
    // The server's messages go both ways a peer can send: through the
    // server's relay and straight to the others.
    if (mode == "load_level") {
        // Eleven letters and the terminating zero make 12 bytes.
        sendAll(NTWRK_TCP, GAME_NG_LOAD_LEVEL, "nosuchlevel", 12);
        sendAll(NTWRK_UDP, GAME_NG_LOAD_LEVEL, "nosuchlevel", 12);
    } else if (mode == "end_match") {
        sendAll(NTWRK_TCP, GAME_NG_END_MATCH, nullptr, 0);
        sendAll(NTWRK_UDP, GAME_NG_END_MATCH, nullptr, 0);
    } else if (mode == "continue") {
        sendAll(NTWRK_TCP, GAME_NG_CONTINUE, nullptr, 0);
        sendAll(NTWRK_UDP, GAME_NG_CONTINUE, nullptr, 0);
        // Also addressed to the server itself. This send bypasses sendAll(), so it is counted by
        // hand.
        m_Network.send(NTWRK_TCP, NTWRK_DEST_SERVER, GAME_NG_CONTINUE, nullptr, 0);
        ++m_iSent;
    } else if (mode == "trigger") {
        // Indices 0 to 15, each switched on over TCP and off over UDP: 32 messages.
        for (unsigned char i = 0; i < 16; ++i) {
            sendAll(NTWRK_TCP, GAME_NG_TRIGGER_ON, &i, 1);
            sendAll(NTWRK_UDP, GAME_NG_TRIGGER_OFF, &i, 1);
        }
    } else if (mode == "ids") {
        const CBytes range = encodeIdRange(5, 6);
        sendAll(NTWRK_TCP, NG_MSG_IDS, range.data(), static_cast<int>(range.size()));
        sendAll(NTWRK_UDP, NG_MSG_IDS, range.data(), static_cast<int>(range.size()));
    } else if (mode == "move") {
        for (auto& entry : m_Bot.m_Ghosts) {
            // The radius fits the type of the replica, so the record looks like a normal one; only
            // the sender and the place are out of order.
            const std::vector<unsigned char> r = record(x, y, 1, entry.second->m_iGhostType == 2 ? 0.2 : 0.15);
            const CBytes update = encodeGhostUpdate(entry.first, r.data(), 44);
            // Twenty rounds over two transports make 40 updates per replica, or 160 for four
            // replicas.
            for (int i = 0; i < 20; ++i) {
                sendAll(NTWRK_UDP, NG_MSG_UPDATE_GHOST, update.data(), static_cast<int>(update.size()));
                sendAll(NTWRK_TCP, NG_MSG_UPDATE_GHOST, update.data(), static_cast<int>(update.size()));
            }
        }
    } else if (mode == "kill") {
        for (auto& entry : m_Bot.m_Ghosts) {
            const CBytes kill = encodeInt(entry.first);
            sendAll(NTWRK_TCP, NG_MSG_KILL_GHOST, kill.data(), static_cast<int>(kill.size()));
            sendAll(NTWRK_UDP, NG_MSG_KILL_GHOST, kill.data(), static_cast<int>(kill.size()));
        }
    } else if (mode == "replace") {
        // Fresh ids of its own range, and the ids already held, each with
        // another participant as the owner.
        int id = m_Bot.allocateMasterId();
        for (auto& entry : std::map<int, IGhost*>(m_Bot.m_Ghosts)) {
            const std::vector<unsigned char> r = record(x, y, 1, entry.second->m_iGhostType == 2 ? 0.2 : 0.15);
            // Each replica gives two targets, its present id and a fresh one, and each goes out
            // over both transports: four announcements per replica. The fresh ids count up from
            // the single one allocated above.
            for (int target : {entry.first, id++}) {
                const CBytes announcement = encodeNewGhost(target, entry.second->m_iGhostType,
                                                           entry.second->m_iGhostOwner, r.data(), 44);
                sendAll(NTWRK_TCP, NG_MSG_NEW_GHOST, announcement.data(), static_cast<int>(announcement.size()));
                sendAll(NTWRK_UDP, NG_MSG_NEW_GHOST, announcement.data(), static_cast<int>(announcement.size()));
            }
        }
    } else if (mode == "giant") {
        // Two monsters that no game has (within the count a player may
        // have), 2.9 from the target; then its real hero made massless and
        // its real monster's mass not a number.
        const int self = m_Network.clientId();
        // At a distance of 2.9, a radius of 3 already covers the target's centre. Id and owner are
        // the bot's own here, so only the size is out of the ordinary.
        for (double radius : {3.0, 1e19}) {
            const std::vector<unsigned char> r = record(x + 2.9, y, 1, radius);
            const CBytes announcement = encodeNewGhost(m_Bot.allocateMasterId(), 2, self, r.data(), 44);
            sendAll(NTWRK_TCP, NG_MSG_NEW_GHOST, announcement.data(), static_cast<int>(announcement.size()));
        }
        // NaN compares false with every number: a test that rejects mass <= 0 lets it pass, while
        // one that accepts only mass > 0 stops it.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const std::pair<IGhostMaster*, std::vector<unsigned char>> updates[] = {
            {m_Bot.m_pHero.get(), record(x + 0.2, y, 0, 0.15)},
            {m_Bot.m_pMonster.get(), record(x, y, nan, 0.2)},
        };
        for (const auto& u : updates) {
            // The ids belong to the bot's own registered masters, so these updates differ from
            // honest ones in their values, not in their owner.
            const CBytes update = encodeGhostUpdate(u.first->m_iMasterId, u.second.data(), 44);
            sendAll(NTWRK_UDP, NG_MSG_UPDATE_GHOST, update.data(), static_cast<int>(update.size()));
            sendAll(NTWRK_TCP, NG_MSG_UPDATE_GHOST, update.data(), static_cast<int>(update.size()));
        }
    } else if (mode == "ball") {
        const std::vector<unsigned char> r = record(x, y, 1, 0.15);
        const CBytes announcement = encodeNewGhost(m_Bot.allocateMasterId(), 3, m_Network.clientId(), r.data(), 44);
        sendAll(NTWRK_TCP, NG_MSG_NEW_GHOST, announcement.data(), static_cast<int>(announcement.size()));
    } else if (mode == "ask_and_leave") {
        // Enough that the server reads the leave before it has answered them all.
        for (int i = 0; i < 500; ++i) {
            sendAll(NTWRK_TCP, GAME_NG_REQUEST_PLAYER_NAME, nullptr, 0);
            sendAll(NTWRK_TCP, GAME_NG_SEND_PLAYER_INFO, nullptr, 0);
            m_Network.send(NTWRK_TCP, NTWRK_DEST_SERVER, NG_MSG_REQUEST_GHOSTS, nullptr, 0);
        }
        // Closes without reading any answer. runHostileBot skips its closing play for this mode,
        // as there is no connection left to play on.
        m_Network.shutdown();
    } else if (mode == "id_flood") {
        // Each message asks for NG_ID_REQUEST ids, so the whole batch asks for 2200 times that
        // number.
        const CBytes count = encodeInt(NG_ID_REQUEST);
        for (int i = 0; i < 2200; ++i) {
            m_Network.send(NTWRK_TCP, NTWRK_DEST_SERVER, NG_MSG_REQUEST_IDS, count.data(), 4);
            ++m_iSent;
        }
    } else if (mode == "replica_flood") {
        const std::vector<unsigned char> r = record(x, y, 1, 0.15);
        for (int i = 0; i < 100; ++i) {
            // The id is allocated anew for each announcement, so these are separate heroes, all at
            // the same spot, and not one hero repeated.
            const CBytes announcement = encodeNewGhost(m_Bot.allocateMasterId(), 1, m_Network.clientId(), r.data(), 44);
            sendAll(NTWRK_TCP, NG_MSG_NEW_GHOST, announcement.data(), static_cast<int>(announcement.size()));
        }
    } else if (mode == "text_flood") {
        // An array, not a pointer, so sizeof gives the full text with its terminating zero: 39
        // bytes, or 195000 bytes of text in all.
        const char text[] = "hostile text that nobody needs to read";
        for (int i = 0; i < 5000; ++i)
            sendAll(NTWRK_TCP, NTWRK_MSG_TEXT, text, sizeof(text));
    } else {
        return false;
    }
    return true;
}

// Connections that say the tag (startClient does) and never pass a message,
// so they never join.
int runIdle(const char* host, int port, double seconds)
{
    std::vector<std::unique_ptr<CNetwork>> idle;
    // Takes the UDP ports from `port` to `port` + 19.
    for (int i = 0; i < 20; ++i) {
        idle.push_back(std::make_unique<CNetwork>());
        idle.back()->setClientUdpPort(port + i);
        idle.back()->startClient(host);
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    // Counted before the shutdowns below, so that the connections closed here are not taken for
    // ones the server closed.
    int lost = 0;
    for (auto& network : idle)
        lost += network->isServerLost() ? 1 : 0;
    std::printf("{\"mode\": \"idle\", \"connections\": %zu, \"closed_by_server\": %d}\n", idle.size(), lost);
    std::fflush(stdout);
    for (auto& network : idle)
        network->shutdown();
    return 0;
}

}  // namespace

// Returns 1 if the join fails and 2 for an unknown mode, which shows only after joining. A lost
// server still gives 0; it is reported in the JSON line.
int runHostileBot(const char* host, int port, const std::string& mode, double seconds)
{
    if (mode == "idle")
        return runIdle(host, port, seconds);
    CHostile hostile(host, port);
    if (!hostile.join()) {
        std::fprintf(stderr, "netbot: the hostile bot did not join\n");
        return 1;
    }
    // The others' heroes and monsters first, so that the attack has targets.
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(20);
    // Four replicas are the heroes and monsters of two other participants. The wait plays in
    // slices of 0.1 seconds, since replicas arrive only while the network is pumped, and after 20
    // seconds it goes on with what there is.
    while (Clock::now() < deadline && hostile.m_Bot.m_Ghosts.size() < 4 && !hostile.m_Network.isServerLost())
        hostile.play(0.1);
    // Taken before the last half second of play, so attack() may find a slightly different number.
    const size_t targets = hostile.m_Bot.m_Ghosts.size();
    hostile.play(0.5);
    if (!hostile.attack(mode)) {
        std::fprintf(stderr, "netbot: unknown hostile mode %s\n", mode.c_str());
        return 2;
    }
    if (mode != "ask_and_leave")
        hostile.play(seconds);
    std::printf("{\"mode\": \"%s\", \"targets\": %zu, \"sent\": %d, \"server_lost\": %s}\n", mode.c_str(), targets,
                hostile.m_iSent, hostile.m_Network.isServerLost() ? "true" : "false");
    std::fflush(stdout);
    hostile.m_Network.shutdown();
    return 0;
}
