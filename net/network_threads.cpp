// The transport's reader threads.
//
// Who owns what:
//   - The main thread owns the client table, the ids, the user and every
//     callback, and does all sending but the welcome and the refusal (under
//     the buffer mutex, which no reader thread takes). It starts and joins
//     the threads, and after the join owns every socket.
//   - The TCP thread (server) owns the listening socket and the list of
//     connections: it accepts, reads each connection's frames, welcomes a
//     connection that sent the version tag, refuses or times out the others
//     and closes them. A welcomed connection that ends is handed to the main
//     thread with an NTWRK_MSG_DISCONNECTION in the queue; from then on the
//     main thread closes it, so no socket the client table still names is
//     ever freed behind the main thread's back.
//   - The TCP thread (client) reads the server connection; when it ends it
//     only marks the server lost: the socket stays open until shutdown(),
//     because the main thread may be writing to it at that moment.
//   - The UDP thread only reads the UDP socket (the main thread sends on it).
//   - The threads share nothing with the main thread but the queue (under
//     the queue mutex), the list of connections the main thread could not
//     write to (under the kick mutex) and a few atomic flags and counters;
//     they never call the user.

#include "net/network.h"

#include <SDL/SDL.h>

#include <cstring>

#include "net/net_address.h"
#include "net/net_wire.h"
#include "platform/tcp_liveness.h"
#include "platform/tcp_send_limit.h"
#include "platform/ticks_raw.h"

int CNetwork::serverTcpThread(void* self)
{
    static_cast<CNetwork*>(self)->runServerTcp();
    return 0;
}

int CNetwork::clientTcpThread(void* self)
{
    static_cast<CNetwork*>(self)->runClientTcp();
    return 0;
}

int CNetwork::udpThread(void* self)
{
    static_cast<CNetwork*>(self)->runUdp();
    return 0;
}

// --- server TCP ----------------------------------------------------------------

void CNetwork::runServerTcp()
{
    logToFile("CNetwork_TCP_server_thread started.\n");
    m_TCPReceiveBuffer.resize(NTWRK_TCP_READ_CHUNK);
    while (!m_bStopThreads) {
        SDLNet_SocketSet set = SDLNet_AllocSocketSet(static_cast<int>(m_Connections.size()) + 1);
        if (!set) {
            logToConsole("SDLNet_AllocSocketSet: %s\n", SDLNet_GetError());
            SDL_Delay(NTWRK_THREAD_WAIT_MS);
            continue;
        }
        if (SDLNet_TCP_AddSocket(set, m_TCPSocket) < 0)
            logToConsole("SDLNet_TCP_AddSocket: %s\n", SDLNet_GetError());
        for (const CConnection& connection : m_Connections)
            if (SDLNet_TCP_AddSocket(set, connection.socket) < 0)
                logToConsole("SDLNet_TCP_AddSocket: %s\n", SDLNet_GetError());
        const int ready = SDLNet_CheckSockets(set, NTWRK_THREAD_WAIT_MS);
        if (ready < 0) {
            logToConsole("SDLNet_CheckSockets: %s\n", SDLNet_GetError());
            SDLNet_FreeSocketSet(set);
            SDL_Delay(10);
            continue;
        }
        endKickedConnections();
        int served = 0;
        bool heldBack = false;
        if (ready > 0) {
            for (size_t i = 0; i < m_Connections.size();) {
                CConnection& connection = m_Connections[i];
                if (!SDLNet_SocketReady(connection.socket)) {
                    ++i;
                    continue;
                }
                ++served;
                // A full queue leaves the bytes in the socket: the peer's
                // sends wait instead of this process's memory growing.
                if (queueIsFull()) {
                    heldBack = true;
                    ++i;
                    continue;
                }
                if (serveConnection(connection)) {
                    ++i;
                    continue;
                }
                endConnection(connection);
                m_Connections.erase(m_Connections.begin() + static_cast<long>(i));
            }
            if (SDLNet_SocketReady(m_TCPSocket)) {
                ++served;
                acceptConnection(m_Connections);
            }
            if (ready > served)
                logToConsole("WARNING: numready > 0 (%d)", ready - served);
        }
        SDLNet_FreeSocketSet(set);
        // A connection that owes its tag too long is closed, so a silent peer
        // holds nothing but its own slot.
        // Likewise a welcomed one that never joins holds no client id.
        const unsigned now = rawTicksMs();
        for (size_t i = 0; i < m_Connections.size();) {
            CConnection& connection = m_Connections[i];
            const bool tagLate = !connection.welcomed() && now - connection.acceptedAt >= NTWRK_TAG_TIMEOUT_MS;
            const bool joinLate =
                connection.welcomed() && !connection.joined && now - connection.welcomedAt >= NTWRK_JOIN_TIMEOUT_MS;
            if (!tagLate && !joinLate) {
                ++i;
                continue;
            }
            logToConsole("CNetwork_TCP_thread: %s from %d.%d.%d.%d within %d ms, closing\n",
                         tagLate ? "no version tag" : "no join", addressByte(connection.peer, 0),
                         addressByte(connection.peer, 1), addressByte(connection.peer, 2),
                         addressByte(connection.peer, 3), tagLate ? NTWRK_TAG_TIMEOUT_MS : NTWRK_JOIN_TIMEOUT_MS);
            endConnection(connection);
            m_Connections.erase(m_Connections.begin() + static_cast<long>(i));
        }
        if (heldBack)
            SDL_Delay(5);
    }
}

