// The transport's main-thread side: start-up, the processMessages() pass with
// the handling of the transport messages, and the routing of every send.
// The reader threads are in network_threads.cpp.

#include "net/network.h"

#include <SDL/SDL.h>
#include <SDL/SDL_thread.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "math/exception.h"
#include "net/net_log.h"
#include "net/net_address.h"
#include "net/net_wire.h"
#include "net/network_game.h"
#include "platform/game_folders.h"
#include "platform/tcp_liveness.h"
#include "platform/ticks_raw.h"

namespace {


// The two destinations that stand for several participants. The send paths test for them before
// they look a single participant up, because a broadcast walks m_Clients instead.
bool isBroadcast(int dest) { return dest == NTWRK_DEST_OTHERS || dest == NTWRK_DEST_ALL; }

}  // namespace

// The instance is built on the first call, so SDLNet_Init and netClearLog run then and not at
// program start.
CNetwork* CNetwork::get()
{
    // Destroyed at program end, so its reader threads are joined, not killed.
    static CNetwork s_Network;
    return &s_Network;
}

// A failed SDLNet_Init is printed, not thrown. The object then exists without a usable network:
// startServer and startClient return at once when m_bInitialized is not set.
CNetwork::CNetwork() : m_sLogFile(playerFile("net.log"))
{
    if (SDLNet_Init() < 0) {
        std::fprintf(stderr, "CNetwork - SDLNet_Init: %s\n", SDLNet_GetError());
    } else {
        // Two flags for two questions: this one tells the destructor whether SDLNet_Quit is due,
        // m_bInitialized tells the start methods whether they may open sockets.
        m_bSdlNetStarted = true;
        m_bInitialized = true;
        std::fprintf(stderr, "  SDLNet successfully initialized.\n");
    }
    netClearLog(m_sLogFile);
    // A missing mutex is reported in both logs and the program goes on.
    if (!m_QueueMutex.exists()) {
        logToFile("CNetwork: no fifo mutex, network may be unstable !");
        logToConsole("CNetwork: no fifo mutex, network may be unstable !");
    }
    if (!m_BufferMutex.exists()) {
        logToFile("CNetwork: no buffer mutex, network may be unstable !");
        logToConsole("CNetwork: no buffer mutex, network may be unstable !");
    }
    std::fprintf(stderr, "  Duvaz Uvuzoru Radivar v0.4 initialized.\n");
}

CNetwork::~CNetwork()
{
    // Has to come before SDLNet_Quit: the threads and sockets it ends still use the library.
    shutdown();
    if (m_bSdlNetStarted)
        SDLNet_Quit();
}

void CNetwork::logToConsole(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    netLogToConsoleV(format, args);
    va_end(args);
}

void CNetwork::logToFile(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    netLogToFileV(m_sLogFile, format, args);
    va_end(args);
}

// --- start and end -----------------------------------------------------------

void CNetwork::startServer()
{
    // A start while the transport is active does nothing and reports nothing. To change role,
    // shutdown has to run first.
    if (!m_bInitialized || isActive())
        return;
    if (SDLNet_ResolveHost(&m_ServerAddress, nullptr, NTWRK_TCP_PORT) < 0)
        throw CException("CNetwork::startServer error - SDLNet_ResolveHost: %s\n", SDLNet_GetError());
    logToConsole("Server on port       : %d\n", NTWRK_TCP_PORT);
    // With the null host name above, the resolved address has no remote host, and SDLNet_TCP_Open
    // then opens a listening socket. In startClient the same call gets a real host and connects.
    m_TCPSocket = SDLNet_TCP_Open(&m_ServerAddress);
    if (!m_TCPSocket)
        throw CException("SDLNet_TCP_Open: %s\n", SDLNet_GetError());
    m_UDPSocket = SDLNet_UDP_Open(NTWRK_TCP_PORT);
    if (!m_UDPSocket) {
        // The error is built before shutdown, whose own library calls may replace the text of
        // SDLNet_GetError. The shutdown also closes the TCP socket opened above.
        CException error("SDLNet_UDP_Open: %s\n", SDLNet_GetError());
        shutdown();
        throw error;
    }
    logToFile("Server sockets started.\n");
    // The server is participant 0 in its own map. sendTo turns a send to this entry into a queue
    // entry, and distributeClientList passes the entry on so that newcomers learn of the server
    // too.
    CNetClient self;
    self.id = 0;
    SDLNet_Write16(NTWRK_TCP_PORT, &self.address.port);
    m_Clients[0] = self;
    m_iClientId = 0;
    m_bServer = true;
    // If a packet or a thread cannot be had, this throws after shutdown has put the role flags
    // back, so m_bReady is set only once both threads run.
    startThreads(true);
    m_bReady = true;
}

