// The game's network messages and its ghost factory. Without an active
// network (the transport is not part of this build yet) none of these is
// ever called by the network layer.

#include <cstdio>

#include "app/game.h"
#include "entities/ball.h"
#include "entities/ghost_hero.h"
#include "entities/ghost_monster.h"
#include "entities/player_colour.h"

void CGame::onServerMessage(const CNetMessage& message) { INetworkGame::onServerMessage(message); }

void CGame::onMessage(const CNetMessage& message) { INetworkGame::onMessage(message); }

void CGame::onClientConnection(int id) { std::fprintf(stderr, "CGame::onClientConnection %d\n", id); }

void CGame::onClientDisconnection(int id)
{
    std::fprintf(stderr, "CGame::onClientDisconnection %d\n", id);
    INetworkGame::onClientDisconnection(id);
}

IGhost* CGame::createGhost(int owner, int type, int id, const void* data, int size)
{
    std::fprintf(stderr, "Building ghost, type %d client id = %d\n", type, owner);
    switch (type) {
    case 1: {
        CGhostHero* hero = new CGhostHero(this, type, id, data, size);
        hero->m_Colour = playerColour(owner);
        // A newer replica of the same player replaces the old one.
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
        m_Balls.push_back(ball);
        return ball;
    }
    default:
        std::fprintf(stderr, "Unknown ghost type !\n");
        return nullptr;
    }
}
