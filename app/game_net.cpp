// The game's network messages, the ghost factory and what becomes of a
// replica when its master goes away. Everything here runs on the main thread
// inside CNetwork::processMessages().

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/game.h"
#include "app/game_events.h"
#include "app/game_messages.h"
#include "entities/ball.h"
#include "entities/ghost_hero.h"
#include "entities/ghost_monster.h"
#include "entities/player_colour.h"
#include "level/level_name.h"
#include "math/exception.h"
#include "platform/ticks.h"

namespace {

// Eight kills end a match.
const int MATCH_KILLS = 8;

}  // namespace

void CGame::sendPlayerName(int dest)
{
    // A server without a player takes no place in anybody's score list.
    if (!m_bLocalPlayer)
        return;
    const std::string name = m_PlayerName.substr(0, GAME_NAME_MAX);
    m_pNetwork->send(NTWRK_TCP, dest, GAME_NG_PLAYER_NAME, name.c_str(), static_cast<int>(name.size() + 1));
}

void CGame::sendPlayerScore(int dest)
{
    if (!m_bLocalPlayer)
        return;
    const unsigned char score[3] = {m_NetScore.deaths, m_NetScore.kills, m_NetScore.suicides};
    m_pNetwork->send(NTWRK_TCP, dest, GAME_NG_PLAYER_INFO, score, 3);
}

bool CGame::isServerOnly(uint32_t type) const
{
    switch (type) {
    case GAME_NG_LOAD_LEVEL:
    case GAME_NG_END_MATCH:
    case GAME_NG_CONTINUE:
    case GAME_NG_TRIGGER_ON:
    case GAME_NG_TRIGGER_OFF:
    case GAME_NG_MODE:
        return true;
    default:
        return INetworkGame::isServerOnly(type);
    }
}

bool CGame::acceptsUpdate(IGhost* ghost, const void* data, int size)
{
    const char* fault = replicaRecordFault(ghost->m_iGhostType, static_cast<const unsigned char*>(data),
                                           size < 0 ? 0 : static_cast<size_t>(size), m_Level.m_dSceneSize);
    if (fault)
        std::fprintf(stderr, "Replica %d of client %d refused: %s\n", ghost->m_iGhostId, ghost->m_iGhostOwner, fault);
    return !fault;
}

std::string CGame::joinRefusal() const
{
    if (m_iServerTcpOnly >= 0 && (m_iServerTcpOnly != 0) != m_pNetwork->isTcpOnly())
        return m_iServerTcpOnly ? "The server plays with -tcp: start this game with -tcp too"
                                : "The server plays without -tcp: start this game without -tcp";
    return std::string();
}

void CGame::refuseJoin(const std::string& refusal)
{
    // Out of the message pass: the connection ends at once, so the server
    // sees this player go.
    std::fprintf(stderr, "\n");
    m_pNetwork->shutdown();
    throw CException("%s", refusal.c_str());
}

void CGame::onNetworkReady()
{
    // The server's mode came with the join, before the list that makes the
    // transport ready: a joiner of the other mode leaves before it asks for
    // anything. The server hears this side's mode and refuses a mismatch.
    if (!m_pNetwork->isServer() && !joinRefusal().empty())
        refuseJoin(joinRefusal());
    INetworkGame::onNetworkReady();
    if (!m_pNetwork->isServer()) {
        const unsigned char tcpOnly = m_pNetwork->isTcpOnly() ? 1 : 0;
        m_pNetwork->send(NTWRK_TCP, NTWRK_DEST_SERVER, GAME_NG_MODE, &tcpOnly, 1);
    }
}

void CGame::onServerMessage(const CNetMessage& message)
{
    INetworkGame::onServerMessage(message);
    if (message.type == GAME_NG_TRIGGER_HIT && !message.payload.empty())
        markTriggerHit(message.payload[0]);
    else if (message.type == GAME_NG_CONTINUE && message.sender != 0) {
        // A player on the statistics screen asks for the next match; only a
        // match that is over goes on.
        if (m_bMatchOver)
            startNextMatch();
        else
            std::fprintf(stderr, "GAME_NG_CONTINUE from %d refused: the match is on\n", message.sender);
    } else if (message.type == GAME_NG_MODE && message.payload.size() == 1 && message.sender != 0) {
        const bool clientTcp = message.payload[0] != 0;
        if (clientTcp != m_pNetwork->isTcpOnly()) {
            std::fprintf(stderr, "client %d plays %s -tcp, this server %s: refused\n", message.sender,
                         clientTcp ? "with" : "without", m_pNetwork->isTcpOnly() ? "with -tcp" : "without");
            m_pNetwork->disconnectClient(message.sender, "plays in the other mode");
        }
    }
}

