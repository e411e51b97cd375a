// The transport over real loopback sockets: a server and clients as separate
// transports of one process, inside the test's own network namespace.

#include <fstream>
#include <set>

#include "math/exception.h"
#include "net/net_wire.h"
#include "tests/net/net_routes.h"
#include "tests/net/net_test_support.h"
#include "tests/support/temp_dir.h"

namespace {

// Runs a server and two clients as separate transports in one process and checks joining, routing,
// size limits, leaving and logging over loopback. Each test advances the participants by pumping
// them, then reads what the CTestUser attached to each transport recorded. When client 0 joins
// before client 1 they get ids 1 and 2, with the server as 0, which is why the expectations use
// those numbers. Checks that something did not arrive, or arrived once, first pump a little longer
// so that a stray copy has time to show up.
class CTransportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(enterOwnNetworkNamespace());
        server.startServer();
        ASSERT_TRUE(server.isServer());
    }

    // Starts client `index` on UDP port 6334 + index and completes its join.
    void join(int index)
    {
        // Both clients live on the same loopback address, so each needs its own UDP port, set
        // before startClient(): index 1 gives 6335.
        clients[index].setClientUdpPort(NTWRK_CLIENT_UDP_PORT + index);
        clients[index].startClient("127.0.0.1");
        ASSERT_TRUE(clients[index].isActive());
        ASSERT_TRUE(pumpUntil(all(), [&] { return clients[index].isReady(); })) << "client " << index << " never ready";
    }

    // Joining strictly in this order is what fixes the ids: clients[0] becomes 1 and clients[1]
    // becomes 2. join(1) waits only until the newcomer itself is ready, so the wait for client 0
    // is separate; without it a test could send from client 0 to id 2 before that id is known
    // there.
    void joinBoth()
    {
        join(0);
        join(1);
        // Client 0 learns about client 1 too.
        ASSERT_TRUE(pumpUntil(all(), [&] { return clients[0].clients().count(2) == 1; }));
    }

    std::vector<CNetwork*> all() { return {&server, &clients[0], &clients[1]}; }
    // Takes a participant id, not an array index: 0 is the server and 2 is clientUsers[1].
    CTestUser& userOf(int participant) { return participant == 0 ? serverUser : clientUsers[participant - 1]; }
    CNetwork& networkOf(int participant) { return participant == 0 ? server : clients[participant - 1]; }

    CTempDir dir;
    CNetwork server;
    CNetwork clients[2];
    // The users are built from the transports, so they must be declared after them; they are then
    // also destroyed before them.
    CTestUser serverUser{server};
    CTestUser clientUsers[2] = {CTestUser(clients[0]), CTestUser(clients[1])};
};

TEST_F(CTransportTest, JoinSequenceRunsInOrderAndReadinessFollowsTheClientList)
{
    // The join is driven by hand here instead of through join(), pumping one side at a time, so
    // that each intermediate state can be observed before the other side moves on.
    CNetwork& client = clients[0];
    client.setClientUdpPort(NTWRK_CLIENT_UDP_PORT);
    client.startClient("127.0.0.1");
    ASSERT_TRUE(client.isActive());
    EXPECT_FALSE(client.isReady());

    // The welcome alone: the client knows its id but not yet the others.
    ASSERT_TRUE(pumpUntil({&client}, [&] { return client.clientId() == 1; }));
    EXPECT_FALSE(client.isReady());
    EXPECT_TRUE(client.clients().empty());

    // The server records the client when its UDP port arrives, then sends it
    // the list, which makes it ready.
    ASSERT_TRUE(pumpUntil({&server}, [&] { return server.clients().count(1) == 1; }));
    EXPECT_EQ(1, serverUser.count(CNetEvent::CONNECTION, 1));
    // The port is held in network byte order; SDLNet_Read16 turns it into a host value that can be
    // compared with the constant.
    EXPECT_EQ(NTWRK_CLIENT_UDP_PORT, SDLNet_Read16(const_cast<Uint16*>(&server.clients().at(1).address.port)));
    EXPECT_FALSE(client.isReady());
    ASSERT_TRUE(pumpUntil({&client}, [&] { return client.isReady(); }));
    // The list holds the other participants only: one entry, the server under id 0, and none for
    // the client itself.
    ASSERT_EQ(1u, client.clients().size());
    EXPECT_EQ(1, clientUsers[0].count(CNetEvent::CONNECTION, 0));
    EXPECT_EQ(NTWRK_TCP_PORT, SDLNet_Read16(const_cast<Uint16*>(&client.clients().at(0).address.port)));

    // A second client: the first hears of it, the newcomer hears of both.
    join(1);
    ASSERT_TRUE(pumpUntil(all(), [&] { return clientUsers[0].count(CNetEvent::CONNECTION, 2) == 1; }));
    EXPECT_EQ(2, clients[1].clientId());
    EXPECT_EQ(1, serverUser.count(CNetEvent::CONNECTION, 2));
    // Collects the ids in order of arrival, so this checks the sequence as well as the set: the
    // server first, then the earlier client.
    std::vector<int> seen;
    for (const CNetEvent& e : clientUsers[1].events)
        if (e.kind == CNetEvent::CONNECTION)
            seen.push_back(e.id);
    EXPECT_EQ((std::vector<int>{0, 1}), seen);
}