void CNetwork::startClient(const char* hostname)
{
    if (!m_bInitialized || isActive())
        return;
    // The player is told what could not be reached, not the library's words
    // (those go to the console).
    if (SDLNet_ResolveHost(&m_ServerAddress, hostname, NTWRK_TCP_PORT) < 0) {
        logToConsole("CNetwork::startClient - SDLNet_ResolveHost: %s\n", SDLNet_GetError());
        throw CException("cannot reach the server %.200s port %d", hostname, NTWRK_TCP_PORT);
    }
    logToConsole("Server IP Address : %d.%d.%d.%d\n", addressByte(m_ServerAddress, 0), addressByte(m_ServerAddress, 1),
                 addressByte(m_ServerAddress, 2), addressByte(m_ServerAddress, 3));
    if (const char* name = SDLNet_ResolveIP(&m_ServerAddress))
        logToConsole("Hostname   : %s\n", name);
    else
        logToConsole("Hostname   : N/A\n");
    logToConsole("TCP Port       : %d\n", NTWRK_TCP_PORT);
    m_TCPSocket = SDLNet_TCP_Open(&m_ServerAddress);
    if (!m_TCPSocket) {
        logToConsole("CNetwork::startClient - SDLNet_TCP_Open: %s\n", SDLNet_GetError());
        throw CException("cannot reach the server %.200s port %d", hostname, NTWRK_TCP_PORT);
    }
    // A failure here is only logged: the connection is used without the limit.
    if (!limitTcpSilence(m_ServerAddress.host, m_ServerAddress.port, 0, NTWRK_CLIENT_PROBE_IDLE_MS,
                         NTWRK_SILENCE_LIMIT_MS))
        logToFile("CNetwork::startClient - no silence limit on the server connection\n");
    // The same port number is announced to the server later, in handleWelcome, so it must not
    // change between the two.
    m_UDPSocket = SDLNet_UDP_Open(static_cast<Uint16>(m_iClientUdpPort));
    if (!m_UDPSocket) {
        CException error("SDLNet_UDP_Open: %s\n", SDLNet_GetError());
        shutdown();
        throw error;
    }
    logToConsole("UDP Port       : %d\n", m_iClientUdpPort);
    logToFile("Client sockets started.\n");
    // The tag leaves before any thread or user can write to the connection,
    // so nothing can come between it and the connection's start.
    std::vector<unsigned char> tag;
    // The 7 tag bytes become an 11-byte frame: the prefix 0, 0, 0, 7 and then the tag.
    encodeFrame(NTWRK_VERSION_TAG, sizeof(NTWRK_VERSION_TAG), tag);
    writeTCP(m_TCPSocket, tag.data(), static_cast<int>(tag.size()));
    // Unlike the server, a client is not ready yet: m_bReady is set in handleClientList, once the
    // server has told it who takes part.
    m_bClient = true;
    startThreads(false);
}

// Each failure in here releases everything through shutdown before it throws, so the two callers
// have nothing left to clean up.
void CNetwork::startThreads(bool server)
{
    // One packet serves every outgoing datagram. sendUDPData overwrites its data, length and
    // address each time, and sends no more than the 1024 bytes it has room for.
    m_pSendPacket = SDLNet_AllocPacket(NTWRK_UDP_LIMIT);
    if (!m_pSendPacket) {
        shutdown();
        throw CException("CNetwork::sendUDPData - Cannot allocate packet");
    }
    // One byte more than any valid datagram: a longer one shows up as too
    // long instead of silently cut to a valid-looking length.
    m_pReceivePacket = SDLNet_AllocPacket(NTWRK_UDP_LIMIT + 1);
    if (!m_pReceivePacket) {
        shutdown();
        throw CException("CNetwork::getUDPData - Cannot allocate packet");
    }
    // An earlier shutdown leaves this flag set. It has to be cleared before the threads are
    // created, not after, or a new thread could find the old stop request.
    m_bStopThreads = false;
    m_TCPThread = SDL_CreateThread(server ? &CNetwork::serverTcpThread : &CNetwork::clientTcpThread, this);
    // The second thread is tried only when the first one exists, so one test below covers both
    // failures, and shutdown joins a first thread that is already running.
    if (m_TCPThread)
        m_UDPThread = SDL_CreateThread(&CNetwork::udpThread, this);
    if (!m_TCPThread || !m_UDPThread) {
        CException error("SDL_CreateThread: %s\n", SDL_GetError());
        shutdown();
        throw error;
    }
}

// Works from any half-finished start, and a second time in a row, since each handle is tested
// before it is released and set to null afterwards. The order matters: stop flag, join, then
// sockets and packets, because a running thread may still be using them.
void CNetwork::shutdown()
{
    m_bStopThreads = true;
    if (m_TCPThread)
        SDL_WaitThread(m_TCPThread, nullptr);
    if (m_UDPThread)
        SDL_WaitThread(m_UDPThread, nullptr);
    m_TCPThread = nullptr;
    m_UDPThread = nullptr;
    // With the threads gone the main thread owns every socket: the open
    // connections and those whose end is still waiting in the queue.
    for (CConnection& connection : m_Connections)
        SDLNet_TCP_Close(connection.socket);
    m_Connections.clear();
    // Starts at m_uQueuePos because handleDisconnection has already closed the sockets of handled
    // entries, and a second close would hit freed memory. An entry with fromPeer set is only a
    // message of that type sent by a peer; it hands no socket over.
    for (size_t i = m_uQueuePos; i < m_Queue.size(); ++i)
        if (m_Queue[i].message.type == NTWRK_MSG_DISCONNECTION && !m_Queue[i].fromPeer && m_Queue[i].socket)
            SDLNet_TCP_Close(m_Queue[i].socket);
    m_Queue.clear();
    m_BrokenSockets.clear();
    m_Kicked.clear();
    m_uQueuePos = 0;
    m_uQueueBytes = 0;
    m_Clients.clear();
    if (m_TCPSocket)
        SDLNet_TCP_Close(m_TCPSocket);
    if (m_UDPSocket)
        SDLNet_UDP_Close(m_UDPSocket);
    m_TCPSocket = nullptr;
    m_UDPSocket = nullptr;
    if (m_pSendPacket)
        SDLNet_FreePacket(m_pSendPacket);
    if (m_pReceivePacket)
        SDLNet_FreePacket(m_pReceivePacket);
    m_pSendPacket = nullptr;
    m_pReceivePacket = nullptr;
    m_bServer = false;
    m_bClient = false;
    m_bReady = false;
}