void CGame::startNextMatch()
{
    m_MatchKills.clear();
    m_pNetwork->send(NTWRK_TCP, NTWRK_DEST_OTHERS, GAME_NG_CONTINUE, nullptr, 0);
    applyContinue();
}

// The next match, as the server announced it. A player still joining (its
// intro, its name prompt) keeps its screens and its registrations: only its
// score starts again.
void CGame::applyContinue()
{
    m_bMatchOver = false;
    // A server without a player of its own has no screens to keep.
    switch (m_bLocalPlayer ? m_iState : GAME_STATE_LEVEL_STATS) {
    case GAME_STATE_PLAYING:
    case GAME_STATE_COUNTDOWN:
    case GAME_STATE_LEVEL_STATS:
        onStartKey(GAME_KEY_SPACE, 0, true);
        break;
    case GAME_STATE_TEXT_INPUT:
        m_iStateAfterText = GAME_STATE_COUNTDOWN;
        m_NetScore = CPlayerScore();
        break;
    default:
        m_NetScore = CPlayerScore();
        break;
    }
}

void CGame::applyEndMatch()
{
    m_bMatchOver = true;
    if (!m_bLocalPlayer || m_iState == GAME_STATE_PLAYING || m_iState == GAME_STATE_COUNTDOWN)
        m_iState = GAME_STATE_LEVEL_STATS;
    else if (m_iState == GAME_STATE_TEXT_INPUT)
        m_iStateAfterText = GAME_STATE_LEVEL_STATS;
}

void CGame::onMessage(const CNetMessage& message)
{
    INetworkGame::onMessage(message);
    // The layer has logged the drop of a server's message from anybody else.
    if (isServerOnly(message.type) && !isServerSender(message.sender))
        return;
    const unsigned char* payload = message.payload.data();
    const size_t size = message.payload.size();
    const int sender = message.sender;
    switch (message.type) {
    case GAME_NG_LOAD_LEVEL: {
        // Only during the join, and the level is loaded by the wait, outside
        // this pass: a level that fails must not end the program while the
        // message queue is held.
        if (!m_sServerLevel.empty() || !m_LevelName.empty())
            break;
        // One more than the longest valid name, so a longer one is refused
        // rather than cut to something valid.
        const std::string name = readPayloadText(payload, size, LEVEL_NAME_MAX + 1);
        std::fprintf(stderr, "GAME_NG_LOAD_LEVEL - server ask for loading level %s\n", name.c_str());
        if (!isValidLevelName(name)) {
            std::fprintf(stderr, "GAME_NG_LOAD_LEVEL - level name refused\n");
            break;
        }
        m_sServerLevel = name;
        break;
    }
    case GAME_NG_MODE:
        if (size == 1)
            m_iServerTcpOnly = payload[0] != 0 ? 1 : 0;
        break;
    case GAME_NG_PLAYER_NAME:
        m_PlayerNames[sender] = readPayloadText(payload, size, GAME_NAME_MAX);
        std::fprintf(stderr, "GAME_NG_PLAYER_NAME cli=%d name=%s\n", sender, m_PlayerNames[sender].c_str());
        if (m_pEvents)
            m_pEvents->onName(sender);
        break;
    case GAME_NG_REQUEST_PLAYER_NAME:
        sendPlayerName(sender);
        break;
    case GAME_NG_END_MATCH:
        // The server names the winner.
        std::fprintf(stderr, "GAME_NG_END_MATCH cli=%d\n", size == 1 ? payload[0] : sender);
        applyEndMatch();
        break;
    case GAME_NG_PLAYER_INFO: {
        CPlayerScore score;
        if (!readPlayerScore(payload, size, score))
            break;
        m_PlayerScores[sender] = score;
        std::fprintf(stderr, "GAME_NG_PLAYER_INFO cli=%d nb_kill=%d nb_death=%d nb_sucide=%d\n", sender, score.kills,
                     score.deaths, score.suicides);
        break;
    }
    case GAME_NG_SEND_PLAYER_INFO:
        sendPlayerScore(sender);
        std::fprintf(stderr, "GAME_NG_SEND_PLAYER_INFO\n");
        break;
    case GAME_NG_KILLER:
        onKillerMessage(payload, size, sender);
        break;
    case GAME_NG_CONTINUE:
        applyContinue();
        break;
    case GAME_NG_TRIGGER_ON:
    case GAME_NG_TRIGGER_OFF: {
        int index = 0;
        const bool on = message.type == GAME_NG_TRIGGER_ON;
        if (readTriggerIndex(payload, size, index)) {
            std::fprintf(stderr, "%s %d\n", on ? "GAME_NG_TRIGGER_ON" : "GAME_NG_TRIGGER_OFF", index);
            setTriggerRemoteState(m_Level.m_Triggers[index], on);
        }
        break;
    }
    case GAME_NG_RESPAWN: {
        auto hero = m_GhostHeroes.find(sender);
        if (hero != m_GhostHeroes.end())
            hero->second->m_bAway = false;
        break;
    }
    default:
        break;
    }
}

