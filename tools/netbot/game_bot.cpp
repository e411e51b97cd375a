/*
 * Puts simulated players into a network game and keeps them moving without a window. runGameBots
 * gives each player a network object of its own and drives the joins, the play and the final JSON
 * line from a single loop. A player's step() writes position and velocity into its two masters,
 * marks them for sending and hands over to sendGhostUpdates(), while requests from others are
 * answered in onMessage(). A player must have its ids and its sync before enterGame(), and until
 * then step() does nothing.
 */
#include "tools/netbot/game_bot.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>
#include <cstdint>
#include <cstring>

#include "app/game_state.h"
#include "net/net_wire.h"

namespace {


}  // namespace

CBotObject::CBotObject(int type, double radius) : m_dRadius(radius)
{
    m_iMasterType = type;
    // packState() writes bytes 0 to 40 only, so bytes 41 to 43 go out with the zeros set here.
    std::memset(m_Record, 0, sizeof(m_Record));
}

// Rebuilds the record from the current fields and returns the member buffer itself. The bytes
// change with the next call and live no longer than the object.
const void* CBotObject::packState()
{
    writeWireFloat(m_Record + 0, m_dX);
    writeWireFloat(m_Record + 4, m_dY);
    writeWireFloat(m_Record + 8, m_dSpeedX);
    writeWireFloat(m_Record + 12, m_dSpeedY);
    // Orientation x, y, z, then w: no turn.
    writeWireFloat(m_Record + 16, 0);
    writeWireFloat(m_Record + 20, 0);
    writeWireFloat(m_Record + 24, 0);
    // With x, y and z at 0, w has to be 1: four zeros would not describe a rotation.
    writeWireFloat(m_Record + 28, 1);
    writeWireFloat(m_Record + 32, 1);
    writeWireFloat(m_Record + 36, m_dRadius);
    m_Record[40] = 0;
    return m_Record;
}

CBotReplica::CBotReplica(int type, int id, const void* data, int size) : IGhost(type, id, data, size)
{
    // With no data, or fewer than 44 bytes, the record stays all zeros, so a reader never meets
    // uninitialised bytes. Of longer data only the first 44 are kept.
    std::memset(m_Record, 0, sizeof(m_Record));
    if (data && size >= 44)
        std::memcpy(m_Record, data, 44);
}

void CBotReplica::unpackState(const void* data, int size)
{
    // Counts each call, also one whose data is too short to use; the previous record then stays in
    // place.
    ++m_iUpdates;
    if (data && size >= 44)
        std::memcpy(m_Record, data, 44);
}

CGameBot::CGameBot(CNetwork& network, const std::string& name)
    : INetworkGame(&network), m_Name(name), m_dAngle(0)
{
}

CGameBot::~CGameBot()
{
    // The masters go here, before the INetworkGame part of the bot is torn down.
    m_pHero.reset();
    m_pMonster.reset();
    // Walks a copy of the map, so the loop holds even if deleting a ghost takes its entry out of
    // m_Ghosts.
    for (auto& entry : std::map<int, IGhost*>(m_Ghosts))
        delete entry.second;
}

IGhost* CGameBot::createGhost(int /*owner*/, int type, int id, const void* data, int size)
{
    // The replica is a plain heap object: onGhostKilled() deletes it, or the destructor if it is
    // still in m_Ghosts by then.
    return new CBotReplica(type, id, data, size);
}

void CGameBot::onMessage(const CNetMessage& message)
{
    // The base class handles each message first; the branches below only add the game's own
    // answers.
    INetworkGame::onMessage(message);
    if (message.type == GAME_NG_REQUEST_PLAYER_NAME) {
        // The extra byte is the terminating zero: "bot1" goes out as 5 bytes.
        m_pNetwork->send(NTWRK_TCP, message.sender, GAME_NG_PLAYER_NAME, m_Name.c_str(),
                         static_cast<int>(m_Name.size() + 1));
        ++m_iAnswers;
    } else if (message.type == GAME_NG_CONTINUE && isServerSender(message.sender)) {
        m_bDeathsPending = m_iDeathsPerMatch > 0;
        // There is no game time at hand here, so -1 tells the next step() to start the one-second
        // wait.
        m_iPendingSince = -1;
    } else if (message.type == GAME_NG_SEND_PLAYER_INFO) {
        const unsigned char score[3] = {0, 0, 0};
        m_pNetwork->send(NTWRK_TCP, message.sender, GAME_NG_PLAYER_INFO, score, 3);
        ++m_iAnswers;
    }
}

void CGameBot::enterGame()
{
    const int id = m_pNetwork->clientId();
    // The client id serves as the starting angle in radians, which spreads the bots: ids 1 and 2
    // start about 57 degrees apart.
    m_dAngle = id;
    m_pHero.reset(new CBotObject(1, 0.15));
    m_pMonster.reset(new CBotObject(2, 0.2));
    if (m_pNetwork->isTcpOnly())
        m_pHero->m_iTransport = m_pMonster->m_iTransport = IGhostMaster::TRANSPORT_TCP;
    // Places both objects on their circles before they are registered, so their first state is not
    // the origin.
    step(0, 0);
    registerGhostMaster(m_pHero.get());
    registerGhostMaster(m_pMonster.get());
    m_bDeathsPending = m_iDeathsPerMatch > 0;
    m_pNetwork->send(NTWRK_TCP, NTWRK_DEST_OTHERS, GAME_NG_PLAYER_NAME, m_Name.c_str(),
                     static_cast<int>(m_Name.size() + 1));
}

