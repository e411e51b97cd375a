// A program with no frame to draw waits for the network instead of spinning:
// the wait ends as soon as a message is queued, and at its time-out when none is.

#include <chrono>
#include <thread>

#include "tests/net/net_test_support.h"
#include "tests/support/temp_dir.h"

TEST(CTransportWait, AWaitingServerWakesWhenAMessageArrivesAndOtherwiseTimesOut)
{
    ASSERT_TRUE(enterOwnNetworkNamespace());
    CTempDir dir;
    CNetwork server;
    CNetwork client;
    CTestUser serverUser{server};
    CTestUser clientUser{client};
    server.startServer();
    client.startClient("127.0.0.1");
    const std::vector<CNetwork*> both = {&server, &client};
    ASSERT_TRUE(pumpUntil(both, [&] { return client.isReady(); }));
    pumpFor(both, 200);

    EXPECT_FALSE(server.waitForMessages(50)) << "nothing was sent, yet the wait saw a message";

    // Sent while the server waits; the wait is far longer than any delivery.
    std::thread sender([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        client.send(NTWRK_TCP, NTWRK_DEST_SERVER, 4001, "a", 1);
    });
    const auto start = std::chrono::steady_clock::now();
    const bool woken = server.waitForMessages(30000);
    const auto waited = std::chrono::steady_clock::now() - start;
    sender.join();
    EXPECT_TRUE(woken);
    EXPECT_LT(waited, std::chrono::seconds(15)) << "the wait ran to its time-out instead of waking at the message";
    server.processMessages();
    EXPECT_EQ(1u, serverUser.messagesOfType(4001).size());
}
