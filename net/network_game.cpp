// The replication layer. Main thread only: everything here runs inside
// CNetwork::processMessages() (the handlers), the game step
// (sendGhostUpdates) or the start-up waits.

#include "net/network_game.h"

#include <SDL/SDL.h>

#include <climits>
#include <cstdio>

#include "math/exception.h"
#include "platform/ticks.h"
#include "platform/ticks_raw.h"

namespace {

const int WAIT_LIMIT_MS = 30000;
// The waits pass messages this often, so that whatever arrives (the server's
// loss included) is seen at once.
const int WAIT_PAUSE_MS = 50;

// A manual clock (tests) moves on instead of the process sleeping, so a wait
// runs out in the test's time, not the machine's.
void pauseFor(int ms)
{
    if (ticks::isManual())
        ticks::advance(ms);
    else
        SDL_Delay(static_cast<Uint32>(ms));
}

// A client whose server went away ends its waits at once, with the reason
// the server gave, if any.
void throwIfServerLost(const CNetwork& network)
{
    if (!network.isServerLost())
        return;
    if (!network.serverLossReason().empty())
        throw CException("%s", network.serverLossReason().c_str());
    throw CException("Server disconnected !");
}

}  // namespace

void INetworkGame::reportDropped(const CNetMessage& message, const char* why, bool hostile)
{
    const CPeerBudget::EVerdict verdict = m_LogBudget.spend(message.sender, rawTicksMs());
    if (verdict == CPeerBudget::WITHIN) {
        std::fprintf(stderr, "INetworkGame: message %u from %d dropped (%s)\n", static_cast<unsigned>(message.type),
                     message.sender, why);
    } else if (verdict == CPeerBudget::JUST_OVER) {
        std::fprintf(stderr, "INetworkGame: sender %d is over its budget of log lines, further drops unlogged\n",
                     message.sender);
    }
    if (verdict != CPeerBudget::WITHIN && hostile && m_pNetwork->isServer())
        m_pNetwork->disconnectClient(message.sender, "is over its budget of log lines");
}

void INetworkGame::overBound(int sender, const char* what)
{
    std::fprintf(stderr, "INetworkGame: client %d is over its bound of %s\n", sender, what);
    m_pNetwork->disconnectClient(sender, what);
}

INetworkUser::INetworkUser(CNetwork* network) : m_pNetwork(network) { m_pNetwork->setUser(this); }

INetworkUser::~INetworkUser()
{
    if (m_pNetwork->user() == this)
        m_pNetwork->setUser(nullptr);
}

void INetworkUser::waitForReady()
{
    if (!m_pNetwork->isActive())
        throw CException("INetworkUser::waitForReady - network not available");
    std::fprintf(stderr, "Waiting for network sync ...\n\n");
    const int start = ticks::now();
    while (ticks::since(start) < WAIT_LIMIT_MS) {
        m_pNetwork->processMessages();
        throwIfServerLost(*m_pNetwork);
        if (m_pNetwork->isReady()) {
            onNetworkReady();
            return;
        }
        pauseFor(WAIT_PAUSE_MS);
    }
    throw CException("INetworkUser::waitForNetworkReady - no answer from network");
}

INetworkGame::INetworkGame(CNetwork* network)
    : INetworkUser(network), m_iNextMasterId(0), m_iMasterIdLimit(-1), m_bSynced(false), m_bIdsReady(false)
{
}

INetworkGame::~INetworkGame()
{
    // Objects that outlive the layer must not reach back into it.
    for (auto& entry : m_Ghosts)
        entry.second->m_pGhostGame = nullptr;
    for (auto& entry : m_Masters)
        entry.second->m_pMasterGame = nullptr;
}

void INetworkGame::waitForNetworkReady()
{
    waitForReady();
    std::fprintf(stderr, "Waiting for ids ...\n\n");
    const int start = ticks::now();
    while (ticks::since(start) < WAIT_LIMIT_MS) {
        m_pNetwork->processMessages();
        throwIfServerLost(*m_pNetwork);
        if (m_bIdsReady)
            return;
        pauseFor(WAIT_PAUSE_MS);
    }
    throw CException("INetworkGame::waitForNetworkReady - no answer from network");
}

