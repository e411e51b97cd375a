#ifndef VORBIX_NET_NETWORK_GAME_H
#define VORBIX_NET_NETWORK_GAME_H

#include <map>
#include <set>
#include <utility>
#include <vector>

#include "net/ghost_messages.h"
#include "net/network.h"
#include "net/network_object.h"
#include "net/peer_budget.h"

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
    // Server: whether a participant's message may go on to the others
    // (`inner.sender` is the participant); false drops it.
    virtual bool mayRelay(const CNetMessage& /*inner*/) { return true; }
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
    // The server's filter of what participants send each other: they speak
    // only for their own replicas, within their bounds, never for the game.
    bool mayRelay(const CNetMessage& inner) override;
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
    // Messages only the server may send: from anybody else they are dropped.
    virtual bool isServerOnly(uint32_t type) const { return type == NG_MSG_IDS || type == NG_MSG_GHOSTS_SENT; }
    // Whether a state record may be applied to the replica; a replica whose
    // record is refused is dropped.
    virtual bool acceptsUpdate(IGhost* /*ghost*/, const void* /*data*/, int /*size*/) { return true; }

    // The server's own messages: sent by the server (id 0) or in its name.
    static bool isServerSender(int sender) { return sender == 0 || sender == NTWRK_SERVER_ID; }
    // Logs a dropped message within the sender's budget of log lines. On
    // the server a sender over its budget is disconnected, unless the drop
    // is one that honest peers cause too (a message crossing a kill).
    void reportDropped(const CNetMessage& message, const char* why, bool hostile = true);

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

    enum {
        // A player has a hero and a monster; a little room for an
        // announcement that crosses a kill.
        NG_REPLICAS_PER_PARTICIPANT = 4,
        // The creation bytes of the game's objects are one 44-byte record.
        NG_CREATION_BYTES_LIMIT = 256,
        NG_LOG_BUDGET = 32,
        NG_LOG_WINDOW_MS = 10000,
    };

    int m_iNextMasterId;
    int m_iMasterIdLimit;
    std::map<int, IGhost*> m_Ghosts;
    std::map<int, IGhostMaster*> m_Masters;
    bool m_bSynced;
    bool m_bIdsReady;

    // Server: the id range granted to each client, and the replicas each
    // client has announced through the relay and not yet killed.
    std::map<int, std::pair<int, int>> m_Grants;
    std::map<int, std::set<int>> m_Announced;

private:
    void onNewGhost(const CNetMessage& message);
    bool mayRelayNewGhost(const CNetMessage& inner);
    void overBound(int sender, const char* what);
    CPeerBudget m_LogBudget{NG_LOG_BUDGET, NG_LOG_WINDOW_MS};
    std::set<std::pair<uint32_t, int>> m_LoggedServerOnly;
    void serverSendTo(int dest, uint32_t type, const CBytes& payload);
};

#endif
