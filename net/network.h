#ifndef VORBIX_NET_NETWORK_H
#define VORBIX_NET_NETWORK_H

// The TCP/UDP transport: one server and any number of clients. Two reader
// threads per started transport only read sockets and append to the queue;
// everything the user sees (the client table, ids, the ready state, every
// callback) changes on the main thread inside processMessages(). Which
// thread owns what is spelled out at the top of network_threads.cpp.

#include <SDL/SDL_net.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "net/net_message.h"
#include "net/net_mutex.h"
#include "net/net_wire.h"
#include "net/peer_budget.h"

class INetworkUser;
struct SDL_Thread;

// A participant known here. On the server every client entry has its TCP
// socket; the server's own entry (id 0) and every entry on a client have none.
struct CNetClient {
    TCPsocket socket = nullptr;
    IPaddress address = {0, 0};  // host and UDP port, network byte order
    int id = 0;
};

class CNetwork {
public:
    // The process-wide transport, created on first use.
    static CNetwork* get();

    // Further instances serve tests and tools that play several
    // participants in one process; each has its own sockets and threads.
    CNetwork();
    ~CNetwork();
    CNetwork(const CNetwork&) = delete;
    CNetwork& operator=(const CNetwork&) = delete;

    enum {
        // Received messages waiting beyond these limits are not read (TCP:
        // the peer waits) or dropped (UDP), so no peer can grow the queue
        // without bound while the main thread is busy.
        NTWRK_QUEUE_MESSAGE_LIMIT = 1 << 16,
        NTWRK_QUEUE_BYTE_LIMIT = 64 << 20,
    };

    void setClientUdpPort(int port) { m_iClientUdpPort = port; }
    int clientUdpPort() const { return m_iClientUdpPort; }
    // "-tcp": the user replicates over TCP; the transport itself is unchanged.
    void setTcpOnly(bool tcpOnly) { m_bTcpOnly = tcpOnly; }
    bool isTcpOnly() const { return m_bTcpOnly; }

    void startServer();
    void startClient(const char* hostname);
    // Ends the reader threads (stop flag, then join) and closes the sockets.
    // The destructor calls it; calling it twice is harmless.
    void shutdown();

    // Main thread: handles every queued message.
    void processMessages();
    // Main thread: sleeps until a message is queued or `timeoutMs` has
    // passed, whichever comes first; true when messages are waiting. Lets a
    // program without a frame to draw wait instead of spinning.
    bool waitForMessages(int timeoutMs);

    CNetMessage makeMessage(uint32_t type, const void* data, int size) const;
    CNetMessage serverMessageFromData(uint32_t type, const void* data, int size) const;

    // 0 when sent (or nothing to do while inactive), -1 when it could not
    // leave (a UDP message above 1024 bytes, a failed socket write).
    int send(int transport, int dest, uint32_t type, const void* data, int size);
    int send(int transport, int dest, CNetMessage& message);
    int serverSend(int transport, int dest, CNetMessage& message, bool keepSender);
    // One TCP frame to `socket`; a null socket means the own queue.
    int sendMessage(TCPsocket socket, const CNetMessage& message);

    bool isActive() const { return m_bInitialized && (m_bServer || m_bClient); }
    bool isServer() const { return m_bServer; }
    bool isReady() const { return m_bReady; }
    bool isServerLost() const { return m_bServerLost; }
    // Why the server was lost when it said so ("server full"); empty
    // otherwise. Read once isServerLost() is true.
    const std::string& serverLossReason() const { return m_sServerLossReason; }
    // Server: ends that client's connection as if it had closed it (its
    // leave reaches everybody); `why` goes to the log. Unknown ids are
    // ignored.
    void disconnectClient(int id, const char* why);
    int clientId() const { return m_iClientId; }
    const std::map<int, CNetClient>& clients() const { return m_Clients; }
    // Messages waiting for processMessages().
    size_t queuedMessages() const { return m_uQueueCount; }
    // Bytes of frames and datagrams written and read, framing included.
    uint64_t bytesSent() const { return m_uBytesSent; }
    uint64_t bytesReceived() const { return m_uBytesReceived; }

    void setUser(INetworkUser* user) { m_pUser = user; }
    INetworkUser* user() const { return m_pUser; }