// --- the queue ---------------------------------------------------------------

bool CNetwork::queueIsFull() const
{
    // Either limit is enough: many tiny messages reach the count first, a few large ones the
    // bytes. The result matters only to enqueue calls that allow dropping.
    return m_uQueueCount >= NTWRK_QUEUE_MESSAGE_LIMIT || m_uQueueBytes >= NTWRK_QUEUE_BYTE_LIMIT;
}

// False means the lock timed out, or the queue is full and mayDrop is set. The item is moved from
// only at push_back, so after a false the caller still holds it whole, with any socket in it. With
// mayDrop false an item goes in above the limits.
bool CNetwork::enqueue(CQueuedMessage&& item, bool mayDrop)
{
    CNetLock lock(m_QueueMutex, CNetLock::REPORT_TIMEOUT);
    if (!lock.locked() || (mayDrop && queueIsFull()))
        return false;
    // The size of the struct is charged as well, so that empty messages count too: a 100-byte
    // payload costs 100 plus sizeof(CQueuedMessage). processMessages subtracts the same sum when
    // it removes the entry, so the two formulas must stay alike.
    m_uQueueBytes += item.message.payload.size() + sizeof(CQueuedMessage);
    ++m_uQueueCount;
    m_Queue.push_back(std::move(item));
    signalArrival();
    return true;
}

void CNetwork::signalArrival()
{
    // Taken and released first: a waiter either sees the new count or is
    // already waiting when the notice comes.
    { std::lock_guard<std::mutex> lock(m_ArrivalMutex); }
    m_Arrival.notify_one();
}

bool CNetwork::waitForMessages(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_ArrivalMutex);
    // A timeout of zero or less only asks whether something is there and returns at once. The
    // condition is tested again after every wake-up, so a spurious one does not end the wait.
    return m_Arrival.wait_for(lock, std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0),
                              [this] { return m_uQueueCount > 0; });
}

// Puts a message of this side into its own queue, where processMessages treats it like the others,
// later and not within this call. The queue limits are not asked. A handler that sends to itself
// comes here while processMessages holds m_QueueMutex, so that mutex must allow the same thread to
// lock it again.
void CNetwork::deliverLocally(const CNetMessage& message)
{
    CQueuedMessage item;
    item.message = message;
    item.source = m_ServerAddress;
    CNetLock lock(m_QueueMutex);
    m_uQueueBytes += item.message.payload.size() + sizeof(CQueuedMessage);
    ++m_uQueueCount;
    m_Queue.push_back(std::move(item));
    signalArrival();
}

void CNetwork::processMessages()
{
    if (!isActive())
        return;
    // Held for the whole pass, handlers included. A reader thread that wants to enqueue waits
    // meanwhile, and its enqueue returns false if the lock times out, so a slow handler holds up
    // reception.
    CNetLock lock(m_QueueMutex);
    // The handled messages leave the queue when the outermost pass ends, also
    // when a handler throws.
    struct CPass {
        CNetwork& net;
        explicit CPass(CNetwork& n) : net(n) { ++net.m_iPassDepth; }
        ~CPass()
        {
            // A handler may call processMessages again. With 5 messages queued, the handler of the
            // second starts an inner pass at position 2, which handles the other three and leaves
            // the position at 5. Its end removes nothing, because the outer handler still refers
            // to its message; the outer loop then finds no more, and its end removes all 5.
            if (--net.m_iPassDepth > 0)
                return;
            for (size_t i = 0; i < net.m_uQueuePos; ++i) {
                net.m_uQueueBytes -= net.m_Queue.front().message.payload.size() + sizeof(CQueuedMessage);
                --net.m_uQueueCount;
                net.m_Queue.pop_front();
            }
            net.m_uQueuePos = 0;
        }
    } pass(*this);
    // The size is read anew each time, so messages that handlers append are handled in this same
    // pass.
    while (m_uQueuePos < m_Queue.size()) {
        // A deque keeps references valid while handlers append to it.
        const CQueuedMessage& item = m_Queue[m_uQueuePos++];
        // The position has already moved past the item, so a message whose handler throws is
        // removed at the end of the pass and not tried again. Those behind it stay for the next
        // call.
        handle(item);
    }
}

// --- handling ----------------------------------------------------------------

const CNetClient* CNetwork::findClient(int id) const
{
    // The pointer leads into the map: it is good until that entry is erased, and null stands for
    // an unknown id.
    const auto it = m_Clients.find(id);
    return it == m_Clients.end() ? nullptr : &it->second;
}

// A datagram counts only when it comes from the address of the participant
// whose id it carries. A client also takes any datagram from its server,
// which forwards with the sender id of its choice.
bool CNetwork::isAuthenticDatagram(const CQueuedMessage& item) const
{
    if (!m_bServer && sameAddress(item.source, m_ServerAddress))
        return true;
    // On the server a client is known only after handleUdpPort has entered its address, so its
    // earlier datagrams are refused. So is one that carries the receiver's own id, or on the
    // server id 0, whatever its source.
    const CNetClient* client = findClient(item.message.sender);
    return client && client->id != m_iClientId && (m_bServer ? client->id != 0 : true) &&
           sameAddress(client->address, item.source);
}