void CNetwork::acceptConnection(std::vector<CConnection>& connections)
{
    TCPsocket socket = SDLNet_TCP_Accept(m_TCPSocket);
    if (!socket)
        return;
    CConnection connection;
    connection.socket = socket;
    connection.acceptedAt = rawTicksMs();
    if (const IPaddress* peer = SDLNet_TCP_GetPeerAddress(socket)) {
        connection.peer = *peer;
        logToConsole("CNetwork_TCP_thread: Connection from %d.%d.%d.%d port %hu\n", addressByte(*peer, 0),
                     addressByte(*peer, 1), addressByte(*peer, 2), addressByte(*peer, 3),
                     readPort(*peer));
        if (!limitTcpSendTime(peer->host, peer->port, m_ServerAddress.port, NTWRK_SEND_TIMEOUT_MS))
            logToFile("CNetwork_TCP_thread: no send time limit on this connection\n");
        if (!limitTcpSilence(peer->host, peer->port, m_ServerAddress.port, NTWRK_SERVER_PROBE_IDLE_MS,
                             NTWRK_SILENCE_LIMIT_MS))
            logToFile("CNetwork_TCP_thread: no silence limit on this connection\n");
    } else {
        logToConsole("WARNING: SDLNet_TCP_GetPeerAddress: %s\n", SDLNet_GetError());
    }
    // Bounded: every id in use, or too many connections still owing their
    // tag, closes the newcomer at once (the socket set has a fixed size).
    int pending = 0;
    for (const CConnection& other : connections)
        pending += other.welcomed() ? 0 : 1;
    if (pending >= NTWRK_MAX_PENDING ||
        static_cast<int>(connections.size()) >= NTWRK_MAX_PENDING + NTWRK_LAST_CLIENT_ID) {
        logToConsole("CNetwork_TCP_thread: too many connections, closing the new one\n");
        SDLNet_TCP_Close(socket);
        return;
    }
    connections.push_back(std::move(connection));
}

int CNetwork::freeClientId(const std::vector<CConnection>& connections)
{
    for (int step = 0; step < NTWRK_LAST_CLIENT_ID; ++step) {
        const int id = (m_iNextClientId - 1 + step) % NTWRK_LAST_CLIENT_ID + 1;
        bool used = false;
        for (const CConnection& connection : connections)
            used = used || connection.id == id;
        if (!used)
            return id;
    }
    return -1;
}

