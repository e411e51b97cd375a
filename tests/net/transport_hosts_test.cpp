// The routing table between three test hosts. tests/net/test_transport_hosts.py
// builds the hosts and runs this case with their namespaces and addresses; in
// the plain test run it is disabled.
//
// Each participant's sockets and reader threads are made by a thread that
// first enters its host's network namespace; the main thread then drives all
// three through those sockets, so every byte really crosses the test network.

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <sstream>
#include <thread>

#include "math/exception.h"
#include "net/net_address.h"
#include "tests/net/net_routes.h"
#include "tests/support/temp_dir.h"

namespace {

struct CTestHost {
    std::string ns;
    std::string address;
};

// VORBIX_TEST_HOSTS="ns=address,ns=address,ns=address" (server first).
std::vector<CTestHost> testHosts()
{
    std::vector<CTestHost> hosts;
    const char* text = std::getenv("VORBIX_TEST_HOSTS");
    std::stringstream list(text ? text : "");
    std::string item;
    while (std::getline(list, item, ',')) {
        const size_t eq = item.find('=');
        if (eq != std::string::npos)
            hosts.push_back({item.substr(0, eq), item.substr(eq + 1)});
    }
    return hosts;
}

::testing::AssertionResult inNamespace(const std::string& ns, const std::function<void()>& start)
{
    std::string error;
    std::thread starter([&] {
        const int fd = open(("/run/netns/" + ns).c_str(), O_RDONLY);
        if (fd < 0 || setns(fd, CLONE_NEWNET) != 0) {
            error = "cannot enter network namespace " + ns + " (root needed)";
        } else {
            try {
                start();
            } catch (const CException& e) {
                error = e.getMessage();
            }
        }
        if (fd >= 0)
            close(fd);
    });
    starter.join();
    if (!error.empty())
        return ::testing::AssertionFailure() << error;
    return ::testing::AssertionSuccess();
}

TEST(CTransportHosts, DISABLED_EveryRoutingRuleAndALeaveAcrossTestHosts)
{
    const std::vector<CTestHost> hosts = testHosts();
    ASSERT_EQ(3u, hosts.size()) << "run by tests/net/test_transport_hosts.py, which sets VORBIX_TEST_HOSTS";
    CTempDir dir;
    CNetwork server, first, second;
    CTestUser serverUser(server), firstUser(first), secondUser(second);
    const std::vector<CNetwork*> all = {&server, &first, &second};
    ASSERT_TRUE(inNamespace(hosts[0].ns, [&] { server.startServer(); }));
    ASSERT_TRUE(inNamespace(hosts[1].ns, [&] { first.startClient(hosts[0].address.c_str()); }));
    ASSERT_TRUE(pumpUntil(all, [&] { return first.isReady(); }));
    ASSERT_TRUE(inNamespace(hosts[2].ns, [&] { second.startClient(hosts[0].address.c_str()); }));
    ASSERT_TRUE(pumpUntil(all, [&] { return second.isReady() && first.clients().count(2) == 1; }));

    // Each knows the others at their own hosts' addresses, all on the
    // default client port.
    auto hostOf = [](const CNetClient& client) {
        return std::to_string(addressByte(client.address, 0)) + "." + std::to_string(addressByte(client.address, 1)) +
               "." + std::to_string(addressByte(client.address, 2)) + "." +
               std::to_string(addressByte(client.address, 3));
    };
    EXPECT_EQ(hosts[2].address, hostOf(first.clients().at(2)));
    EXPECT_EQ(hosts[1].address, hostOf(second.clients().at(1)));
    EXPECT_EQ(hosts[0].address, hostOf(second.clients().at(0)));
    EXPECT_EQ(hosts[1].address, hostOf(server.clients().at(1)));
    EXPECT_EQ(NTWRK_CLIENT_UDP_PORT, readPort(first.clients().at(2).address));

    expectEveryRoute(all, {&serverUser, &firstUser, &secondUser});

    // A client that leaves is seen leaving once by the others.
    first.shutdown();
    ASSERT_TRUE(pumpUntil(all, [&] {
        return serverUser.count(CNetEvent::DISCONNECTION, 1) > 0 && secondUser.count(CNetEvent::DISCONNECTION, 1) > 0;
    }));
    pumpFor(all, 200);
    EXPECT_EQ(1, serverUser.count(CNetEvent::DISCONNECTION, 1));
    EXPECT_EQ(1, secondUser.count(CNetEvent::DISCONNECTION, 1));
}

}  // namespace
