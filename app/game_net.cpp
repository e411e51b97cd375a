// The game's network messages. The transport is not part of this build yet:
// without an active network none of these is ever called.

#include <cstdio>

#include "app/game.h"

void CGame::onServerMessage(const CNetMessage& message) { INetworkGame::onServerMessage(message); }

void CGame::onMessage(const CNetMessage& message) { INetworkGame::onMessage(message); }

void CGame::onClientConnection(int id) { std::fprintf(stderr, "CGame::onClientConnection %d\n", id); }

void CGame::onClientDisconnection(int id)
{
    std::fprintf(stderr, "CGame::onClientDisconnection %d\n", id);
    INetworkGame::onClientDisconnection(id);
}

IGhost* CGame::createGhost(int owner, int type, int /*id*/, const void* /*data*/, int /*size*/)
{
    std::fprintf(stderr, "Building ghost, type %d client id = %d\n", type, owner);
    std::fprintf(stderr, "Unknown ghost type !\n");
    return nullptr;
}