// Which transport messages a peer may send here: the join and the relay go
// to the server over TCP, welcome, lists and leaves come from it; only the
// informative ones may travel over UDP.
bool CNetwork::acceptsTransportMessage(const CQueuedMessage& item) const
{
    switch (item.message.type) {
    case NTWRK_MSG_CONNECTION:
    case NTWRK_MSG_ACK:
    case NTWRK_MSG_NACK:
    case NTWRK_MSG_TEXT:
        return true;
    case NTWRK_MSG_UDP_PORT:
    case NTWRK_MSG_RELAY:
        return m_bServer && !item.overUdp;
    case NTWRK_MSG_CLIENT_DISCONNECTION:
    case NTWRK_MSG_WELCOME:
    case NTWRK_MSG_CLIENT_LIST:
        return !m_bServer && !item.overUdp;
    // NTWRK_MSG_DISCONNECTION ends here: it hands a socket over for closing, so it counts only
    // when this side queued it itself. A peer that could send it would have its connection closed
    // under the reader thread.
    default:
        return false;
    }
}

void CNetwork::handle(const CQueuedMessage& item)
{
    const CNetMessage& message = item.message;
    // First of two gates. It comes before the type check because the sender id of a datagram means
    // nothing until its source address fits.
    if (item.overUdp && !isAuthenticDatagram(item)) {
        logToFile("CNetwork: datagram from %d.%d.%d.%d port %d with sender %d dropped\n", addressByte(item.source, 0),
                  addressByte(item.source, 1), addressByte(item.source, 2), addressByte(item.source, 3),
                  readPort(item.source), message.sender);
        return;
    }
    // Types up to 9 are the transport's own and need permission when a peer sent them. Messages
    // from deliverLocally are not from a peer and pass, and user types go straight to the switch.
    if (message.type <= NTWRK_MSG_LAST_TRANSPORT && item.fromPeer && !acceptsTransportMessage(item)) {
        logToConsole("CNetwork: transport message %u from sender %d dropped\n", message.type, message.sender);
        return;
    }
    switch (message.type) {
    case NTWRK_MSG_CONNECTION:
        logToConsole("NTWRK_MSG_CONNECTION\n");
        break;
    case NTWRK_MSG_DISCONNECTION:
        handleDisconnection(item);
        break;
    case NTWRK_MSG_CLIENT_DISCONNECTION:
        handleClientDisconnection(item);
        break;
    case NTWRK_MSG_ACK:
        logToConsole("NTWRK_MSG_ACK\n");
        break;
    case NTWRK_MSG_NACK:
        logToConsole("NTWRK_MSG_NACK\n");
        break;
    case NTWRK_MSG_TEXT:
        handleText(item);
        break;
    case NTWRK_MSG_WELCOME:
        handleWelcome(item);
        break;
    case NTWRK_MSG_UDP_PORT:
        handleUdpPort(item);
        break;
    case NTWRK_MSG_CLIENT_LIST:
        handleClientList(item);
        break;
    case NTWRK_MSG_RELAY:
        handleRelay(item);
        break;
    default:
        handleUserMessage(item);
        break;
    }
}

void CNetwork::handleDisconnection(const CQueuedMessage& item)
{
    logToConsole("(server) NTWRK_MSG_DISCONNECTION\n");
    // The message names a socket, not an id, so the map is searched. A connection that ended
    // before it announced its UDP port has no entry: nobody is told, but its socket is still
    // closed below.
    for (auto it = m_Clients.begin(); it != m_Clients.end(); ++it) {
        if (!item.socket || it->second.socket != item.socket)
            continue;
        const int id = it->first;
        CNetMessage leave = serverMessageFromData(NTWRK_MSG_CLIENT_DISCONNECTION, nullptr, 0);
        leave.dest = static_cast<uint32_t>(id);
        logToConsole("(server) Erasing client %d\n", id);
        // The id was copied before, since the erase makes the iterator invalid; for the same
        // reason the outer loop must end with the break. Erasing first also keeps the leave
        // message from going to the connection that is gone.
        m_Clients.erase(it);
        // The server's own entry has no connection, so sendMessage queues its copy here, and
        // handleClientDisconnection tells the server's user. A failed write does not change
        // m_Clients, so the loop can go on.
        for (const auto& entry : m_Clients)
            sendMessage(entry.second.socket, leave);
        break;
    }
    // The reader thread handed the connection over with this message.
    if (item.socket) {
        // The mark must go before the socket is freed: a later connection may get the same pointer
        // value, and sendTCPData would then refuse to write to it.
        m_BrokenSockets.erase(item.socket);
        SDLNet_TCP_Close(item.socket);
    }
}

void CNetwork::handleClientDisconnection(const CQueuedMessage& item)
{
    // The id of the participant that left travels in the dest field; the payload is empty.
    const uint32_t id = item.message.dest;
    logToConsole("NTWRK_MSG_CLIENT_DISCONNECTION\n");
    logToConsole("Erasing client %d\n", static_cast<int>(id));
    // The server erased the record itself before telling everybody; a
    // client reports only a participant it knew, so each leave is seen once.
    const bool known = m_Clients.erase(static_cast<int>(id)) > 0;
    // A client id fits one byte, so 256 and above name nobody. The server itself and the own id
    // are not reported to the user as leaves.
    if (id == 0 || id >= 256 || static_cast<int>(id) == m_iClientId || (!known && !m_bServer))
        return;
    if (m_pUser)
        m_pUser->onClientDisconnection(static_cast<int>(id));
}