void CGameBot::step(int now, double ms)
{
    if (!m_pHero)
        return;
    // A circle of radius 1.5 to 2.2 round the arena's centre, once in 20 s;
    // the monster follows a quarter turn behind on a smaller one.
    const double radius = 1.5 + 0.05 * (m_pNetwork->clientId() % 15);
    // A 30 ms step turns the bot by about 0.0094 radians.
    m_dAngle += ms * 6.283185307179586 / 20000.0;
    const double speed = radius * 6.283185307179586 / 20000.0 * 30.0;  // per 30 ms
    CBotObject* objects[2] = {m_pHero.get(), m_pMonster.get()};
    for (int i = 0; i < 2; ++i) {
        const double a = m_dAngle - i * 1.5707963267948966;
        const double r = i ? radius - 0.4 : radius;
        objects[i]->m_dX = r * std::cos(a);
        objects[i]->m_dY = r * std::sin(a);
        // The velocity is at right angles to the radius: at angle 0 the object sits at (r, 0) and
        // moves along +y.
        objects[i]->m_dSpeedX = -speed * std::sin(a);
        objects[i]->m_dSpeedY = speed * std::cos(a);
    }
    if (m_bDeathsPending && m_iPendingSince < 0)
        m_iPendingSince = now;
    if (m_bDeathsPending && now - m_iPendingSince >= 1000) {
        // Cleared before the sends, so one arming gives one batch. With three deaths the scores
        // sent are 1, 2 and 3: a running total, not an increment.
        m_bDeathsPending = false;
        const unsigned char self = static_cast<unsigned char>(m_pNetwork->clientId());
        for (int i = 1; i <= m_iDeathsPerMatch; ++i) {
            const unsigned char killer[2] = {0, self};
            m_pNetwork->send(NTWRK_TCP, NTWRK_DEST_ALL, GAME_NG_KILLER, killer, 2);
            const unsigned char score[3] = {static_cast<unsigned char>(i), 0, 0};
            m_pNetwork->send(NTWRK_TCP, NTWRK_DEST_ALL, GAME_NG_PLAYER_INFO, score, 3);
        }
    }
    // With steps exactly 30 ms apart the fourth one passes this test, so updates go out about
    // every 120 ms.
    if (now - m_iLastSend > 100) {
        m_iLastSend = now;
        m_pHero->m_bSendNow = true;
        m_pMonster->m_bSendNow = true;
    }
    sendGhostUpdates();
}

int runGameBots(const char* host, int bots, int port, double seconds, bool tcpOnly, int deaths)
{
    using Clock = std::chrono::steady_clock;
    // Declared before the players, so that on any return the players are destroyed while their
    // networks still exist.
    std::vector<std::unique_ptr<CNetwork>> networks;
    std::vector<std::unique_ptr<CGameBot>> players;
    for (int i = 0; i < bots; ++i) {
        networks.push_back(std::make_unique<CNetwork>());
        players.push_back(std::make_unique<CGameBot>(*networks.back(), "bot" + std::to_string(i + 1)));
        players.back()->m_iDeathsPerMatch = deaths;
        networks.back()->setClientUdpPort(port + i);
        networks.back()->setTcpOnly(tcpOnly);
        networks.back()->startClient(host);
    }
    auto pumpAll = [&] {
        for (auto& network : networks)
            network->processMessages();
    };
    auto lost = [&] {
        for (auto& network : networks)
            if (network->isServerLost())
                return true;
        return false;
    };
    // The joins: transport ready, then ids and the sync (as a game's
    // start-up wait would run them).
    std::vector<bool> asked(networks.size(), false);
    const Clock::time_point joinDeadline = Clock::now() + std::chrono::seconds(30);
    for (;;) {
        pumpAll();
        bool all = true;
        for (size_t i = 0; i < networks.size(); ++i) {
            // `asked` keeps onNetworkReady() to one call per bot, though this loop comes round
            // about every millisecond.
            if (networks[i]->isReady() && !asked[i]) {
                players[i]->onNetworkReady();
                asked[i] = true;
            }
            if (asked[i] && players[i]->m_bIdsReady && players[i]->m_bSynced && !players[i]->inGame())
                players[i]->enterGame();
            all = all && players[i]->inGame();
        }
        if (all)
            break;
        if (lost() || Clock::now() > joinDeadline) {
            std::fprintf(stderr, "netbot: not every game bot joined\n");
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::fprintf(stderr, "netbot: %d game bots in play\n", bots);

    const Clock::time_point start = Clock::now();
    const Clock::time_point end =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    Clock::time_point last = start;
    while (Clock::now() < end && !lost()) {
        const Clock::time_point now = Clock::now();
        const double ms = std::chrono::duration<double, std::milli>(now - last).count();
        // The network is pumped far more often than the bots move. The real elapsed time goes to
        // step(), so a late step turns further and the pace holds.
        if (ms >= 30) {
            last = now;
            const int t = static_cast<int>(std::chrono::duration<double, std::milli>(now - start).count());
            for (auto& player : players)
                player->step(t, ms);
        }
        pumpAll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    size_t replicas = 0, updated = 0, answers = 0;
    for (auto& player : players) {
        replicas += player->m_Ghosts.size();
        for (auto& entry : player->m_Ghosts)
            updated += entry.second->hasFirstUpdate() ? 1 : 0;
        answers += static_cast<size_t>(player->m_iAnswers);
    }
    std::printf("{\"role\": \"game bots\", \"bots\": %d, \"replicas_held\": %zu, \"replicas_updated\": %zu, "
                "\"answers\": %zu, \"server_lost\": %s}\n",
                bots, replicas, updated, answers, lost() ? "true" : "false");
    std::fflush(stdout);
    // Read before the shutdowns below, so closing the connections here cannot count as losing the
    // server. The players go first because they still point to their networks.
    const bool failed = lost();
    players.clear();
    for (auto& network : networks)
        network->shutdown();
    return failed ? 1 : 0;
}
