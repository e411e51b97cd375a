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

void CGame::onServerMessage(const CNetMessage& message)
{
    INetworkGame::onServerMessage(message);
    if (message.type == GAME_NG_TRIGGER_HIT && !message.payload.empty())
        markTriggerHit(message.payload[0]);
}

void CGame::onMessage(const CNetMessage& message)
{
    INetworkGame::onMessage(message);
    const unsigned char* payload = message.payload.data();
    const size_t size = message.payload.size();
    const int sender = message.sender;
    switch (message.type) {
    case GAME_NG_LOAD_LEVEL: {
        // One more than the longest valid name, so a longer one is refused
        // rather than cut to something valid.
        const std::string name = readPayloadText(payload, size, LEVEL_NAME_MAX + 1);
        std::fprintf(stderr, "GAME_NG_LOAD_LEVEL - server ask for loading level %s\n", name.c_str());
        if (!isValidLevelName(name)) {
            std::fprintf(stderr, "GAME_NG_LOAD_LEVEL - level name refused\n");
            break;
        }
        loadLevel(name.c_str(), true);
        break;
    }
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
        std::fprintf(stderr, "GAME_NG_END_MATCH cli=%d\n", sender);
        m_iState = GAME_STATE_LEVEL_STATS;
        if (m_pEvents)
            m_pEvents->onMatchEnd(sender);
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
        onStartKey(GAME_KEY_SPACE, 0, true);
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
        if (m_NetScore.kills >= MATCH_KILLS) {
            m_pNetwork->send(NTWRK_TCP, NTWRK_DEST_OTHERS, GAME_NG_END_MATCH, nullptr, 0);
            m_iState = GAME_STATE_LEVEL_STATS;
        }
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
    if (m_pNetwork->isServer())
        m_pNetwork->send(NTWRK_TCP, id, GAME_NG_LOAD_LEVEL, m_LevelName.c_str(),
                         static_cast<int>(m_LevelName.size() + 1));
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