// Each peer has a budget of texts: one that talks more is not heard (and a
// client of this server is ended), so that nobody fills the log.
bool CNetwork::spendTextBudget(int sender)
{
    const CPeerBudget::EVerdict verdict = m_TextBudget.spend(sender, rawTicksMs());
    // Only this verdict writes to the log and ends the client. Any other verdict except WITHIN
    // drops the text in silence, otherwise the log would still fill with one line per text.
    if (verdict == CPeerBudget::JUST_OVER) {
        logToConsole("CNetwork: sender %d is over its text budget, texts dropped\n", sender);
        if (m_bServer)
            disconnectClient(sender, "is over its text budget");
    }
    return verdict == CPeerBudget::WITHIN;
}

void CNetwork::handleText(const CQueuedMessage& item)
{
    const CNetMessage& message = item.message;
    // Texts of this side are not charged. A relayed text was charged in handleRelay, and its local
    // copy is not from a peer, so it is not charged twice.
    if (item.fromPeer && !spendTextBudget(message.sender))
        return;
    const char* text = reinterpret_cast<const char*>(message.payload.data());
    // The text need not end in a zero byte, so the search stops at the payload size: the 5 bytes
    // h, i, 0, x, x give length 2, and 5 letters without a zero give 5. An empty payload may have
    // a null data pointer, hence the empty string in its place.
    const int length = static_cast<int>(strnlen(text ? text : "", message.payload.size()));
    char from[32];
    if (message.sender == NTWRK_SERVER_ID)
        std::snprintf(from, sizeof(from), "From server: ");
    else
        std::snprintf(from, sizeof(from), "From %d: ", message.sender);
    logToConsole("%s%s%.*s\n", message.dest == NTWRK_DEST_SERVER ? "(server) " : "", from, length, text ? text : "");
}

void CNetwork::handleWelcome(const CQueuedMessage& item)
{
    logToConsole("NTWRK_MSG_WELCOME\n");
    uint8_t id = 0;
    // Only the first valid welcome counts, with an id from 1 to 253. The decoding stands first
    // because the range tests read the id it fills in.
    if (!decodeWelcome(item.message.payload.data(), item.message.payload.size(), id) || m_bWelcomed ||
        id < NTWRK_FIRST_CLIENT_ID || id > NTWRK_LAST_CLIENT_ID) {
        logToConsole("CNetwork: welcome of %d bytes refused\n", static_cast<int>(item.message.payload.size()));
        return;
    }
    m_bWelcomed = true;
    // Has to be set before the reply below, because makeMessage and send take the sender from it.
    m_iClientId = id;
    logToConsole("Client Id is %d\n", m_iClientId);
    std::vector<unsigned char> payload;
    encodeUdpPort(static_cast<uint16_t>(m_iClientUdpPort), id, payload);
    // This answer completes the join: the server enters the client and sends out the lists only
    // when handleUdpPort receives it.
    send(NTWRK_TCP, NTWRK_DEST_SERVER, NTWRK_MSG_UDP_PORT, payload.data(), static_cast<int>(payload.size()));
}

void CNetwork::handleUdpPort(const CQueuedMessage& item)
{
    logToConsole("NTWRK_MSG_UDP_PORT\n");
    uint16_t port = 0;
    uint8_t id = 0;
    if (!decodeUdpPort(item.message.payload.data(), item.message.payload.size(), port, id)) {
        logToConsole("CNetwork: UDP port message of %d bytes refused\n", static_cast<int>(item.message.payload.size()));
        return;
    }
    // Only the id welcomed on this connection, and only once: a second
    // announcement would make every other client enter it twice.
    bool joined = false;
    for (const auto& entry : m_Clients)
        joined = joined || (item.socket && entry.second.socket == item.socket);
    if (!item.socket || id != item.socketClientId || joined) {
        logToConsole("CNetwork: UDP port message for id %d from client %d refused\n", id, item.socketClientId);
        return;
    }
    CNetClient client;
    client.socket = item.socket;
    // The host is that of the TCP connection; only the port is taken from the message. A client
    // thus cannot have datagrams sent to a host of its choice.
    client.address.host = item.source.host;
    SDLNet_Write16(port, &client.address.port);
    client.id = id;
    // From here on the client is a participant: broadcasts reach it and datagrams from its address
    // are accepted.
    m_Clients[id] = client;
    const char* const added = "(Server) Adding client id=%d ip=%d.%d.%d.%d port=%d\n";
    logToConsole(added, id, addressByte(client.address, 0), addressByte(client.address, 1),
                 addressByte(client.address, 2), addressByte(client.address, 3), port);
    logToFile(added, id, addressByte(client.address, 0), addressByte(client.address, 1), addressByte(client.address, 2),
              addressByte(client.address, 3), port);
    // The user hears of the newcomer before the lists go out, so what this callback sends to it
    // with serverSend over TCP arrives ahead of its client list.
    if (m_pUser)
        m_pUser->onClientConnection(id);
    distributeClientList(id);
}