TEST_F(CTransportTest, EveryRoutingRuleReachesExactlyItsReceivers)
{
    joinBoth();
    expectEveryRoute({&server, &clients[0], &clients[1]}, {&serverUser, &clientUsers[0], &clientUsers[1]});
}

TEST_F(CTransportTest, ServerSendSpeaksAsTheServerUnlessItKeepsTheSender)
{
    joinBoth();
    CNetMessage message = server.serverMessageFromData(2001, "x", 1);
    ASSERT_EQ(0, server.serverSend(NTWRK_TCP, NTWRK_DEST_OTHERS, message, false));
    // Without keepSender OTHERS means everybody, the server's own user too.
    ASSERT_TRUE(pumpUntil(all(), [&] {
        return !serverUser.messagesOfType(2001).empty() && !clientUsers[0].messagesOfType(2001).empty() &&
               !clientUsers[1].messagesOfType(2001).empty();
    }));
    // The message came from serverMessageFromData() and was sent without keeping the sender, so
    // the receiver sees the server's id.
    EXPECT_EQ(NTWRK_SERVER_ID, clientUsers[1].messagesOfType(2001)[0].message.sender);

    CNetMessage forwarded = server.makeMessage(2002, "y", 1);
    // The server poses as forwarding for client 1. With keepSender set, OTHERS is worked out from
    // this id, so client 0 (id 1) is left out and client 1 (id 2) receives it.
    forwarded.sender = 1;
    ASSERT_EQ(0, server.serverSend(NTWRK_UDP, NTWRK_DEST_OTHERS, forwarded, true));
    ASSERT_TRUE(pumpUntil(all(), [&] { return !clientUsers[1].messagesOfType(2002).empty(); }));
    // Client 1 having its copy does not prove that client 0 got none; the extra time lets a
    // wrongly routed datagram arrive before the check.
    pumpFor(all(), 100);
    EXPECT_TRUE(clientUsers[0].messagesOfType(2002).empty()) << "the kept sender must not get its own message";
    EXPECT_EQ(1, clientUsers[1].messagesOfType(2002)[0].message.sender);

    // Misuse throws, while an absent receiver only returns -1. Addressing the server through
    // serverSend() counts as misuse, as does calling the server-only functions on a client below.
    EXPECT_THROW(server.serverSend(NTWRK_TCP, NTWRK_DEST_SERVER, message, false), CException);
    // A destination that is not (or no longer) there drops the message.
    EXPECT_EQ(-1, server.serverSend(NTWRK_TCP, 77, message, false));
    EXPECT_THROW(clients[0].serverSend(NTWRK_TCP, 2, message, false), CException);
    EXPECT_THROW(clients[0].serverMessageFromData(1, nullptr, 0), CException);
    EXPECT_EQ(-1, clients[0].send(NTWRK_UDP, 77, 2003, "z", 1));
}

TEST_F(CTransportTest, UdpMessagesAboveTheDatagramLimitAreNotSent)
{
    joinBoth();
    // The limit covers header and payload together, so this payload fills a datagram exactly and
    // the next one exceeds it by a single byte.
    const std::vector<unsigned char> fits(NTWRK_UDP_LIMIT - NTWRK_HEADER_SIZE, 'a');
    const std::vector<unsigned char> tooLong(NTWRK_UDP_LIMIT - NTWRK_HEADER_SIZE + 1, 'b');
    // The oversized payload is tried on three paths: a client to all, a client to one receiver,
    // and the server to all. All use type 3001, so a single search at the end shows whether any of
    // them leaked out.
    EXPECT_EQ(-1, clients[0].send(NTWRK_UDP, NTWRK_DEST_ALL, 3001, tooLong.data(), int(tooLong.size())));
    EXPECT_EQ(-1, clients[0].send(NTWRK_UDP, 2, 3001, tooLong.data(), int(tooLong.size())));
    CNetMessage big = server.makeMessage(3001, tooLong.data(), int(tooLong.size()));
    EXPECT_EQ(-1, server.serverSend(NTWRK_UDP, NTWRK_DEST_ALL, big, false));
    EXPECT_EQ(0, clients[0].send(NTWRK_UDP, 2, 3002, fits.data(), int(fits.size())));
    ASSERT_TRUE(pumpUntil(all(), [&] { return !clientUsers[1].messagesOfType(3002).empty(); }));
    EXPECT_EQ(fits, clientUsers[1].messagesOfType(3002)[0].message.payload);
    pumpFor(all(), 100);
    for (int participant = 0; participant < 3; ++participant)
        EXPECT_TRUE(userOf(participant).messagesOfType(3001).empty()) << "participant " << participant;
    // The same size goes over TCP.
    EXPECT_EQ(0, clients[0].send(NTWRK_TCP, 2, 3003, tooLong.data(), int(tooLong.size())));
    ASSERT_TRUE(pumpUntil(all(), [&] { return !clientUsers[1].messagesOfType(3003).empty(); }));
}