void INetworkGame::onNetworkReady()
{
    if (m_pNetwork->isServer()) {
        m_bSynced = true;
        m_bIdsReady = true;
        std::fprintf(stderr, "game server ok.\n");
        return;
    }
    const CBytes count = encodeInt(NG_ID_REQUEST);
    m_pNetwork->send(NTWRK_TCP, NTWRK_DEST_SERVER, NG_MSG_REQUEST_IDS, count.data(), static_cast<int>(count.size()));
    m_pNetwork->send(NTWRK_TCP, NTWRK_DEST_SERVER, NG_MSG_REQUEST_GHOSTS, nullptr, 0);
}

int INetworkGame::allocateMasterId()
{
    if ((!m_pNetwork->isServer() && m_iNextMasterId == m_iMasterIdLimit) || m_iNextMasterId == INT_MAX)
        throw CException("INetworkGame: No more GhostMaster ids !!");
    return m_iNextMasterId++;
}

void INetworkGame::grantIds(int count, int& first, int& end)
{
    // A peer's count is bounded by what a client asks for, so a hostile
    // request can neither overflow the counter nor hand out a range that
    // runs backwards over ids already given.
    if (count < 1)
        count = 1;
    if (count > NG_ID_REQUEST)
        count = NG_ID_REQUEST;
    // Requests repeated some two thousand times would run the counter past
    // the largest id: the last ranges shrink and then stay empty (the
    // requester then has no ids to register), and the server keeps one id of
    // its own.
    const int left = INT_MAX - 2 - m_iNextMasterId;
    if (count > left)
        count = left > 0 ? left : 0;
    first = m_iNextMasterId;
    end = first + count;
    if (count == 0) {
        std::fprintf(stderr, "INetworkGame: no ghost master ids left to grant\n");
        return;
    }
    m_iNextMasterId = end + 1;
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
    const CBytes message = encodeNewGhost(id, master->m_iMasterType, m_pNetwork->clientId(),
                                          master->getMasterCreationData(), master->getMasterCreationSize());
    m_pNetwork->send(NTWRK_TCP, NTWRK_DEST_OTHERS, NG_MSG_NEW_GHOST, message.data(),
                     static_cast<int>(message.size()));
    std::fprintf(stderr, "GhostMaster %d registred.\n", id);
}

void INetworkGame::unregisterGhostMaster(IGhostMaster* master)
{
    const int id = master->m_iMasterId;
    const CBytes message = encodeInt(id);
    m_pNetwork->send(NTWRK_TCP, NTWRK_DEST_OTHERS, NG_MSG_KILL_GHOST, message.data(), static_cast<int>(message.size()));
    m_Masters.erase(id);
    master->m_iMasterId = -1;
    master->m_pMasterGame = nullptr;
    std::fprintf(stderr, "GhostMaster %d unregistred.\n", id);
}

void INetworkGame::removeGhost(IGhost* ghost)
{
    auto it = m_Ghosts.find(ghost->m_iGhostId);
    if (it != m_Ghosts.end() && it->second == ghost)
        m_Ghosts.erase(it);
}

void INetworkGame::killGhost(int id)
{
    auto it = m_Ghosts.find(id);
    if (it == m_Ghosts.end())
        return;
    IGhost* ghost = it->second;
    m_Ghosts.erase(it);
    ghost->onKill();
    ghost->m_pGhostGame = nullptr;
    onGhostKilled(ghost);
}

std::vector<CGhostUpdate> INetworkGame::collectGhostUpdates()
{
    std::vector<CGhostUpdate> updates;
    for (auto& entry : m_Masters) {
        IGhostMaster* master = entry.second;
        if (!master->m_bSendNow)
            continue;
        updates.push_back({entry.first, master->m_iTransport,
                           encodeGhostUpdate(entry.first, master->getUpdateData(), master->getUpdateSize())});
        master->m_bSendNow = false;
    }
    return updates;
}