void CNetwork::distributeClientList(int newcomer)
{
    // Looked up again by id and not passed as a pointer, since the user's callback ran in between
    // and the entry may be gone.
    const CNetClient* joined = findClient(newcomer);
    if (!joined)
        return;
    CNetClientRecord record;
    record.host = joined->address.host;
    record.port = readPort(joined->address);
    record.id = static_cast<uint8_t>(newcomer);
    std::vector<unsigned char> single;
    encodeClientRecord(record, single);
    // Two kinds of list are sent. With 0, 1 and 2 present and 3 joining, 1 and 2 each get one
    // 12-byte record, that of 3, while 3 gets 36 bytes with the records of 0, 1 and 2. This way
    // nobody receives an id it already knows.
    CNetMessage toOthers = serverMessageFromData(NTWRK_MSG_CLIENT_LIST, single.data(), static_cast<int>(single.size()));
    std::vector<unsigned char> list;
    for (const auto& entry : m_Clients) {
        const CNetClient& other = entry.second;
        if (other.id == newcomer)
            continue;
        CNetClientRecord otherRecord;
        otherRecord.host = other.address.host;
        otherRecord.port = readPort(other.address);
        otherRecord.id = static_cast<uint8_t>(other.id);
        encodeClientRecord(otherRecord, list);
        // An entry without a socket goes into the newcomer's list but gets no message.
        if (other.socket) {
            toOthers.dest = static_cast<uint32_t>(other.id);
            sendMessage(other.socket, toOthers);
        }
    }
    CNetMessage toNewcomer = serverMessageFromData(NTWRK_MSG_CLIENT_LIST, list.data(), static_cast<int>(list.size()));
    toNewcomer.dest = static_cast<uint32_t>(newcomer);
    sendMessage(joined->socket, toNewcomer);
}

void CNetwork::handleClientList(const CQueuedMessage& item)
{
    std::vector<CNetClientRecord> records;
    if (!decodeClientList(item.message.payload.data(), item.message.payload.size(), records)) {
        logToConsole("CNetwork: client list of %d bytes refused\n", static_cast<int>(item.message.payload.size()));
        return;
    }
    logToConsole("%d clients received\n", static_cast<int>(records.size()));
    for (const CNetClientRecord& record : records) {
        // The own id needs no entry: send recognises it by m_iClientId.
        if (record.id == m_iClientId)
            continue;
        // The exception leaves processMessages. Records earlier in the same list stay entered, and
        // their users' callbacks have run.
        if (m_Clients.count(record.id))
            throw CException("CNetwork: duplicate client id (%d)", record.id);
        CNetClient client;
        client.id = record.id;
        // The server's record cannot tell its host, as startServer fills in only the port. The
        // client uses the address it connected to; its port is right for datagrams too, because
        // the server opens TCP and UDP on the same number.
        if (record.id == 0) {
            client.address = m_ServerAddress;
        } else {
            client.address.host = record.host;
            SDLNet_Write16(record.port, &client.address.port);
        }
        m_Clients[record.id] = client;
        const char* const added = "Adding client id=%d ip=%d.%d.%d.%d port=%d\n";
        const int port = readPort(client.address);
        logToConsole(added, client.id, addressByte(client.address, 0), addressByte(client.address, 1),
                     addressByte(client.address, 2), addressByte(client.address, 3), port);
        logToFile(added, client.id, addressByte(client.address, 0), addressByte(client.address, 1),
                  addressByte(client.address, 2), addressByte(client.address, 3), port);
        if (m_pUser)
            m_pUser->onClientConnection(client.id);
    }
    // Any valid list makes the client ready, an empty one included.
    m_bReady = true;
}

void CNetwork::handleRelay(const CQueuedMessage& item)
{
    CNetMessage inner;
    // The payload is a whole encoded message, header first, as send builds it: a 2-byte text
    // arrives here as 11 bytes.
    if (!decodeRelay(item.message.payload.data(), item.message.payload.size(), inner)) {
        logToConsole("CNetwork: relay of %d bytes refused\n", static_cast<int>(item.message.payload.size()));
        return;
    }
    // A relay carries what a user sends; a transport message inside one
    // would let a client speak as the server.
    if (inner.type <= NTWRK_MSG_LAST_TRANSPORT && inner.type != NTWRK_MSG_TEXT) {
        logToConsole("CNetwork: relayed transport message %u from %d dropped\n", inner.type, inner.sender);
        return;
    }
    // A destination that left meanwhile (or never was) drops this one
    // message; it must not end the server.
    const int dest = static_cast<int>(item.message.dest);
    // The outer header decides where the relay goes; serverSend writes that destination into the
    // inner message, whatever stood there.
    if (!isBroadcast(dest) && !(dest < 256 && findClient(dest))) {
        logToConsole("CNetwork: relay from %d to unknown destination %d dropped\n", inner.sender, dest);
        return;
    }
    // Charged to the inner sender here, before the text is passed on, so one that is over its
    // budget reaches no one.
    if (inner.type == NTWRK_MSG_TEXT && !spendTextBudget(inner.sender))
        return;
    // The user decides what a participant may say to the others.
    if (item.fromPeer && m_pUser && !m_pUser->mayRelay(inner))
        return;
    // The last argument keeps the original sender, so receivers see who spoke, and
    // NTWRK_DEST_OTHERS can leave that participant out.
    serverSend(NTWRK_TCP, dest, inner, true);
}

void CNetwork::handleUserMessage(const CQueuedMessage& item)
{
    const CNetMessage& message = item.message;
    if (!m_pUser) {
        logToConsole("CNetwork::processMessages: no user, discarding unknwon message.\n");
        return;
    }
    // The destination chooses the callback, not the type: the same user type goes to
    // onServerMessage when addressed to the server and to onMessage otherwise.
    if (message.dest == NTWRK_DEST_SERVER) {
        if (m_bServer)
            m_pUser->onServerMessage(message);
        else
            // Another participant's datagram must not end this one.
            logToConsole("CNetwork::processMessages - I'm not a server ! (message %u from %d dropped)\n", message.type,
                         message.sender);
        return;
    }
    m_pUser->onMessage(message);
}

// --- sending -----------------------------------------------------------------