TEST_F(CTransportTest, AClientThatLeavesIsSeenLeavingOnceByEveryOtherParticipant)
{
    joinBoth();
    clients[0].shutdown();
    // Waits for at least one event, not exactly one, and then keeps pumping: a duplicate notice
    // arriving late would make the exact counts below fail.
    ASSERT_TRUE(pumpUntil(all(), [&] {
        return serverUser.count(CNetEvent::DISCONNECTION, 1) > 0 && clientUsers[1].count(CNetEvent::DISCONNECTION, 1) > 0;
    }));
    pumpFor(all(), 200);
    EXPECT_EQ(1, serverUser.count(CNetEvent::DISCONNECTION, 1));
    EXPECT_EQ(1, clientUsers[1].count(CNetEvent::DISCONNECTION, 1));
    EXPECT_EQ(0u, server.clients().count(1));
    EXPECT_EQ(0u, clients[1].clients().count(1));
    // The rest goes on.
    ASSERT_EQ(0, clients[1].send(NTWRK_TCP, NTWRK_DEST_ALL, 4001, "a", 1));
    ASSERT_TRUE(pumpUntil(all(), [&] { return !serverUser.messagesOfType(4001).empty(); }));
    // An answer to the participant that left is dropped, never thrown.
    EXPECT_EQ(-1, clients[1].send(NTWRK_TCP, 1, 4002, "b", 1));
}

TEST_F(CTransportTest, AClientThatLosesTheServerBecomesInactive)
{
    join(0);
    EXPECT_FALSE(clients[0].isServerLost());
    server.shutdown();
    // Only the client is pumped: it has to notice the lost connection by itself, with no help from
    // the server that was shut down.
    ASSERT_TRUE(pumpUntil({&clients[0]}, [&] { return !clients[0].isActive(); }));
    EXPECT_TRUE(clients[0].isServerLost());
    EXPECT_FALSE(clients[0].isReady());
    // Inactive: sends do nothing.
    EXPECT_EQ(0, clients[0].send(NTWRK_TCP, NTWRK_DEST_SERVER, 5001, "a", 1));
}

TEST_F(CTransportTest, AHandlerThatPumpsAgainContinuesThePass)
{
    // The wait loops of the game call processMessages() from inside a
    // handler; every message must still be handled exactly once.
    struct CPumpingUser : CTestUser {
        using CTestUser::CTestUser;
        void onServerMessage(const CNetMessage& message) override
        {
            // Records the message before pumping again, so 6001 is already in the events when the
            // nested pass handles the messages behind it.
            CTestUser::onServerMessage(message);
            if (message.type == 6001)
                m_pNetwork->processMessages();
        }
    } pumping(server);
    // The server sends to itself and does not pump in between, so all three messages are waiting
    // when the first handler runs. No client is started in this test.
    for (uint32_t type = 6001; type <= 6003; ++type)
        server.send(NTWRK_TCP, NTWRK_DEST_SERVER, type, "p", 1);
    server.processMessages();
    EXPECT_EQ(1u, pumping.messagesOfType(6001).size());
    EXPECT_EQ(1u, pumping.messagesOfType(6002).size());
    EXPECT_EQ(1u, pumping.messagesOfType(6003).size());
    server.processMessages();
    // A second pass must find nothing left. Three events in total also rules out a repeat that the
    // counts by type, taken before this pass, could not show.
    EXPECT_EQ(3u, pumping.events.size());
}

TEST(CTransportStart, TheProcessWideTransportStaysInactiveUntilStarted)
{
    CTempDir dir;
    // Repeated calls return the same object, and using it before it is started is harmless: send()
    // returns 0 rather than an error and processMessages() has nothing to do.
    CNetwork* network = CNetwork::get();
    EXPECT_EQ(network, CNetwork::get());
    EXPECT_FALSE(network->isActive());
    EXPECT_EQ(0, network->send(NTWRK_TCP, NTWRK_DEST_SERVER, 1000, "a", 1));
    network->processMessages();
}

TEST(CTransportStart, ANewTransportEmptiesTheLogAndLogsInto)
{
    CTempDir dir;
    {
        // Built and destroyed without logging anything, to show that construction alone does not
        // create the file.
        CNetwork quiet;
    }
    EXPECT_FALSE(std::ifstream("net.log").good()) << "no file without a line to log";
    // With a log already present, constructing a transport must empty it, so that lines of an
    // earlier run do not mix with the new ones.
    dir.write("net.log", "[LOG] an earlier run\n");
    CNetwork network;
    EXPECT_EQ("", dir.read("net.log"));
    network.logToFile("Server sockets started.\n");
    // Arguments are formatted as in printf. The "[LOG] " prefix is added for each call, while the
    // line break comes from the caller.
    network.logToFile("%d clients\n", 3);
    EXPECT_EQ("[LOG] Server sockets started.\n[LOG] 3 clients\n", dir.read("net.log"));
}

}  // namespace
