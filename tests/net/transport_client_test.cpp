// A real client against a server played byte by byte: what the client puts
// on the wire during its join, and what it does with malformed answers.

#include "tests/net/net_raw_peer.h"
#include "tests/net/net_test_support.h"
#include "tests/support/temp_dir.h"

namespace {

using Bytes = CRawPeer::Bytes;

class CClientAgainstRawServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(enterOwnNetworkNamespace());
        ASSERT_TRUE(server.listenOn());
        client.setClientUdpPort(6399);
        client.startClient("127.0.0.1");
        ASSERT_TRUE(server.acceptOne());
    }

    CTempDir dir;
    CRawPeer server;
    CNetwork client;
    CTestUser user{client};
};

TEST_F(CClientAgainstRawServer, JoinsWithTheTagAndItsUdpPortAndIgnoresMalformedAnswers)
{
    Bytes tag;
    ASSERT_TRUE(server.readFrame(tag));
    EXPECT_EQ(Bytes(NTWRK_VERSION_TAG, NTWRK_VERSION_TAG + 7), tag);

    // A welcome of the wrong size names no id.
    ASSERT_TRUE(server.sendMessage(NTWRK_MSG_WELCOME, 5, NTWRK_SERVER_ID, {5, 5}));
    ASSERT_TRUE(server.sendMessage(NTWRK_MSG_WELCOME, 5, NTWRK_SERVER_ID, {}));
    pumpFor({&client}, 100);
    EXPECT_EQ(0, client.clientId());

    ASSERT_TRUE(server.sendMessage(NTWRK_MSG_WELCOME, 5, NTWRK_SERVER_ID, {5}));
    ASSERT_TRUE(pumpUntil({&client}, [&] { return client.clientId() == 5; }));
    CNetMessage port;
    ASSERT_TRUE(server.readMessage(port));
    EXPECT_EQ(uint32_t(NTWRK_MSG_UDP_PORT), port.type);
    EXPECT_EQ(uint32_t(NTWRK_DEST_SERVER), port.dest);
    EXPECT_EQ(5, port.sender);
    EXPECT_EQ((Bytes{6399 >> 8, 6399 & 0xFF, 5, 0}), port.payload);

    // A second welcome changes nothing; a list of the wrong size is refused.
    ASSERT_TRUE(server.sendMessage(NTWRK_MSG_WELCOME, 5, NTWRK_SERVER_ID, {9}));
    ASSERT_TRUE(server.sendMessage(NTWRK_MSG_CLIENT_LIST, 5, NTWRK_SERVER_ID, Bytes(13, 0)));
    // A relay or a UDP port message is for servers only.
    ASSERT_TRUE(server.sendMessage(NTWRK_MSG_UDP_PORT, NTWRK_DEST_SERVER, NTWRK_SERVER_ID, {0, 1, 0, 0}));
    Bytes inner;
    encodeMessage(8000, NTWRK_DEST_ALL, NTWRK_SERVER_ID, "r", 1, inner);
    ASSERT_TRUE(server.sendMessage(NTWRK_MSG_RELAY, NTWRK_DEST_ALL, NTWRK_SERVER_ID, inner));
    pumpFor({&client}, 100);
    EXPECT_EQ(5, client.clientId());
    EXPECT_FALSE(client.isReady());
    EXPECT_TRUE(client.clients().empty());

    Bytes list;
    CNetClientRecord self;
    self.port = NTWRK_TCP_PORT;
    encodeClientRecord(self, list);
    ASSERT_TRUE(server.sendMessage(NTWRK_MSG_CLIENT_LIST, 5, NTWRK_SERVER_ID, list));
    ASSERT_TRUE(pumpUntil({&client}, [&] { return client.isReady(); }));
    EXPECT_EQ(1u, client.clients().count(0));
    EXPECT_EQ(1, user.count(CNetEvent::CONNECTION, 0));

    // A message from the server reaches the user; then a length prefix above
    // the limit ends the connection: the server is lost.
    ASSERT_TRUE(server.sendMessage(8100, 5, NTWRK_SERVER_ID, {'h', 'i'}));
    ASSERT_TRUE(pumpUntil({&client}, [&] { return !user.messagesOfType(8100).empty(); }));
    ASSERT_TRUE(server.sendRaw({0x7F, 0xFF, 0xFF, 0xFF}));
    ASSERT_TRUE(pumpUntil({&client}, [&] { return !client.isActive(); }));
    EXPECT_TRUE(client.isServerLost());
}

TEST_F(CClientAgainstRawServer, AClosedConnectionIsTheServerLost)
{
    Bytes tag;
    ASSERT_TRUE(server.readFrame(tag));
    server.closeTcp();
    ASSERT_TRUE(pumpUntil({&client}, [&] { return !client.isActive(); }));
    EXPECT_TRUE(client.isServerLost());
    EXPECT_FALSE(client.isReady());
}

}  // namespace