CNetMessage CNetwork::makeMessage(uint32_t type, const void* data, int size) const
{
    // The bytes are copied, so the caller's buffer may go afterwards. Null data or a size of zero
    // or less gives an empty payload. The destination is left to the sending method.
    CNetMessage message;
    message.type = type;
    message.sender = static_cast<uint8_t>(m_iClientId);
    if (data && size > 0) {
        const unsigned char* bytes = static_cast<const unsigned char*>(data);
        message.payload.assign(bytes, bytes + size);
    }
    return message;
}

CNetMessage CNetwork::serverMessageFromData(uint32_t type, const void* data, int size) const
{
    // A client must not produce messages under the server's sender id, so this throws there
    // instead of returning something unusable.
    if (!m_bServer)
        throw CException("CNetwork::serverMessageFromData - I'm not server !");
    CNetMessage message = makeMessage(type, data, size);
    message.sender = NTWRK_SERVER_ID;
    return message;
}

int CNetwork::send(int transport, int dest, uint32_t type, const void* data, int size)
{
    CNetMessage message = makeMessage(type, data, size);
    return send(transport, dest, message);
}

// Returns 0 when the message was written or queued, and also when the transport is not active; -1
// means it was not sent, or not to everybody. A 0 therefore does not promise arrival.
int CNetwork::send(int transport, int dest, CNetMessage& message)
{
    if (!isActive())
        return 0;
    // Overwrites sender and destination in the caller's message, so a message that is passed on
    // loses its original sender. serverSend with keepSender is the way to keep it.
    message.sender = static_cast<uint8_t>(m_iClientId);
    message.dest = static_cast<uint32_t>(dest);
    // Guards the shared send buffer and packet until the last datagram has left. sendMessage locks
    // the same mutex again from inside, so it must allow that.
    CNetLock lock(m_BufferMutex);
    if (transport == NTWRK_TCP) {
        if (dest == m_iClientId) {
            deliverLocally(message);
            return 0;
        }
        if (dest == NTWRK_DEST_SERVER) {
            if (m_bServer) {
                deliverLocally(message);
                return 0;
            }
            return sendMessage(m_TCPSocket, message);
        }
        // A participant may leave between a message and its answer: the
        // answer is dropped, nothing ends.
        if (!isBroadcast(dest) && !findClient(dest)) {
            logToConsole("CNetwork::send - destination %d has gone, message %u dropped\n", dest, message.type);
            return -1;
        }
        // A client has a TCP connection to the server only, so a message for others travels inside
        // a relay. A 20-byte payload makes a 29-byte inner message, a 38-byte relay and 42 bytes
        // on the wire with the length prefix.
        CNetMessage relay;
        relay.type = NTWRK_MSG_RELAY;
        relay.dest = static_cast<uint32_t>(dest);
        relay.sender = message.sender;
        encodeMessage(message, relay.payload);
        // The server queues the relay for itself, so handleRelay does the distribution in a
        // processMessages pass. The 0 is returned before anything has been written.
        if (m_bServer) {
            deliverLocally(relay);
            return 0;
        }
        return sendMessage(m_TCPSocket, relay);
    }
    m_SendBuffer.clear();
    encodeMessage(message, m_SendBuffer);
    // The limit includes the 9-byte header: a payload of 1015 bytes goes out, one of 1016 does
    // not. Testing before the local delivery gives the own queue the same limit as the wire.
    if (m_SendBuffer.size() > NTWRK_UDP_LIMIT)
        return -1;
    if (dest == m_iClientId || (dest == NTWRK_DEST_SERVER && m_bServer)) {
        deliverLocally(message);
        return 0;
    }
    if (dest == NTWRK_DEST_SERVER)
        return sendUdpEncoded(m_ServerAddress);
    if (isBroadcast(dest)) {
        int result = 0;
        // Over UDP the sender reaches each participant directly, without the server. One failed
        // send does not stop the others; it only turns the result into -1.
        for (const auto& entry : m_Clients)
            if (entry.first != m_iClientId && sendUdpEncoded(entry.second.address) != 0)
                result = -1;
        if (dest == NTWRK_DEST_ALL)
            deliverLocally(message);
        return result;
    }
    const CNetClient* client = findClient(dest);
    if (!client) {
        logToConsole("CNetwork::send - destination %d has gone, message %u dropped\n", dest, message.type);
        return -1;
    }
    return sendUdpEncoded(client->address);
}

int CNetwork::serverSend(int transport, int dest, CNetMessage& message, bool keepSender)
{
    if (!isActive())
        return 0;
    if (!m_bServer)
        throw CException("CNetwork::serverSend - I am not server !");
    // The server speaking for itself is no participant that could be left out, so "others" becomes
    // all, and the server's own queue gets a copy.
    if (!keepSender) {
        message.sender = NTWRK_SERVER_ID;
        if (dest == NTWRK_DEST_OTHERS)
            dest = NTWRK_DEST_ALL;
    }
    if (dest == NTWRK_DEST_SERVER)
        throw CException("CNetwork::serverSend - server talking to himself ?!?");
    message.dest = static_cast<uint32_t>(dest);
    CNetLock lock(m_BufferMutex);
    // Encoded once for all receivers: sendTo sends this buffer again for each of them, so nothing
    // may overwrite it before the loop ends. TCP needs no such step, since sendMessage builds its
    // own frame.
    if (transport != NTWRK_TCP) {
        m_SendBuffer.clear();
        encodeMessage(message, m_SendBuffer);
        if (m_SendBuffer.size() > NTWRK_UDP_LIMIT)
            return -1;
    }
    if (isBroadcast(dest)) {
        int result = 0;
        for (const auto& entry : m_Clients) {
            // With 0 to 3 taking part, a relay from 3 to the others reaches 0, 1 and 2, and for 0
            // that means the server's own queue.
            if (dest == NTWRK_DEST_OTHERS && entry.first == message.sender)
                continue;
            if (sendTo(transport, entry.second, message) != 0)
                result = -1;
        }
        return result;
    }
    const CNetClient* client = findClient(dest);
    if (!client) {
        logToConsole("CNetwork::serverSend - destination %d has gone, message %u dropped\n", dest, message.type);
        return -1;
    }
    return sendTo(transport, *client, message);
}