    void logToConsole(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void logToFile(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Read on the main thread only.
    std::map<int, CNetClient> m_Clients;
    int m_iClientId = 0;

private:
    // A received message waiting for the main thread, with where it came
    // from. `socket` is the server-side connection it arrived on.
    struct CQueuedMessage {
        CNetMessage message;
        IPaddress source = {0, 0};
        TCPsocket socket = nullptr;
        int socketClientId = -1;  // the id welcomed on `socket`
        bool fromPeer = false;    // read from a socket, not a local delivery
        bool overUdp = false;
    };
    // A server connection, owned by the server TCP thread while it runs.
    struct CConnection {
        TCPsocket socket = nullptr;
        IPaddress peer = {0, 0};
        int id = -1;  // the welcomed id; -1 while the version tag is awaited
        unsigned acceptedAt = 0;
        unsigned welcomedAt = 0;
        bool joined = false;  // its UDP port message has been read
        CNetFrameReader reader;
        bool welcomed() const { return id >= 0; }
    };

    static int serverTcpThread(void* self);
    static int clientTcpThread(void* self);
    static int udpThread(void* self);
    void runServerTcp();
    bool waitForData(SDLNet_GenericSocket socket);
    void runClientTcp();
    void runUdp();
    void acceptConnection(std::vector<CConnection>& connections);
    bool serveConnection(CConnection& connection);
    void endConnection(CConnection& connection);
    int freeClientId(const std::vector<CConnection>& connections);
    void loseServer(const char* why);
    void endKickedConnections();
    void dropBrokenConnection(TCPsocket socket);
    void startThreads(bool server);

    enum {
        // The reader threads wake at least this often to see the stop flag.
        NTWRK_THREAD_WAIT_MS = 50,
        // A new connection that sends no version tag in this time is closed.
        NTWRK_TAG_TIMEOUT_MS = 3000,
        // Connections still owing their tag; more are closed at once.
        NTWRK_MAX_PENDING = 16,
        NTWRK_TCP_READ_CHUNK = 64 << 10,
        // A write to a client that has not moved for this long ends that
        // client: one peer that stops reading must not hold the server.
        NTWRK_SEND_TIMEOUT_MS = 2000,
        // A welcomed connection that has not joined (sent its UDP port) in
        // this time is closed: idle connections cannot hold every id.
        NTWRK_JOIN_TIMEOUT_MS = 5000,
        // A peer that answers nothing (not even the system's keepalive
        // probes) for this long has gone: its connection ends. A client
        // probes an idle link sooner than its server does, so that while
        // both live only the client's probes (and their answers) travel.
        NTWRK_SILENCE_LIMIT_MS = 6000,
        NTWRK_CLIENT_PROBE_IDLE_MS = 3000,
        NTWRK_SERVER_PROBE_IDLE_MS = 4000,
        // Texts one peer may have logged here per window; more are dropped
        // and, on the server, end that peer.
        NTWRK_TEXT_BUDGET = 32,
        NTWRK_TEXT_WINDOW_MS = 10000,
    };

    // Appends under the queue mutex; false when the lock failed or, if
    // mayDrop, the queue is full.
    bool enqueue(CQueuedMessage&& item, bool mayDrop);
    void deliverLocally(const CNetMessage& message);
    bool queueIsFull() const;

    void handle(const CQueuedMessage& item);
    bool acceptsTransportMessage(const CQueuedMessage& item) const;
    bool isAuthenticDatagram(const CQueuedMessage& item) const;
    void handleDisconnection(const CQueuedMessage& item);
    void handleClientDisconnection(const CQueuedMessage& item);
    void handleText(const CQueuedMessage& item);
    bool spendTextBudget(int sender);
    void handleWelcome(const CQueuedMessage& item);
    void handleUdpPort(const CQueuedMessage& item);
    void handleClientList(const CQueuedMessage& item);
    void handleRelay(const CQueuedMessage& item);
    void handleUserMessage(const CQueuedMessage& item);
    void distributeClientList(int newcomer);

    int sendTo(int transport, const CNetClient& client, const CNetMessage& message);
    // Main thread: a failed write on the server ends that client.
    int sendTCPData(TCPsocket socket, const void* data, int size);
    bool writeTCP(TCPsocket socket, const void* data, int size);
    int sendUDPData(const IPaddress& address, const void* data, int size);
    int sendUdpEncoded(const IPaddress& address);
    const CNetClient* findClient(int id) const;

    INetworkUser* m_pUser = nullptr;
    bool m_bServer = false;
    std::atomic<bool> m_bClient{false};
    bool m_bInitialized = false;
    bool m_bSdlNetStarted = false;
    std::atomic<bool> m_bStopThreads{false};
    std::atomic<bool> m_bReady{false};
    std::atomic<bool> m_bServerLost{false};
    bool m_bTcpOnly = false;
    bool m_bWelcomed = false;
    int m_iClientUdpPort = 6334;
    int m_iNextClientId = 1;

    IPaddress m_ServerAddress = {0, 0};
    TCPsocket m_TCPSocket = nullptr;
    UDPsocket m_UDPSocket = nullptr;
    SDL_Thread* m_TCPThread = nullptr;
    SDL_Thread* m_UDPThread = nullptr;

    // Wakes waitForMessages() when a message is queued.
    std::mutex m_ArrivalMutex;
    std::condition_variable m_Arrival;
    void signalArrival();
    CNetMutex m_QueueMutex;
    CNetMutex m_BufferMutex;
    std::deque<CQueuedMessage> m_Queue;
    std::atomic<size_t> m_uQueueBytes{0};
    std::atomic<size_t> m_uQueueCount{0};
    std::atomic<uint64_t> m_uBytesSent{0};
    std::atomic<uint64_t> m_uBytesReceived{0};
    // Position and depth of the processMessages() pass on the main thread,
    // so a handler that pumps the network again continues the same pass.
    size_t m_uQueuePos = 0;
    int m_iPassDepth = 0;

    std::vector<unsigned char> m_SendBuffer;
    UDPpacket* m_pSendPacket = nullptr;
    UDPpacket* m_pReceivePacket = nullptr;
    std::vector<unsigned char> m_TCPReceiveBuffer;
    // Server connections, owned by the server TCP thread while it runs.
    std::vector<CConnection> m_Connections;
    // Client connections a write failed on: the main thread writes no more
    // to them and asks the TCP thread (under the kick mutex) to end them.
    std::set<TCPsocket> m_BrokenSockets;
    std::mutex m_KickMutex;
    std::vector<TCPsocket> m_Kicked;
    std::string m_sLogFile;
    // Written by the client TCP thread before it marks the server lost.
    std::string m_sServerLossReason;
    CPeerBudget m_TextBudget{NTWRK_TEXT_BUDGET, NTWRK_TEXT_WINDOW_MS};
};

#endif