// Reads what the connection has (one read never waits for more), and queues
// every complete frame. False when the connection is to end.
bool CNetwork::serveConnection(CConnection& connection)
{
    const int received = SDLNet_TCP_Recv(connection.socket, m_TCPReceiveBuffer.data(),
                                         static_cast<int>(m_TCPReceiveBuffer.size()));
    if (received <= 0) {
        if (received < 0) {
            const char* error = SDLNet_GetError();
            logToConsole("getTCPData: %s\n", error && *error ? error : "disconnected");
        }
        return false;
    }
    m_uBytesReceived += static_cast<uint64_t>(received);
    std::vector<std::vector<unsigned char>> frames;
    const bool sound = connection.reader.feed(m_TCPReceiveBuffer.data(), static_cast<size_t>(received), frames);
    for (const std::vector<unsigned char>& frame : frames) {
        if (!connection.welcomed()) {
            if (!isVersionTag(frame.data(), frame.size())) {
                logToConsole("Refusing client, bad version ID !\n");
                std::vector<unsigned char> refusal;
                encodeFrame(NTWRK_REFUSAL_TEXT, sizeof(NTWRK_REFUSAL_TEXT), refusal);
                encodeFrame(NTWRK_VERSION_TAG, sizeof(NTWRK_VERSION_TAG), refusal);
                writeTCP(connection.socket, refusal.data(), static_cast<int>(refusal.size()));
                return false;
            }
            const int id = freeClientId(m_Connections);
            if (id < 0) {
                // The joiner is told why, instead of only seeing its server go.
                logToConsole("CNetwork_TCP_thread: no client id left, closing the connection\n");
                CNetMessage full;
                full.type = NTWRK_MSG_TEXT;
                full.sender = NTWRK_SERVER_ID;
                full.payload.assign(NTWRK_FULL_TEXT, NTWRK_FULL_TEXT + sizeof(NTWRK_FULL_TEXT));
                std::vector<unsigned char> bytes;
                encodeMessageFrame(full, bytes);
                writeTCP(connection.socket, bytes.data(), static_cast<int>(bytes.size()));
                return false;
            }
            connection.id = id;
            connection.welcomedAt = rawTicksMs();
            m_iNextClientId = id % NTWRK_LAST_CLIENT_ID + 1;
            logToConsole("Sending welcome to new client (id %d)\n", id);
            // No other thread writes to a connection before its welcome, so
            // this write needs neither the send buffer nor its mutex.
            CNetMessage welcome;
            welcome.type = NTWRK_MSG_WELCOME;
            welcome.dest = static_cast<uint32_t>(id);
            welcome.sender = NTWRK_SERVER_ID;
            encodeWelcome(static_cast<uint8_t>(id), welcome.payload);
            std::vector<unsigned char> bytes;
            encodeMessageFrame(welcome, bytes);
            if (!writeTCP(connection.socket, bytes.data(), static_cast<int>(bytes.size())))
                return false;
            continue;
        }
        CQueuedMessage item;
        if (!decodeMessage(frame.data(), frame.size(), item.message)) {
            logToConsole("CNetwork_TCP_thread: frame of %d bytes from client %d dropped\n",
                         static_cast<int>(frame.size()), connection.id);
            continue;
        }
        stampSender(item.message, static_cast<uint8_t>(connection.id));
        if (item.message.type == NTWRK_MSG_UDP_PORT)
            connection.joined = true;
        item.source = connection.peer;
        item.socket = connection.socket;
        item.socketClientId = connection.id;
        item.fromPeer = true;
        enqueue(std::move(item), false);
    }
    if (!sound) {
        logToConsole("CNetwork_TCP_thread: bad frame length from %d.%d.%d.%d, closing the connection\n",
                     addressByte(connection.peer, 0), addressByte(connection.peer, 1), addressByte(connection.peer, 2),
                     addressByte(connection.peer, 3));
        return false;
    }
    return true;
}

// The connections the main thread could not write to end like closed ones.
void CNetwork::endKickedConnections()
{
    std::vector<TCPsocket> kicked;
    {
        const std::lock_guard<std::mutex> lock(m_KickMutex);
        kicked.swap(m_Kicked);
    }
    for (TCPsocket socket : kicked) {
        for (size_t i = 0; i < m_Connections.size(); ++i) {
            if (m_Connections[i].socket != socket)
                continue;
            endConnection(m_Connections[i]);
            m_Connections.erase(m_Connections.begin() + static_cast<long>(i));
            break;
        }
    }
}

// A welcomed connection goes to the main thread, which tells everybody and
// closes it; one that never got in is closed here.
void CNetwork::endConnection(CConnection& connection)
{
    if (!connection.welcomed()) {
        SDLNet_TCP_Close(connection.socket);
        return;
    }
    CQueuedMessage item;
    item.message.type = NTWRK_MSG_DISCONNECTION;
    item.message.dest = static_cast<uint32_t>(connection.id);
    item.message.sender = NTWRK_SERVER_ID;
    item.source = connection.peer;
    item.socket = connection.socket;
    item.socketClientId = connection.id;
    while (!enqueue(std::move(item), false) && !m_bStopThreads)
        SDL_Delay(1);
}

// --- client TCP ----------------------------------------------------------------

void CNetwork::loseServer(const char* why)
{
    logToConsole("CNetwork_TCP_client_thread: Disconnected from server !%s\n", why);
    m_bReady = false;
    m_bServerLost = true;
    m_bClient = false;
}