void INetworkGame::sendGhostUpdates()
{
    for (const CGhostUpdate& update : collectGhostUpdates())
        m_pNetwork->send(update.transport, NTWRK_DEST_OTHERS, NG_MSG_UPDATE_GHOST, update.payload.data(),
                         static_cast<int>(update.payload.size()));
}

std::vector<CBytes> INetworkGame::syncAnnouncements() const
{
    std::vector<CBytes> messages;
    for (const auto& entry : m_Masters) {
        IGhostMaster* master = entry.second;
        messages.push_back(encodeNewGhost(entry.first, master->m_iMasterType, m_pNetwork->clientId(),
                                          master->getMasterCreationData(), master->getMasterCreationSize()));
    }
    for (const auto& entry : m_Ghosts) {
        IGhost* ghost = entry.second;
        messages.push_back(encodeNewGhost(entry.first, ghost->m_iGhostType, ghost->m_iGhostOwner,
                                          ghost->getCreationData(), ghost->getCreationDataSize()));
    }
    return messages;
}

void INetworkGame::serverSendTo(int dest, uint32_t type, const CBytes& payload)
{
    CNetMessage message;
    message.type = type;
    message.dest = static_cast<uint32_t>(dest);
    message.sender = NTWRK_SERVER_ID;
    message.payload = payload;
    m_pNetwork->serverSend(NTWRK_TCP, dest, message, false);
}

void INetworkGame::onServerMessage(const CNetMessage& message)
{
    // Only a participant that is still here is answered.
    if (!m_pNetwork->clients().count(message.sender) || message.sender == 0)
        return;
    if (message.type == NG_MSG_REQUEST_GHOSTS) {
        for (const CBytes& announcement : syncAnnouncements())
            serverSendTo(message.sender, NG_MSG_NEW_GHOST, announcement);
        serverSendTo(message.sender, NG_MSG_GHOSTS_SENT, CBytes());
    } else if (message.type == NG_MSG_REQUEST_IDS) {
        int count = 0;
        if (!decodeInt(message.payload.data(), message.payload.size(), count)) {
            reportDropped(message, "malformed");
            return;
        }
        // One range per participant: it lasts a whole game, and asking again
        // and again would eat up the ids of everybody who joins later.
        if (m_Grants.count(message.sender)) {
            overBound(message.sender, "id requests");
            return;
        }
        int first = 0, end = 0;
        grantIds(count, first, end);
        if (first == end) {
            overBound(message.sender, "ids (none left)");
            return;
        }
        m_Grants[message.sender] = std::make_pair(first, end);
        serverSendTo(message.sender, NG_MSG_IDS, encodeIdRange(first, end));
    }
}

bool INetworkGame::mayRelayNewGhost(const CNetMessage& inner)
{
    CNewGhost announcement;
    if (!decodeNewGhost(inner.payload.data(), inner.payload.size(), announcement)) {
        reportDropped(inner, "malformed");
        return false;
    }
    const auto grant = m_Grants.find(inner.sender);
    if (announcement.owner != inner.sender || grant == m_Grants.end() || announcement.id < grant->second.first ||
        announcement.id >= grant->second.second) {
        reportDropped(inner, "an announcement for somebody else's id");
        return false;
    }
    if (announcement.size > NG_CREATION_BYTES_LIMIT) {
        overBound(inner.sender, "creation bytes");
        return false;
    }
    std::set<int>& announced = m_Announced[inner.sender];
    if (!announced.count(announcement.id) && announced.size() >= NG_REPLICAS_PER_PARTICIPANT) {
        overBound(inner.sender, "replicas");
        return false;
    }
    announced.insert(announcement.id);
    return true;
}