void CGame::onKillerMessage(const unsigned char* payload, size_t size, int sender)
{
    int killer = 0, victim = 0;
    // Only the victim reports its own death: a peer cannot give kills away
    // for another player's hero.
    if (!readKiller(payload, size, killer, victim) || victim != sender)
        return;
    m_iLastKiller = killer;
    m_iLastVictim = victim;
    m_iLastKillTicks = ticks::now();
    std::fprintf(stderr, "GAME_NG_KILLER %d %d\n", killer, victim);
    if (m_pEvents)
        m_pEvents->onKill(killer, victim);
    const int self = m_pNetwork->clientId();
    if (killer == self) {
        std::fprintf(stderr, "I am the killer ! %d\n", self);
        ++m_NetScore.kills;
        sendPlayerScore(NTWRK_DEST_ALL);
        // The killer's own screen changes at once; the match ends for
        // everybody when the server, which counts every kill, says so.
        if (m_NetScore.kills >= MATCH_KILLS && (m_iState == GAME_STATE_PLAYING || m_iState == GAME_STATE_COUNTDOWN))
            m_iState = GAME_STATE_LEVEL_STATS;
    }
    const bool participant = killer == 0 || m_pNetwork->clients().count(killer);
    if (m_pNetwork->isServer() && participant && ++m_MatchKills[killer] >= MATCH_KILLS && !m_bMatchOver) {
        const unsigned char winner = static_cast<unsigned char>(killer);
        m_pNetwork->send(NTWRK_TCP, NTWRK_DEST_OTHERS, GAME_NG_END_MATCH, &winner, 1);
        m_iMatchWinner = killer;
        // The winner's own report of its last kill may still be on its way:
        // the score shown here is the one the server counted.
        if (killer != self) {
            CPlayerScore& score = m_PlayerScores[killer];
            score.kills = static_cast<unsigned char>(std::max<int>(score.kills, m_MatchKills[killer]));
        }
        applyEndMatch();
        if (m_pEvents)
            m_pEvents->onMatchEnd(killer);
    }
    auto hero = m_GhostHeroes.find(victim);
    if (hero != m_GhostHeroes.end())
        hero->second->m_bAway = true;
}

void CGame::onClientConnection(int id)
{
    std::fprintf(stderr, "CGame::onClientConnection %d\n", id);
    if (m_pEvents)
        m_pEvents->onJoin(id);
    if (!m_pNetwork->isServer())
        return;
    // The join: the level, this server's mode, and the trigger outputs as
    // they stand (a late joiner sees the gates as everybody else does).
    m_pNetwork->send(NTWRK_TCP, id, GAME_NG_LOAD_LEVEL, m_LevelName.c_str(), static_cast<int>(m_LevelName.size() + 1));
    const unsigned char tcpOnly = m_pNetwork->isTcpOnly() ? 1 : 0;
    m_pNetwork->send(NTWRK_TCP, id, GAME_NG_MODE, &tcpOnly, 1);
    for (int i = 0; i < CLevel::TRIGGER_COUNT; ++i) {
        const unsigned char index = static_cast<unsigned char>(i);
        m_pNetwork->send(NTWRK_TCP, id, m_Level.m_Triggers[i].remoteState ? GAME_NG_TRIGGER_ON : GAME_NG_TRIGGER_OFF,
                         &index, 1);
    }
    if (m_bMatchOver) {
        const unsigned char winner = static_cast<unsigned char>(m_iMatchWinner);
        m_pNetwork->send(NTWRK_TCP, id, GAME_NG_END_MATCH, &winner, 1);
    }
}

