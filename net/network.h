#ifndef VORBIX_NET_NETWORK_H
#define VORBIX_NET_NETWORK_H

#include <cstdint>
#include <vector>

class INetworkUser;

enum {
    NTWRK_DEST_SERVER = 256,
    NTWRK_DEST_OTHERS = 257,
    NTWRK_DEST_ALL = 258,
    NTWRK_SERVER_ID = 254,
    NTWRK_UDP = 1,
    NTWRK_TCP = 2,
};

// One application or transport message as the main thread sees it.
struct CNetMessage {
    uint32_t type = 0;
    uint32_t dest = 0;
    uint8_t sender = 0;
    std::vector<unsigned char> payload;
};

// The TCP/UDP transport. Without "-server" or "-client" it stays inactive:
// every send and processMessages() then does nothing.
class CNetwork {
public:
    static CNetwork* get();

    bool isActive() const { return m_bServer || m_bClient; }
    bool isServer() const { return m_bServer; }
    bool isReady() const { return m_bReady; }
    int clientId() const { return m_iClientId; }

    void setUser(INetworkUser* user) { m_pUser = user; }
    INetworkUser* user() const { return m_pUser; }

    void setClientUdpPort(int port) { m_iClientUdpPort = port; }
    void startServer();
    void startClient(const char* hostname);
    void processMessages();
    // Sends over the given transport; nothing while inactive.
    int send(int transport, int dest, uint32_t type, const void* data, int size);
    // The server's own send; the sender becomes the server unless kept.
    int serverSend(int transport, int dest, CNetMessage& message, bool keepSender);

private:
    CNetwork() = default;

    INetworkUser* m_pUser = nullptr;
    bool m_bServer = false;
    bool m_bClient = false;
    bool m_bReady = false;
    int m_iClientId = 0;
    int m_iClientUdpPort = 6334;
};

#endif