bool INetworkGame::mayRelay(const CNetMessage& inner)
{
    if (isServerOnly(inner.type)) {
        // Logged once per sender and type: the drop itself is the answer.
        if (m_LoggedServerOnly.insert(std::make_pair(inner.type, static_cast<int>(inner.sender))).second)
            std::fprintf(stderr, "INetworkGame: server message %u from client %d dropped\n",
                         static_cast<unsigned>(inner.type), inner.sender);
        return false;
    }
    switch (inner.type) {
    case NG_MSG_NEW_GHOST:
        return mayRelayNewGhost(inner);
    case NG_MSG_UPDATE_GHOST:
    case NG_MSG_KILL_GHOST:
    case NG_MSG_MASTER: {
        int id = -1;
        const auto announced = m_Announced.find(inner.sender);
        if (!decodeInt(inner.payload.data(), inner.payload.size(), id) || announced == m_Announced.end() ||
            !announced->second.count(id)) {
            reportDropped(inner, "not about a replica of its own");
            return false;
        }
        if (inner.type == NG_MSG_KILL_GHOST)
            announced->second.erase(id);
        return true;
    }
    default:
        return true;
    }
}

void INetworkGame::onNewGhost(const CNetMessage& message)
{
    CNewGhost announcement;
    if (!decodeNewGhost(message.payload.data(), message.payload.size(), announcement)) {
        reportDropped(message, "malformed");
        return;
    }
    // A participant announces only its own objects, and only through the
    // server (which checks them against the ids it granted); the server
    // passes on everybody's in a late-join sync.
    if (!isServerSender(message.sender) && (announcement.owner != message.sender || message.overUdp)) {
        reportDropped(message, "an announcement for somebody else");
        return;
    }
    if (announcement.size > NG_CREATION_BYTES_LIMIT) {
        reportDropped(message, "creation bytes over their bound");
        return;
    }
    int owned = 0;
    for (const auto& entry : m_Ghosts)
        owned += entry.second->m_iGhostOwner == announcement.owner ? 1 : 0;
    if (announcement.owner != 0 && owned >= NG_REPLICAS_PER_PARTICIPANT) {
        reportDropped(message, "replicas over their bound");
        return;
    }
    if (m_Ghosts.count(announcement.id)) {
        std::fprintf(stderr, "INetworkGame: Duplicate new Ghost ! (%d)\n", announcement.id);
        return;
    }
    // In a late-join sync the sender is the server; the owner byte names the
    // participant that really owns the master.
    IGhost* ghost =
        createGhost(announcement.owner, announcement.type, announcement.id, announcement.data, announcement.size);
    // A type this game cannot build comes from a peer, not from a fault of
    // ours: it is reported and dropped, so that one participant cannot end
    // everybody else's game.
    if (!ghost) {
        if (m_LogBudget.spend(message.sender, rawTicksMs()) == CPeerBudget::WITHIN)
            std::fprintf(stderr, "INetworkGame: Ghost creation failed ! (id=%d type=%d)\n", announcement.id,
                         announcement.type);
        return;
    }
    m_Ghosts[announcement.id] = ghost;
    ghost->m_iGhostId = announcement.id;
    ghost->m_pGhostGame = this;
    ghost->m_iGhostOwner = announcement.owner;
    ghost->onGhostCreated();
    onGhostAdded(ghost);
}

