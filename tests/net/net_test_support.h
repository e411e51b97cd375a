#ifndef VORBIX_TESTS_NET_NET_TEST_SUPPORT_H
#define VORBIX_TESTS_NET_NET_TEST_SUPPORT_H

// Shared by the transport tests: a network namespace of the test's own (the
// fixed ports 6333/6334 never collide with another test), a user that
// records what the transport tells it, and a pump that drives several
// transports of one process until a condition holds.

#include <gtest/gtest.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "net/network.h"
#include "net/network_game.h"

// Every test process gets a fresh network namespace with only loopback, up.
// Needs root (CI runs as root); without it the test fails and says why.
inline ::testing::AssertionResult enterOwnNetworkNamespace()
{
    if (unshare(CLONE_NEWNET) != 0)
        return ::testing::AssertionFailure()
               << "this test listens on the game's fixed ports inside a network namespace of its own and must "
                  "run as root (unshare(CLONE_NEWNET): "
               << std::strerror(errno) << ")";
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    ifreq request;
    std::memset(&request, 0, sizeof(request));
    std::strcpy(request.ifr_name, "lo");
    bool up = fd >= 0 && ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags |= IFF_UP | IFF_RUNNING;
    up = up && ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    if (fd >= 0)
        close(fd);
    if (!up)
        return ::testing::AssertionFailure() << "cannot bring loopback up: " << std::strerror(errno);
    return ::testing::AssertionSuccess();
}

// What a user saw, in order.
struct CNetEvent {
    enum EKind { SERVER_MESSAGE, MESSAGE, CONNECTION, DISCONNECTION } kind;
    int id = -1;  // connection events
    CNetMessage message;
};

class CTestUser : public INetworkUser {
public:
    explicit CTestUser(CNetwork& network)
    {
        // The base registers with the process-wide transport; this user
        // belongs to its own.
        if (m_pNetwork->user() == this)
            m_pNetwork->setUser(nullptr);
        m_pNetwork = &network;
        network.setUser(this);
    }

    void onServerMessage(const CNetMessage& message) override { events.push_back({CNetEvent::SERVER_MESSAGE, -1, message}); }
    void onMessage(const CNetMessage& message) override { events.push_back({CNetEvent::MESSAGE, -1, message}); }
    void onNetworkReady() override {}
    void onClientConnection(int id) override { events.push_back({CNetEvent::CONNECTION, id, {}}); }
    void onClientDisconnection(int id) override { events.push_back({CNetEvent::DISCONNECTION, id, {}}); }

    // Messages of one type, in arrival order.
    std::vector<CNetEvent> messagesOfType(uint32_t type) const
    {
        std::vector<CNetEvent> found;
        for (const CNetEvent& e : events)
            if ((e.kind == CNetEvent::MESSAGE || e.kind == CNetEvent::SERVER_MESSAGE) && e.message.type == type)
                found.push_back(e);
        return found;
    }
    int count(CNetEvent::EKind kind, int id) const
    {
        int n = 0;
        for (const CNetEvent& e : events)
            n += e.kind == kind && e.id == id ? 1 : 0;
        return n;
    }

    std::vector<CNetEvent> events;
};

// Pumps every transport until `done` holds or the time is up; true if done.
inline bool pumpUntil(const std::vector<CNetwork*>& networks, const std::function<bool()>& done, int timeoutMs = 5000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        for (CNetwork* network : networks)
            network->processMessages();
        if (done())
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Pumps for a fixed time: lets anything that should not arrive show up.
inline void pumpFor(const std::vector<CNetwork*>& networks, int ms)
{
    pumpUntil(networks, [] { return false; }, ms);
}

#endif
