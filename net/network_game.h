#ifndef VORBIX_NET_NETWORK_GAME_H
#define VORBIX_NET_NETWORK_GAME_H

#include <map>
#include <vector>

#include "net/ghost_messages.h"
#include "net/network.h"
#include "net/network_object.h"

// The transport's one user: receives application messages and join/leave
// events. It binds itself to the transport it is given (the process's own by
// default; tests run several in one process).
class INetworkUser {
public:
    explicit INetworkUser(CNetwork* network = CNetwork::get());
    virtual void onServerMessage(const CNetMessage& message) = 0;
    virtual void onMessage(const CNetMessage& message) = 0;
    virtual void onNetworkReady() = 0;
    virtual void onClientConnection(int id) = 0;
    virtual void onClientDisconnection(int id) = 0;
    virtual ~INetworkUser();
    // Runs the transport until it is ready, at most 30 s.
    virtual void waitForReady();

    CNetwork* m_pNetwork;

    INetworkUser(const INetworkUser&) = delete;
    INetworkUser& operator=(const INetworkUser&) = delete;
};

// One state update to send: the master's id, its transport, the payload.
struct CGhostUpdate {
    int id;
    int transport;
    CBytes payload;
};

// The replication layer: master ids unique across the game, the ghost and
// master tables, announcements, one update per step for every flagged
// master, kills, and the sync that brings a late joiner up to date.
class INetworkGame : public INetworkUser {
public:
    explicit INetworkGame(CNetwork* network = CNetwork::get());
    void onServerMessage(const CNetMessage& message) override;
    void onMessage(const CNetMessage& message) override;
    void onNetworkReady() override;
    void onClientConnection(int /*id*/) override {}
    void onClientDisconnection(int id) override;
    ~INetworkGame() override;
    // Returns once master ids can be handed out, at most 30 s after the
    // transport became ready.
    virtual void waitForNetworkReady();
    virtual IGhost* createGhost(int owner, int type, int id, const void* data, int size) = 0;
    virtual void onGhostAdded(IGhost* /*ghost*/) {}
    virtual void onPeerSynced(int /*sender*/) {}
    virtual void sendGhostUpdates();
    // A ghost has had its onKill() and left the ghost table; the layer no
    // longer knows it, so its owner may delete it here.
    virtual void onGhostKilled(IGhost* /*ghost*/) {}

    int allocateMasterId();
    // Does nothing unless the transport is active (a single-player game).
    void registerGhostMaster(IGhostMaster* master);
    void unregisterGhostMaster(IGhostMaster* master);
    // A ghost's destructor: it leaves the table, nobody is told.
    void removeGhost(IGhost* ghost);

    // --- the decisions, apart from the sending (tests call them) ---
    // The server grants a range of `count` ids: [first, end). Its own next
    // id moves past the range, so ranges and the server's ids never meet.
    void grantIds(int count, int& first, int& end);
    // The announcements a joining client is sent: every master here (owner:
    // this participant), then every ghost held here (owner: its own), in id
    // order. NG_MSG_GHOSTS_SENT follows them.
    std::vector<CBytes> syncAnnouncements() const;
    // One update per flagged master, in id order; the flags are cleared.
    std::vector<CGhostUpdate> collectGhostUpdates();
    // onKill() for the ghost, out of the table, then onGhostKilled().
    void killGhost(int id);

    int m_iNextMasterId;
    int m_iMasterIdLimit;
    std::map<int, IGhost*> m_Ghosts;
    std::map<int, IGhostMaster*> m_Masters;
    bool m_bSynced;
    bool m_bIdsReady;

private:
    void onNewGhost(const CNetMessage& message);
    void serverSendTo(int dest, uint32_t type, const CBytes& payload);
};

#endif