bool CNetwork::waitForData(SDLNet_GenericSocket socket)
{
    // One wait of a single-socket reader: at most the threads' wait time, so
    // that the stop flag is seen soon.
    SDLNet_SocketSet set = SDLNet_AllocSocketSet(1);
    if (!set) {
        logToConsole("SDLNet_AllocSocketSet: %s\n", SDLNet_GetError());
        SDL_Delay(NTWRK_THREAD_WAIT_MS);
        return false;
    }
    SDLNet_AddSocket(set, socket);
    const int ready = SDLNet_CheckSockets(set, NTWRK_THREAD_WAIT_MS);
    SDLNet_FreeSocketSet(set);
    if (ready < 0) {
        logToConsole("SDLNet_CheckSockets: %s\n", SDLNet_GetError());
        SDL_Delay(10);
        return false;
    }
    return ready > 0 && SDLNet_SocketReady(socket);
}

void CNetwork::runClientTcp()
{
    logToFile("CNetwork_TCP_client_thread started.\n");
    m_TCPReceiveBuffer.resize(NTWRK_TCP_READ_CHUNK);
    CNetFrameReader reader;
    while (!m_bStopThreads) {
        if (!waitForData(reinterpret_cast<SDLNet_GenericSocket>(m_TCPSocket)))
            continue;
        if (queueIsFull()) {
            SDL_Delay(5);
            continue;
        }
        const int received =
            SDLNet_TCP_Recv(m_TCPSocket, m_TCPReceiveBuffer.data(), static_cast<int>(m_TCPReceiveBuffer.size()));
        if (received <= 0) {
            if (received < 0) {
                const char* error = SDLNet_GetError();
                logToConsole("getTCPData: %s\n", error && *error ? error : "disconnected");
            }
            loseServer("");
            return;
        }
        m_uBytesReceived += static_cast<uint64_t>(received);
        std::vector<std::vector<unsigned char>> frames;
        const bool sound = reader.feed(m_TCPReceiveBuffer.data(), static_cast<size_t>(received), frames);
        for (const std::vector<unsigned char>& frame : frames) {
            CQueuedMessage item;
            if (!decodeMessage(frame.data(), frame.size(), item.message)) {
                logToConsole("CNetwork_TCP_client_thread: frame of %d bytes dropped\n", static_cast<int>(frame.size()));
                continue;
            }
            if (item.message.type == NTWRK_MSG_TEXT && item.message.payload.size() == sizeof(NTWRK_FULL_TEXT) &&
                std::memcmp(item.message.payload.data(), NTWRK_FULL_TEXT, sizeof(NTWRK_FULL_TEXT)) == 0)
                m_sServerLossReason = NTWRK_FULL_TEXT;
            item.source = m_ServerAddress;
            item.fromPeer = true;
            enqueue(std::move(item), false);
        }
        if (!sound) {
            loseServer(" (bad frame length)");
            return;
        }
    }
}

// --- UDP -----------------------------------------------------------------------

void CNetwork::runUdp()
{
    logToFile("CNetwork_UDP_thread started.\n");
    unsigned dropped = 0;
    while (!m_bStopThreads) {
        const bool ready = waitForData(reinterpret_cast<SDLNet_GenericSocket>(m_UDPSocket));
        // A bounded batch per wake, so the stop flag is seen under a flood.
        for (int batch = 0; ready && batch < 256; ++batch) {
            const int got = SDLNet_UDP_Recv(m_UDPSocket, m_pReceivePacket);
            if (got == 0)
                break;
            if (got < 0) {
                logToConsole("getUDPData: %s\n", SDLNet_GetError());
                SDL_Delay(10);
                break;
            }
            const int length = m_pReceivePacket->len;
            m_uBytesReceived += static_cast<uint64_t>(length);
            CQueuedMessage item;
            if (length > NTWRK_UDP_LIMIT ||
                !decodeMessage(m_pReceivePacket->data, static_cast<size_t>(length), item.message)) {
                ++dropped;
                continue;
            }
            item.source = m_pReceivePacket->address;
            item.fromPeer = true;
            item.overUdp = true;
            item.message.overUdp = true;
            if (!enqueue(std::move(item), true))
                ++dropped;
        }
        // One line per burst of drops, not one per datagram.
        if (dropped > 0 && ready) {
            logToFile("CNetwork_UDP_thread: %u datagrams dropped (size or full queue)\n", dropped);
            dropped = 0;
        }
    }
}