// On the server: the own entry is the own queue. A UDP send expects the
// datagram already encoded in the send buffer.
int CNetwork::sendTo(int transport, const CNetClient& client, const CNetMessage& message)
{
    if (client.id == 0) {
        deliverLocally(message);
        return 0;
    }
    if (transport == NTWRK_TCP)
        return sendMessage(client.socket, message);
    return sendUdpEncoded(client.address);
}

int CNetwork::sendMessage(TCPsocket socket, const CNetMessage& message)
{
    CNetLock lock(m_BufferMutex);
    // A null socket stands for this side itself, which lets callers walk m_Clients without
    // treating the server's entry apart.
    if (!socket) {
        deliverLocally(message);
        return 0;
    }
    std::vector<unsigned char> frame;
    encodeMessageFrame(message, frame);
    return sendTCPData(socket, frame.data(), static_cast<int>(frame.size()));
}

// A failed write is reported, not thrown. On the server it ends that client
// (a part of a frame may have left, so the stream is lost): a peer that went
// away or stopped reading must cost the others nothing more.
int CNetwork::sendTCPData(TCPsocket socket, const void* data, int size)
{
    // A socket marked as broken stays in m_Clients until its end is handled. Until then sends to
    // it fail here at once, without another write that could block or fail again.
    if (m_BrokenSockets.count(socket))
        return -1;
    if (!writeTCP(socket, data, size)) {
        // On a client nothing more happens than the -1: its one connection is m_TCPSocket, and the
        // caller has to act on the result.
        if (m_bServer && socket != m_TCPSocket)
            dropBrokenConnection(socket);
        return -1;
    }
    return 0;
}

// Any thread: the reader threads write the welcome and the refusal with it.
bool CNetwork::writeTCP(TCPsocket socket, const void* data, int size)
{
    // SDLNet_TCP_Send returns less than the size only on an error, so a short count is a failure
    // and not a reason to send the rest. Bytes of a partial write are not counted.
    if (SDLNet_TCP_Send(socket, data, size) < size) {
        logToConsole("SDLNet_TCP_Send: %s\n", SDLNet_GetError());
        return false;
    }
    m_uBytesSent += static_cast<uint64_t>(size);
    return true;
}

// Closes nothing itself. The socket is marked, so sends to it fail, and is put on the kick list;
// the map entry stays until handleDisconnection removes it. That makes it harmless to call while
// m_Clients is being walked. The second argument completes the log sentence, as in "client 3 is
// over its text budget, ending its connection".
void CNetwork::disconnectClient(int id, const char* why)
{
    const CNetClient* client = findClient(id);
    // The server's own entry, an unknown id and a socket already marked are passed over, so a
    // connection is not put on the kick list twice.
    if (!m_bServer || id == 0 || !client || !client->socket || m_BrokenSockets.count(client->socket))
        return;
    logToConsole("CNetwork: client %d %s, ending its connection\n", id, why);
    logToFile("CNetwork: client %d %s, ending its connection\n", id, why);
    m_BrokenSockets.insert(client->socket);
    // m_Kicked has its own mutex, held just for the push; the set of broken sockets is used
    // without it.
    const std::lock_guard<std::mutex> lock(m_KickMutex);
    m_Kicked.push_back(client->socket);
}

// The same two steps as in disconnectClient, but from the socket alone, because sendTCPData does
// not know the id. m_Clients is left as it is, so a broadcast loop that hits the failure can
// continue.
void CNetwork::dropBrokenConnection(TCPsocket socket)
{
    logToConsole("CNetwork: writing to a client failed, ending its connection\n");
    m_BrokenSockets.insert(socket);
    const std::lock_guard<std::mutex> lock(m_KickMutex);
    m_Kicked.push_back(socket);
}

int CNetwork::sendUDPData(const IPaddress& address, const void* data, int size)
{
    // The upper bound is the room in the packet, which the copy below relies on. Without a packet
    // or socket, as after a shutdown, the send fails instead of touching a null pointer.
    if (size < 0 || size > NTWRK_UDP_LIMIT || !m_pSendPacket || !m_UDPSocket)
        return -1;
    std::memcpy(m_pSendPacket->data, data, static_cast<size_t>(size));
    m_pSendPacket->len = size;
    m_pSendPacket->address = address;
    // Channel -1 sends to the address in the packet. The result is the number of destinations
    // reached, so 0 is the failure.
    if (SDLNet_UDP_Send(m_UDPSocket, -1, m_pSendPacket) == 0) {
        logToConsole("SDLNet_UDP_Send: %s\n", SDLNet_GetError());
        return -1;
    }
    m_uBytesSent += static_cast<uint64_t>(size);
    return 0;
}

// The caller must have encoded the message into m_SendBuffer and must still hold m_BufferMutex;
// otherwise another message's bytes could go out.
int CNetwork::sendUdpEncoded(const IPaddress& address)
{
    return sendUDPData(address, m_SendBuffer.data(), static_cast<int>(m_SendBuffer.size()));
}