void CGame::onClientDisconnection(int id)
{
    std::fprintf(stderr, "CGame::onClientDisconnection %d\n", id);
    if (m_pEvents)
        m_pEvents->onLeave(id);
    // The layer kills the client's replicas; onGhostKilled deletes them.
    INetworkGame::onClientDisconnection(id);
    auto hero = m_GhostHeroes.find(id);
    if (hero != m_GhostHeroes.end()) {
        delete hero->second;
        m_GhostHeroes.erase(hero);
    }
    auto monster = m_GhostMonsters.find(id);
    if (monster != m_GhostMonsters.end()) {
        delete monster->second;
        m_GhostMonsters.erase(monster);
    }
    m_PlayerNames.erase(id);
    m_PlayerScores.erase(id);
    m_MatchKills.erase(id);
    for (auto it = m_Balls.begin(); it != m_Balls.end();) {
        CBall* ball = *it;
        if (ball->m_iMasterId < 0 && ball->m_iGhostOwner == id) {
            it = m_Balls.erase(it);
            delete ball;
        } else {
            ++it;
        }
    }
}

void CGame::onGhostKilled(IGhost* ghost)
{
    // A killed replica is gone for good: nothing draws, steps or touches it
    // again, and a long match leaks nothing.
    std::fprintf(stderr, "Replica %d of client %d deleted\n", ghost->m_iGhostId, ghost->m_iGhostOwner);
    for (auto it = m_GhostHeroes.begin(); it != m_GhostHeroes.end(); ++it)
        if (it->second == ghost) {
            m_GhostHeroes.erase(it);
            break;
        }
    for (auto it = m_GhostMonsters.begin(); it != m_GhostMonsters.end(); ++it)
        if (it->second == ghost) {
            m_GhostMonsters.erase(it);
            break;
        }
    m_Balls.remove_if([ghost](CBall* ball) { return static_cast<IGhost*>(ball) == ghost; });
    delete ghost;
}

IGhost* CGame::createGhost(int owner, int type, int id, const void* data, int size)
{
    std::fprintf(stderr, "Building ghost, type %d client id = %d\n", type, owner);
    // Balls belong to the server; every replica is built only from a record
    // that a real object of its kind could have.
    if (type == 3 && owner != 0) {
        std::fprintf(stderr, "A ball of client %d refused\n", owner);
        return nullptr;
    }
    if (type >= 1 && type <= 3) {
        const char* fault = replicaRecordFault(type, static_cast<const unsigned char*>(data),
                                               size < 0 ? 0 : static_cast<size_t>(size), m_Level.m_dSceneSize);
        if (fault) {
            std::fprintf(stderr, "Replica %d of client %d refused: %s\n", id, owner, fault);
            return nullptr;
        }
    }
    switch (type) {
    case 1: {
        CGhostHero* hero = new CGhostHero(this, type, id, data, size);
        hero->m_Colour = playerColour(owner);
        // A newer replica of the same player replaces the old one in the
        // map; the old one stays in the layer's table until it is killed.
        m_GhostHeroes[owner] = hero;
        return hero;
    }
    case 2: {
        CGhostMonster* monster = new CGhostMonster(this, type, id, data, size);
        monster->m_Colour = playerColour(owner);
        m_GhostMonsters[owner] = monster;
        return monster;
    }
    case 3: {
        CBall* ball = new CBall(m_pHero, this, &m_Balls, type, id, data, size);
        // Out of play until its first record places it.
        ball->m_bHidden = true;
        ball->m_iGhostOwner = owner;
        m_Balls.push_back(ball);
        return ball;
    }
    default:
        std::fprintf(stderr, "Unknown ghost type !\n");
        return nullptr;
    }
}
