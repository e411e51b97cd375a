#ifndef VORBIX_NET_NETWORK_GAME_H
#define VORBIX_NET_NETWORK_GAME_H

#include <map>

#include "net/network.h"
#include "net/network_object.h"

// The transport's one user: receives application messages and join/leave events.
class INetworkUser {
public:
    INetworkUser();
    virtual void onServerMessage(const CNetMessage& message) = 0;
    virtual void onMessage(const CNetMessage& message) = 0;
    virtual void onNetworkReady() = 0;
    virtual void onClientConnection(int id) = 0;
    virtual void onClientDisconnection(int id) = 0;
    virtual ~INetworkUser();
    virtual void waitForReady();

    CNetwork* m_pNetwork;
};

// The replication layer: master ids, ghost and master tables, updates.
class INetworkGame : public INetworkUser {
public:
    INetworkGame();
    void onServerMessage(const CNetMessage& message) override;
    void onMessage(const CNetMessage& message) override;
    void onNetworkReady() override;
    void onClientConnection(int /*id*/) override {}
    void onClientDisconnection(int id) override;
    ~INetworkGame() override;
    virtual void waitForNetworkReady();
    virtual IGhost* createGhost(int owner, int type, int id, const void* data, int size) = 0;
    virtual void onGhostAdded(IGhost* /*ghost*/) {}
    virtual void onPeerSynced(int /*sender*/) {}
    virtual void sendGhostUpdates();

    int allocateMasterId();
    // Does nothing unless the transport is active (a single-player game).
    void registerGhostMaster(IGhostMaster* master);
    void unregisterGhostMaster(IGhostMaster* master);
    void removeGhost(IGhost* ghost);

    int m_iNextMasterId;
    int m_iMasterIdLimit;
    std::map<int, IGhost*> m_Ghosts;
    std::map<int, IGhostMaster*> m_Masters;
    bool m_bSynced;
    bool m_bIdsReady;
};

#endif
