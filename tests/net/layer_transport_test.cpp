// The replication layer over the real transport: a server and two clients,
// each a transport of its own with its own layer, in one process inside the
// test's own network namespace.

#include <memory>

#include "math/exception.h"
#include "platform/ticks.h"

#include "tests/net/layer_support.h"
#include "tests/net/net_test_support.h"
#include "tests/support/temp_dir.h"

namespace {

using Log = std::vector<std::string>;

class LayerOverTransport : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(enterOwnNetworkNamespace());
        server.startServer();
        serverLayer.onNetworkReady();
        ASSERT_TRUE(serverLayer.m_bSynced);
        ASSERT_TRUE(serverLayer.m_bIdsReady);
    }

    // Client `index` joins: the transport's join, then the layer's requests
    // (the start-up wait would make them), until ids and the sync are in.
    void join(int index)
    {
        clients[index].setClientUdpPort(6334 + index);
        clients[index].startClient("127.0.0.1");
        ASSERT_TRUE(pumpUntil(all(), [&] { return clients[index].isReady(); }));
        layers[index].onNetworkReady();
        ASSERT_TRUE(pumpUntil(all(), [&] { return layers[index].m_bIdsReady && layers[index].m_bSynced; }))
            << "client " << index << " never synced";
    }

    CTestMaster& addMaster(CTestLayer& layer, int type, int value)
    {
        masters.emplace_back(new CTestMaster(type));
        masters.back()->m_iValue = value;
        layer.registerGhostMaster(masters.back().get());
        return *masters.back();
    }

    std::vector<CNetwork*> all() { return {&server, &clients[0], &clients[1]}; }

    CTempDir dir;
    CNetwork server;
    CNetwork clients[2];
    CTestLayer serverLayer{&server};
    CTestLayer layers[2] = {CTestLayer(&clients[0]), CTestLayer(&clients[1])};
    // Destroyed first: a master's end is announced while everything still runs.
    std::vector<std::unique_ptr<CTestMaster>> masters;
};

TEST_F(LayerOverTransport, RangesOfTwoClientsAndTheLateJoinersSyncFromEveryOwner)
{
    addMaster(serverLayer, 1, 10);
    addMaster(serverLayer, 2, 11);
    join(0);
    EXPECT_EQ(layers[0].m_iNextMasterId, 2) << "the first range starts at the server's next id";
    EXPECT_EQ(layers[0].m_iMasterIdLimit, 1000002);
    EXPECT_EQ(layers[0].m_Log, (Log{"build 0 type 1 owner 0", "build 1 type 2 owner 0"}));

    addMaster(layers[0], 1, 20);
    addMaster(layers[0], 2, 21);
    ASSERT_TRUE(pumpUntil(all(), [&] { return serverLayer.m_Ghosts.size() == 2; }));
    EXPECT_EQ(serverLayer.ghost(3)->m_iGhostOwner, 1);

    join(1);
    EXPECT_EQ(layers[1].m_iNextMasterId, 1000003) << "one id after the end of the first range";
    EXPECT_EQ(layers[1].m_Log, (Log{"build 0 type 1 owner 0", "build 1 type 2 owner 0", "build 2 type 1 owner 1",
                                    "build 3 type 2 owner 1"}))
        << "the server's masters, then the ghosts it holds, each for its real owner";
    EXPECT_EQ(layers[1].ghost(3)->m_iValue, 21) << "built from the creation bytes the server kept";
    ASSERT_TRUE(pumpUntil(all(), [&] {
        return !layers[0].m_Log.empty() && layers[0].m_Log.back() == "synced 2" && !serverLayer.m_Log.empty() &&
               serverLayer.m_Log.back() == "synced 2";
    })) << "everybody hears that the newcomer is synced";

    // The newcomer's own master reaches both others, owned by it.
    addMaster(layers[1], 2, 30);
    ASSERT_TRUE(pumpUntil(all(), [&] { return layers[0].ghost(1000003) && serverLayer.ghost(1000003); }));
    EXPECT_EQ(layers[0].ghost(1000003)->m_iGhostOwner, 2);
}

TEST_F(LayerOverTransport, OneUpdatePerStepAndEveryReplicaGoesWithItsMasterOrOwner)
{
    CTestMaster& hero = addMaster(serverLayer, 1, 10);
    join(0);
    addMaster(layers[0], 1, 20);
    addMaster(layers[0], 2, 21);
    join(1);

    // Raised three times in one step: one update.
    hero.m_iValue = 77;
    hero.m_bSendNow = true;
    hero.m_bSendNow = true;
    hero.m_bSendNow = true;
    serverLayer.sendGhostUpdates();
    serverLayer.sendGhostUpdates();
    ASSERT_TRUE(pumpUntil(all(), [&] { return layers[0].ghost(0)->m_iValue == 77 && layers[1].ghost(0)->m_iValue == 77; }));
    pumpFor(all(), 300);
    EXPECT_EQ(layers[0].ghost(0)->m_iUpdates, 1);
    EXPECT_EQ(layers[1].ghost(0)->m_iUpdates, 1);
    EXPECT_TRUE(layers[1].ghost(0)->hasFirstUpdate());

    // A master destroyed on its owner: its replicas go everywhere.
    masters.erase(masters.begin());
    ASSERT_TRUE(pumpUntil(all(), [&] { return !layers[0].ghost(0) && !layers[1].ghost(0); }));
    EXPECT_EQ(layers[1].m_Log.back(), "deleted 0");

    // A client that leaves: its replicas are killed on every other participant.
    clients[0].shutdown();
    ASSERT_TRUE(pumpUntil(all(), [&] { return serverLayer.m_Ghosts.empty() && layers[1].m_Ghosts.empty(); }))
        << "client 1's hero and monster stay somewhere";
    EXPECT_NE(std::find(serverLayer.m_Log.begin(), serverLayer.m_Log.end(), "kill 1"), serverLayer.m_Log.end());
    EXPECT_NE(std::find(layers[1].m_Log.begin(), layers[1].m_Log.end(), "kill 2"), layers[1].m_Log.end());
}

}  // namespace

namespace {

// The start-up waits give up after 30 s (on the manual clock: every pause
// moves it on by 3 s).
class LayerStartUpWaits : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(enterOwnNetworkNamespace());
        ticks::setManual(1000);
        server.startServer();
        client.startClient("127.0.0.1");
    }
    void TearDown() override { ticks::setAutomatic(); }

    std::string waitMessage()
    {
        try {
            clientLayer.waitForNetworkReady();
        } catch (const CException& e) {
            return e.getMessage();
        }
        return "returned";
    }

    CTempDir dir;
    CNetwork server;
    CNetwork client;
    CTestLayer serverLayer{&server};
    CTestLayer clientLayer{&client};
};

TEST_F(LayerStartUpWaits, AServerThatNeverListsTheClientsEndsTheFirstWait)
{
    // The server's main loop never runs: no client list ever comes.
    const int start = ticks::now();
    EXPECT_EQ(waitMessage(), "INetworkUser::waitForNetworkReady - no answer from network");
    EXPECT_GE(ticks::now() - start, 30000);
    EXPECT_LT(ticks::now() - start, 36000);
}

TEST_F(LayerStartUpWaits, AServerThatGrantsNoIdsEndsTheSecondWait)
{
    ASSERT_TRUE(pumpUntil({&server, &client}, [&] { return client.isReady(); }));
    // Ready, but the server never answers the request for ids.
    EXPECT_EQ(waitMessage(), "INetworkGame::waitForNetworkReady - no answer from network");
    EXPECT_FALSE(clientLayer.m_bIdsReady);
}

}  // namespace