void INetworkGame::onMessage(const CNetMessage& message)
{
    const unsigned char* payload = message.payload.data();
    const size_t size = message.payload.size();
    if (isServerOnly(message.type) && !isServerSender(message.sender)) {
        if (m_LoggedServerOnly.insert(std::make_pair(message.type, static_cast<int>(message.sender))).second)
            std::fprintf(stderr, "INetworkGame: server message %u from %d dropped\n",
                         static_cast<unsigned>(message.type), message.sender);
        return;
    }
    // Over UDP a participant sends nothing but the state of its own objects.
    if (message.overUdp && message.type != NG_MSG_UPDATE_GHOST && message.type >= NG_MSG_NEW_GHOST &&
        message.type <= NG_MSG_SYNCED) {
        reportDropped(message, "not a state update");
        return;
    }
    switch (message.type) {
    case NG_MSG_NEW_GHOST:
        onNewGhost(message);
        break;
    case NG_MSG_UPDATE_GHOST: {
        // Before the sync the replica may not exist yet: such updates are dropped.
        if (!m_bSynced)
            break;
        CGhostPacket update;
        if (!decodeGhostUpdate(payload, size, update)) {
            reportDropped(message, "malformed");
            break;
        }
        auto it = m_Ghosts.find(update.header[0]);
        if (it == m_Ghosts.end()) {
            reportDropped(message, "NG_MSG_UPDATE_GHOST Cannot found ghost", false);
            break;
        }
        // Only the owner moves its replica.
        if (it->second->m_iGhostOwner != message.sender) {
            reportDropped(message, "an update of somebody else's replica");
            break;
        }
        if (!acceptsUpdate(it->second, update.data, update.size)) {
            reportDropped(message, "a record no real object can have; the replica is dropped");
            killGhost(update.header[0]);
            break;
        }
        it->second->onUpdate(update.data, update.size);
        break;
    }
    case NG_MSG_IDS: {
        // The server's own ids are unbounded; only a client takes a range.
        if (m_pNetwork->isServer())
            break;
        int first = 0, end = 0;
        if (!decodeIdRange(payload, size, first, end)) {
            reportDropped(message, "malformed");
            break;
        }
        // One grant per game: a later one would make ids run over those
        // already announced.
        if (m_bIdsReady) {
            reportDropped(message, "a second id range");
            break;
        }
        m_iNextMasterId = first;
        m_iMasterIdLimit = end;
        m_bIdsReady = true;
        break;
    }
    case NG_MSG_GHOST:
    case NG_MSG_MASTER: {
        if (!m_bSynced)
            break;
        CGhostPacket packet;
        if (!decodeGhostHeader(payload, size, packet)) {
            reportDropped(message, "malformed");
            break;
        }
        const int id = packet.header[0];
        // A message may cross the kill of its object: it is dropped with a
        // line instead of ending the game.
        if (message.type == NG_MSG_GHOST) {
            auto it = m_Masters.find(id);
            if (it == m_Masters.end()) {
                reportDropped(message, "NG_MSG_GHOST Cannot found ghost master", false);
                break;
            }
            it->second->onGhostMessage(message.sender, packet.header, packet.data, packet.size);
        } else {
            auto it = m_Ghosts.find(id);
            if (it == m_Ghosts.end()) {
                reportDropped(message, "NG_MSG_MASTER Cannot found ghost", false);
                break;
            }
            if (it->second->m_iGhostOwner != message.sender) {
                reportDropped(message, "a message from somebody else's master");
                break;
            }
            it->second->onMasterMessage(packet.header, packet.data, packet.size);
        }
        break;
    }
    case NG_MSG_GHOSTS_SENT:
        if (m_bSynced)
            break;
        m_bSynced = true;
        m_pNetwork->send(NTWRK_TCP, NTWRK_DEST_OTHERS, NG_MSG_SYNCED, nullptr, 0);
        break;
    case NG_MSG_KILL_GHOST: {
        if (!m_bSynced)
            break;
        int id = 0;
        if (!decodeInt(payload, size, id)) {
            reportDropped(message, "malformed");
            break;
        }
        auto it = m_Ghosts.find(id);
        if (it == m_Ghosts.end()) {
            reportDropped(message, "NG_MSG_KILL_GHOST Cannot found ghost", false);
            break;
        }
        // Only the owner deletes its replica (a leave deletes them all).
        if (it->second->m_iGhostOwner != message.sender) {
            reportDropped(message, "a kill of somebody else's replica");
            break;
        }
        killGhost(id);
        break;
    }
    case NG_MSG_SYNCED:
        onPeerSynced(message.sender);
        break;
    default:
        break;
    }
}

void INetworkGame::onClientDisconnection(int id)
{
    m_Grants.erase(id);
    m_Announced.erase(id);
    m_LogBudget.forget(id);
    std::vector<int> owned;
    for (const auto& entry : m_Ghosts)
        if (entry.second->m_iGhostOwner == id)
            owned.push_back(entry.first);
    for (int ghostId : owned)
        killGhost(ghostId);
}
