#include "net/network_game.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "math/exception.h"

enum {
    NG_MSG_NEW_GHOST = 256,
    NG_MSG_UPDATE_GHOST = 257,
    NG_MSG_KILL_GHOST = 264,
};

INetworkUser::INetworkUser() : m_pNetwork(CNetwork::get()) { m_pNetwork->setUser(this); }

INetworkUser::~INetworkUser()
{
    if (m_pNetwork->user() == this)
        m_pNetwork->setUser(nullptr);
}

void INetworkUser::waitForReady()
{
    if (!m_pNetwork->isActive())
        throw CException("INetworkUser::waitForReady - network not available");
}

INetworkGame::INetworkGame()
    : m_iNextMasterId(0), m_iMasterIdLimit(-1), m_bSynced(false), m_bIdsReady(false)
{
}

INetworkGame::~INetworkGame() {}

void INetworkGame::onServerMessage(const CNetMessage& /*message*/) {}
void INetworkGame::onMessage(const CNetMessage& /*message*/) {}

void INetworkGame::onNetworkReady()
{
    if (m_pNetwork->isServer()) {
        m_bSynced = true;
        m_bIdsReady = true;
        std::fprintf(stderr, "game server ok.\n");
    }
}

void INetworkGame::onClientDisconnection(int /*id*/) {}

void INetworkGame::waitForNetworkReady() { waitForReady(); }

int INetworkGame::allocateMasterId()
{
    if (!m_pNetwork->isServer() && m_iNextMasterId == m_iMasterIdLimit)
        throw CException("INetworkGame: No more GhostMaster ids !!");
    return m_iNextMasterId++;
}

void INetworkGame::registerGhostMaster(IGhostMaster* master)
{
    if (!m_pNetwork->isActive())
        return;
    if (!m_bIdsReady) {
        std::fprintf(stderr, "A ghost registration was canceled ...\n");
        return;
    }
    const int id = allocateMasterId();
    if (m_Masters.count(id))
        throw CException("INetworkGame: Duplicate ghost master ! (id=%d)", id);
    m_Masters[id] = master;
    master->m_iMasterId = id;
    master->m_pMasterGame = this;
    std::vector<unsigned char> data(12 + master->getMasterCreationSize());
    const int header[3] = {id, master->m_iMasterType, m_pNetwork->clientId()};
    std::memcpy(data.data(), header, sizeof(header));
    std::memcpy(data.data() + 12, master->getMasterCreationData(), master->getMasterCreationSize());
    m_pNetwork->send(NTWRK_TCP, NTWRK_DEST_OTHERS, NG_MSG_NEW_GHOST, data.data(), static_cast<int>(data.size()));
    std::fprintf(stderr, "GhostMaster %d registred.\n", id);
}

void INetworkGame::unregisterGhostMaster(IGhostMaster* master)
{
    const int id = master->m_iMasterId;
    m_pNetwork->send(NTWRK_TCP, NTWRK_DEST_OTHERS, NG_MSG_KILL_GHOST, &id, 4);
    m_Masters.erase(id);
    master->m_iMasterId = -1;
    std::fprintf(stderr, "GhostMaster %d unregistred.\n", id);
}

void INetworkGame::removeGhost(IGhost* ghost)
{
    auto it = m_Ghosts.find(ghost->m_iGhostId);
    if (it != m_Ghosts.end() && it->second == ghost)
        m_Ghosts.erase(it);
}

void INetworkGame::sendGhostUpdates()
{
    for (auto& entry : m_Masters) {
        IGhostMaster* master = entry.second;
        if (!master->m_bSendNow)
            continue;
        std::vector<unsigned char> data(4 + master->getUpdateSize());
        std::memcpy(data.data(), &entry.first, 4);
        std::memcpy(data.data() + 4, master->getUpdateData(), master->getUpdateSize());
        m_pNetwork->send(master->m_iTransport, NTWRK_DEST_OTHERS, NG_MSG_UPDATE_GHOST, data.data(),
                         static_cast<int>(data.size()));
        master->m_bSendNow = false;
    }
}
