// A real server against peers that break the protocol on purpose: after each
// of them the server must still serve its honest clients.

#include <dirent.h>
#include <malloc.h>
#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count of live heap bytes (its header comes with
// clang only).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include <atomic>

#include <functional>
#include <memory>

#include "tests/net/net_raw_peer.h"
#include "tests/net/net_test_support.h"
#include "tests/support/temp_dir.h"

namespace {

using Bytes = CRawPeer::Bytes;

// Raw peers and the stranger need UDP ports of their own, because datagrams are judged by the
// address they come from.
enum { RAW_UDP_PORT = 6340, STRANGER_UDP_PORT = 6350 };

// The cases of the table reach into the fixture.
class CHostilePeerTest : public ::testing::Test {
public:
    // The clients join one after the other, each waited for, so that honest[0] gets id 1 and
    // honest[1] gets id 2. The tests below write these two ids as plain numbers.
    void SetUp() override
    {
        ASSERT_TRUE(enterOwnNetworkNamespace());
        server.startServer();
        for (int i = 0; i < 2; ++i) {
            honest[i].setClientUdpPort(NTWRK_CLIENT_UDP_PORT + i);
            honest[i].startClient("127.0.0.1");
            ASSERT_TRUE(pumpUntil(all(), [&] { return honest[i].isReady(); }));
        }
        // The first client was ready before the second joined, so it still has to hear of id 2.
        // Without this wait a test could start while client 1 does not know client 2.
        ASSERT_TRUE(pumpUntil(all(), [&] { return honest[0].clients().count(2) == 1; }));
    }

    // The networks handle their messages on the test's thread, and only while they are pumped. A
    // test that leaves the server out of the pumping makes it "busy".
    std::vector<CNetwork*> all() { return {&server, &honest[0], &honest[1]}; }

    // Honest traffic of every kind still flows: a relay, a direct datagram,
    // a message to the server.
    ::testing::AssertionResult honestTrafficFlows()
    {
        // Each call uses a new type, so messages left from an earlier call cannot pass for fresh
        // ones.
        const uint32_t type = ++m_uNextType;
        honest[0].send(NTWRK_TCP, 2, type, "tcp", 3);
        honest[1].send(NTWRK_UDP, 1, type, "udp", 3);
        honest[1].send(NTWRK_TCP, NTWRK_DEST_SERVER, type, "srv", 3);
        const bool flowed = pumpUntil(all(), [&] {
            return !users[1].messagesOfType(type).empty() && !users[0].messagesOfType(type).empty() &&
                   !serverUser.messagesOfType(type).empty();
        });
        if (!flowed)
            return ::testing::AssertionFailure() << "honest traffic stopped";
        // Delivery alone is not enough: the ids 1 and 2 must still be attached to the right
        // clients after whatever the peer has sent.
        if (users[1].messagesOfType(type)[0].message.sender != 1 || serverUser.messagesOfType(type)[0].message.sender != 2)
            return ::testing::AssertionFailure() << "honest senders changed";
        return ::testing::AssertionSuccess();
    }

    // The tag and the welcome are exchanged without the main thread, but the server enters the
    // peer in its list only when pumped. That is why the pumping stands between the two halves of
    // the join. An answer of false means that one of the three steps failed.
    bool joinRaw(CRawPeer& peer, uint16_t udpPort = RAW_UDP_PORT)
    {
        if (!peer.beginJoin(udpPort))
            return false;
        return pumpUntil(all(), [&] { return server.clients().count(peer.id) == 1; }) && peer.finishJoin();
    }

    CTempDir dir;
    CNetwork server;
    CNetwork honest[2];
    // The users refer to the networks, so they are declared after them: built later and destroyed
    // earlier.
    CTestUser serverUser{server};
    CTestUser users[2] = {CTestUser(honest[0]), CTestUser(honest[1])};
    // Raised before use, so the first type is 7001. The cases use types from 7500 up, which keeps
    // the two apart.
    uint32_t m_uNextType = 7000;
};

// The name labels a failure through SCOPED_TRACE; the function gets the running fixture and plays
// one peer against it.
struct CHostileCase {
    const char* name;
    std::function<void(CHostilePeerTest&)> run;
};

TEST_F(CHostilePeerTest, TheServerKeepsServingItsHonestClientsWhateverAPeerSends)
{
    // All cases share one server and the same two clients, so harm done by one case shows in the
    // traffic check that follows it.
    const CHostileCase cases[] = {
        {"a garbage version tag is refused with the two refusal frames",
         [](CHostilePeerTest&) {
             CRawPeer peer;
             ASSERT_TRUE(peer.connectTcp());
             // Seven bytes, as long as the real tag, so it is the content and not the size that is
             // refused.
             ASSERT_TRUE(peer.sendFrame({'Z', 'I', 'D', '0', '.', '9', 0}));
             Bytes text, tag;
             ASSERT_TRUE(peer.readFrame(text));
             // The refusal text comes first, then the server's own tag, and only then is the
             // connection closed; the reads must keep that order.
             EXPECT_EQ(Bytes(NTWRK_REFUSAL_TEXT, NTWRK_REFUSAL_TEXT + 40), text);
             ASSERT_TRUE(peer.readFrame(tag));
             EXPECT_EQ(Bytes(NTWRK_VERSION_TAG, NTWRK_VERSION_TAG + 7), tag);
             EXPECT_TRUE(peer.closedByPeer());
         }},
        {"bytes that are no frame at all close the connection",
         [](CHostilePeerTest&) {
             CRawPeer peer;
             ASSERT_TRUE(peer.connectTcp());
             // Read as a length prefix, high byte first, "GET " is 0x47455420, more than a
             // thousand million bytes. That is far above the limit, so the connection ends on the
             // first four bytes.
             const char request[] = "GET / HTTP/1.0\r\n\r\n";
             ASSERT_TRUE(peer.sendRaw(Bytes(request, request + sizeof(request) - 1)));
             EXPECT_TRUE(peer.closedByPeer());
         }},
        {"a silent connection stalls nobody and is closed after the tag time",
         [](CHostilePeerTest& t) {
             CRawPeer peer;
             ASSERT_TRUE(peer.connectTcp());
             // A new client joins and everybody is served while it waits.
             CNetwork late;
             CTestUser lateUser(late);
             late.setClientUdpPort(6336);
             late.startClient("127.0.0.1");
             // The new client is not part of all(), so the list is written out here; without being
             // pumped it would never become ready.
             ASSERT_TRUE(pumpUntil({&t.server, &t.honest[0], &t.honest[1], &late}, [&] { return late.isReady(); }, 2000));
             EXPECT_TRUE(t.honestTrafficFlows());
             late.shutdown();
             std::atomic<bool> closed{false};
             // closedByPeer blocks while it waits, so it runs on a second thread and this one
             // keeps the server going. No ASSERT may stand between here and the join: an early
             // return would destroy a running std::thread, which ends the program.
             std::thread waiter([&] { closed = peer.closedByPeer(6000); });
             pumpUntil(t.all(), [&] { return closed.load(); }, 6000);
             waiter.join();
             EXPECT_TRUE(closed);
         }},
        {"frames shorter than a message header are dropped, the connection stays",
         [](CHostilePeerTest& t) {
             CRawPeer peer;
             ASSERT_TRUE(t.joinRaw(peer));
             // The length prefixes are right and the contents too short, from one byte up to one
             // less than a header. Framing stays intact, so the server can skip each frame and
             // find the next.
             for (size_t size = 1; size < NTWRK_HEADER_SIZE; ++size)
                 ASSERT_TRUE(peer.sendFrame(Bytes(size, 0x07)));
             // Sent on the same connection, so its arrival shows that the connection outlived the
             // short frames.
             ASSERT_TRUE(peer.sendMessage(7500, NTWRK_DEST_SERVER, uint8_t(peer.id), {'o', 'k'}));
             EXPECT_TRUE(pumpUntil(t.all(), [&] { return !t.serverUser.messagesOfType(7500).empty(); }));
         }},
        {"a 4 GiB length prefix ends that client, seen by everybody",
         [](CHostilePeerTest& t) {
             CRawPeer peer;
             ASSERT_TRUE(t.joinRaw(peer));
             const int id = peer.id;
             // Client 1's peer must have seen the join before the drop, otherwise there would be
             // no matching disconnection to count.
             ASSERT_TRUE(pumpUntil(t.all(), [&] { return t.users[1].count(CNetEvent::CONNECTION, id) == 1; }));
             // Only three bytes follow the prefix. The server has to decide on the prefix alone,
             // without waiting for the body or reserving room for it.
             ASSERT_TRUE(peer.sendRaw({0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3}));
             EXPECT_TRUE(pumpUntil(t.all(), [&] {
                 return t.serverUser.count(CNetEvent::DISCONNECTION, id) == 1 &&
                        t.users[0].count(CNetEvent::DISCONNECTION, id) == 1 &&
                        t.users[1].count(CNetEvent::DISCONNECTION, id) == 1;
             }));
             // The main thread closed it when it handled the end.
             EXPECT_TRUE(peer.closedByPeer());
         }},
        {"a length prefix one byte above the limit closes the connection",
         [](CHostilePeerTest&) {
             CRawPeer peer;
             ASSERT_TRUE(peer.connectTcp());
             // The prefix is 0x00100001 = 1048577, and the limit is 1048576. The peer has not even
             // sent its tag, so the limit holds from the first frame on.
             ASSERT_TRUE(peer.sendRaw({0x00, 0x10, 0x00, 0x01}));
             EXPECT_TRUE(peer.closedByPeer());
         }},
        {"transport payloads of the wrong size are refused",
         [](CHostilePeerTest& t) {
             CRawPeer peer;
             ASSERT_TRUE(peer.connectTcp());
             ASSERT_TRUE(peer.sendFrame(Bytes(NTWRK_VERSION_TAG, NTWRK_VERSION_TAG + 7)));
             CNetMessage welcome;
             ASSERT_TRUE(peer.readMessage(welcome));
             const uint8_t id = welcome.payload.at(0);
             // 0x18 0xC4 is port 6340, high byte first, followed by the id. A correct payload has
             // four bytes, so these are one too short, one too long and empty; the values
             // themselves are right.
             for (const Bytes& payload : {Bytes{0x18, 0xC4, id}, Bytes{0x18, 0xC4, id, 0, 0}, Bytes{}})
                 ASSERT_TRUE(peer.sendMessage(NTWRK_MSG_UDP_PORT, NTWRK_DEST_SERVER, id, payload));
             // Four bytes are less than the header of the message that a relay must contain. The
             // text after it lacks its closing zero.
             ASSERT_TRUE(peer.sendMessage(NTWRK_MSG_RELAY, NTWRK_DEST_ALL, id, {1, 2, 3, 4}));
             ASSERT_TRUE(peer.sendMessage(NTWRK_MSG_TEXT, NTWRK_DEST_SERVER, id, {'n', 'o', 'z', 'e', 'r', 'o'}));
             // Nothing should happen, so there is no condition to wait for. Pumping for a fixed
             // time gives a wrong reaction the chance to show.
             pumpFor(t.all(), 200);
             EXPECT_EQ(0u, t.server.clients().count(id));
             // The server lists itself under id 0, so three entries are the server and its two
             // clients.
             EXPECT_EQ(3u, t.server.clients().size());
         }},
        {"a client cannot speak for another: the server writes the sender",
         [](CHostilePeerTest& t) {
             CRawPeer peer;
             ASSERT_TRUE(t.joinRaw(peer));
             ASSERT_TRUE(peer.sendMessage(7600, NTWRK_DEST_SERVER, 1, {'s'}));
             Bytes inner;
             // The false sender stands both in the relay and in the message inside it, so neither
             // may be taken over by the server.
             encodeMessage(7601, NTWRK_DEST_OTHERS, 1, "r", 1, inner);
             ASSERT_TRUE(peer.sendMessage(NTWRK_MSG_RELAY, NTWRK_DEST_OTHERS, 1, inner));
             ASSERT_TRUE(pumpUntil(t.all(), [&] {
                 return !t.serverUser.messagesOfType(7600).empty() && !t.users[1].messagesOfType(7601).empty();
             }));
             EXPECT_EQ(peer.id, t.serverUser.messagesOfType(7600)[0].message.sender);
             EXPECT_EQ(peer.id, t.users[1].messagesOfType(7601)[0].message.sender);
         }},
        {"a UDP port message names only the id welcomed on its connection, once",
         [](CHostilePeerTest& t) {
             CRawPeer peer;
             ASSERT_TRUE(peer.connectTcp());
             ASSERT_TRUE(peer.sendFrame(Bytes(NTWRK_VERSION_TAG, NTWRK_VERSION_TAG + 7)));
             CNetMessage welcome;
             ASSERT_TRUE(peer.readMessage(welcome));
             const uint8_t id = welcome.payload.at(0);
             Bytes stolen;
             // The size is right and only the id is wrong: it names client 1. Accepted, it would
             // lead client 1's datagrams to this peer's port.
             encodeUdpPort(RAW_UDP_PORT, 1, stolen);
             ASSERT_TRUE(peer.sendMessage(NTWRK_MSG_UDP_PORT, NTWRK_DEST_SERVER, id, stolen));
             pumpFor(t.all(), 200);
             // The address keeps its port in network byte order, so it is read with SDLNet_Read16
             // before it is compared.
             EXPECT_EQ(NTWRK_CLIENT_UDP_PORT, SDLNet_Read16(const_cast<Uint16*>(&t.server.clients().at(1).address.port)));
             EXPECT_EQ(0u, t.server.clients().count(id));
             Bytes own;
             encodeUdpPort(RAW_UDP_PORT, id, own);
             // The refused message has not used up the peer's one announcement, so the right one
             // still completes the join.
             ASSERT_TRUE(peer.sendMessage(NTWRK_MSG_UDP_PORT, NTWRK_DEST_SERVER, id, own));
             ASSERT_TRUE(pumpUntil(t.all(), [&] { return t.users[0].count(CNetEvent::CONNECTION, id) == 1; }));
             // Announcing itself again would make the others enter it twice.
             Bytes again;
             // The port differs by one from the first announcement. Had the server taken it, the
             // address check below would show 6341, even if no second event were raised.
             encodeUdpPort(RAW_UDP_PORT + 1, id, again);
             ASSERT_TRUE(peer.sendMessage(NTWRK_MSG_UDP_PORT, NTWRK_DEST_SERVER, id, again));
             pumpFor(t.all(), 200);
             EXPECT_EQ(1, t.serverUser.count(CNetEvent::CONNECTION, id));
             EXPECT_EQ(1, t.users[0].count(CNetEvent::CONNECTION, id));
             EXPECT_EQ(RAW_UDP_PORT, SDLNet_Read16(const_cast<Uint16*>(&t.server.clients().at(id).address.port)));
         }},
        {"transport messages only the server sends are ignored from a client",
         [](CHostilePeerTest& t) {
             CRawPeer peer;
             ASSERT_TRUE(t.joinRaw(peer));
             const uint8_t id = uint8_t(peer.id);
             ASSERT_TRUE(peer.sendMessage(NTWRK_MSG_WELCOME, NTWRK_DEST_SERVER, id, {9}));
             ASSERT_TRUE(peer.sendMessage(NTWRK_MSG_CLIENT_DISCONNECTION, 1, id, {}));
             ASSERT_TRUE(peer.sendMessage(NTWRK_MSG_DISCONNECTION, 1, id, {}));
             Bytes list;
             encodeClientRecord(CNetClientRecord(), list);
             ASSERT_TRUE(peer.sendMessage(NTWRK_MSG_CLIENT_LIST, NTWRK_DEST_SERVER, id, list));
             // Nor may a relay carry them to a client.
             Bytes inner;
             // The message inside claims to come from the server and carries id 9. The server must
             // stop it, since it forwards relays to clients under its own connection.
             encodeMessage(NTWRK_MSG_WELCOME, 1, NTWRK_SERVER_ID, "\x09", 1, inner);
             ASSERT_TRUE(peer.sendMessage(NTWRK_MSG_RELAY, 1, id, inner));
             inner.clear();
             encodeMessage(NTWRK_MSG_CLIENT_DISCONNECTION, 2, NTWRK_SERVER_ID, nullptr, 0, inner);
             ASSERT_TRUE(peer.sendMessage(NTWRK_MSG_RELAY, 1, id, inner));
             pumpFor(t.all(), 200);
             // Nobody changed identity and nobody was removed: the server is still 0, client 1
             // still 1, and both still list the clients the messages were about.
             EXPECT_EQ(0, t.server.clientId());
             EXPECT_EQ(1, t.honest[0].clientId());
             EXPECT_EQ(1u, t.server.clients().count(1));
             EXPECT_EQ(1u, t.honest[0].clients().count(2));
             EXPECT_EQ(0, t.serverUser.count(CNetEvent::DISCONNECTION, 1));
         }},
        {"a relay to nobody, or to the server, is dropped",
         [](CHostilePeerTest& t) {
             CRawPeer peer;
             ASSERT_TRUE(t.joinRaw(peer));
             // An id nobody has, the server itself, a number that does not fit into one byte (cut
             // to eight bits, 300 would be 44), and the largest value there is.
             for (uint32_t dest : {77u, uint32_t(NTWRK_DEST_SERVER), 300u, 0xFFFFFFFFu}) {
                 Bytes inner;
                 encodeMessage(7700, dest, uint8_t(peer.id), "x", 1, inner);
                 ASSERT_TRUE(peer.sendMessage(NTWRK_MSG_RELAY, dest, uint8_t(peer.id), inner));
             }
             pumpFor(t.all(), 200);
             EXPECT_TRUE(t.serverUser.messagesOfType(7700).empty());
         }},
        {"datagrams from an unknown address, or with another participant's id, are dropped",
         [](CHostilePeerTest& t) {
             CRawPeer stranger;
             ASSERT_TRUE(stranger.openUdp(STRANGER_UDP_PORT));
             // All three claim an id that exists, but come from a port no participant announced.
             // The address has to match as well as the id.
             ASSERT_TRUE(stranger.sendDatagram(NTWRK_TCP_PORT, 7800, NTWRK_DEST_SERVER, 1, {'a'}));
             ASSERT_TRUE(stranger.sendDatagram(NTWRK_CLIENT_UDP_PORT, 7800, 1, 2, {'a'}));
             ASSERT_TRUE(stranger.sendDatagram(NTWRK_CLIENT_UDP_PORT, 7800, 1, NTWRK_SERVER_ID, {'a'}));
             CRawPeer peer;
             ASSERT_TRUE(t.joinRaw(peer));
             // A client checks datagrams against its own list, so it must have heard of the peer
             // before the good datagram below can be accepted.
             ASSERT_TRUE(pumpUntil(t.all(), [&] { return t.honest[0].clients().count(peer.id) == 1; }));
             // Now the address is known, but it belongs to another id than the one claimed.
             ASSERT_TRUE(peer.sendDatagram(NTWRK_TCP_PORT, 7801, NTWRK_DEST_SERVER, 1, {'b'}));
             ASSERT_TRUE(peer.sendDatagram(NTWRK_CLIENT_UDP_PORT, 7801, 1, 2, {'b'}));
             // A participant's own id from its own address gets through.
             ASSERT_TRUE(peer.sendDatagram(NTWRK_TCP_PORT, 7802, NTWRK_DEST_SERVER, uint8_t(peer.id), {'c'}));
             ASSERT_TRUE(peer.sendDatagram(NTWRK_CLIENT_UDP_PORT, 7802, 1, uint8_t(peer.id), {'c'}));
             ASSERT_TRUE(pumpUntil(t.all(), [&] {
                 return !t.serverUser.messagesOfType(7802).empty() && !t.users[0].messagesOfType(7802).empty();
             }));
             // Datagrams may arrive out of order, so the good ones prove nothing about the earlier
             // ones. This extra time lets stragglers come in before their absence is checked.
             pumpFor(t.all(), 100);
             for (uint32_t type : {7800u, 7801u}) {
                 EXPECT_TRUE(t.serverUser.messagesOfType(type).empty()) << type;
                 EXPECT_TRUE(t.users[0].messagesOfType(type).empty()) << type;
             }
         }},
        {"a client does not end on a datagram addressed to the server, or a long one",
         [](CHostilePeerTest& t) {
             CRawPeer peer;
             ASSERT_TRUE(t.joinRaw(peer));
             ASSERT_TRUE(pumpUntil(t.all(), [&] { return t.honest[0].clients().count(peer.id) == 1; }));
             // Sent to client 1's port, but addressed to the server: the client must neither
             // deliver it nor treat it as its own.
             ASSERT_TRUE(peer.sendDatagram(NTWRK_CLIENT_UDP_PORT, 7900, NTWRK_DEST_SERVER, uint8_t(peer.id), {'x'}));
             ASSERT_TRUE(peer.sendDatagram(NTWRK_CLIENT_UDP_PORT, 7901, 1, uint8_t(peer.id), Bytes(2000, 'l')));
             ASSERT_TRUE(peer.sendDatagram(NTWRK_TCP_PORT, 7901, NTWRK_DEST_SERVER, uint8_t(peer.id), Bytes(1016, 'l')));
             // Three bytes are fewer than a message header, so there is no type, destination or
             // sender to read.
             ASSERT_TRUE(peer.sendDatagramBytes(NTWRK_TCP_PORT, {1, 2, 3}));
             pumpFor(t.all(), 200);
             EXPECT_TRUE(t.users[0].messagesOfType(7900).empty());
             EXPECT_TRUE(t.users[0].messagesOfType(7901).empty());
             EXPECT_TRUE(t.serverUser.messagesOfType(7901).empty());
         }},
    };
    for (const CHostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.run(*this);
        // Runs even when the case failed, so the output also tells whether the honest clients were
        // hurt.
        EXPECT_TRUE(honestTrafficFlows());
        // An ASSERT inside a case only leaves that case's lambda. The loop has to look for the
        // failure itself, or it would go on with a broken fixture.
        if (HasFatalFailure())
            return;
    }
}

TEST_F(CHostilePeerTest, AClientThatStopsReadingIsDroppedAndTheOthersGoOn)
{
    CRawPeer reader;
    ASSERT_TRUE(reader.beginJoin(RAW_UDP_PORT, false, 4096));
    ASSERT_TRUE(pumpUntil(all(), [&] { return server.clients().count(reader.id) == 1; }));
    ASSERT_TRUE(reader.finishJoin());
    const int id = reader.id;
    // The reader must be known to client 2 before the bulk starts, so that its later disconnection
    // is seen there as well.
    ASSERT_TRUE(pumpUntil(all(), [&] { return users[1].count(CNetEvent::CONNECTION, id) == 1; }));
    // Far more than the socket buffers on the way hold; the peer reads none.
    const int count = 200;
    // 200 messages of 60000 bytes make 12 million bytes for each receiver.
    const std::vector<unsigned char> bulk(60000, 'q');
    // Nothing is pumped during this loop, and yet each send must return 0: the sender is not made
    // to wait for the slowest receiver.
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(0, honest[0].send(NTWRK_TCP, NTWRK_DEST_OTHERS, 7950, bulk.data(), int(bulk.size())));
    // Both must come true: client 2 gets all 200 messages, and the reader is dropped exactly once
    // in everybody's view. A server that blocked while writing to the reader would leave client 2
    // short.
    EXPECT_TRUE(pumpUntil(all(), [&] {
        return users[1].messagesOfType(7950).size() == size_t(count) && serverUser.count(CNetEvent::DISCONNECTION, id) == 1 &&
               users[0].count(CNetEvent::DISCONNECTION, id) == 1 && users[1].count(CNetEvent::DISCONNECTION, id) == 1;
    }, 15000)) << "delivered " << users[1].messagesOfType(7950).size();
    EXPECT_TRUE(honestTrafficFlows());
}

TEST_F(CHostilePeerTest, AFloodWhileTheServerIsBusyWaitsInTheSocketNotInMemory)
{
    CRawPeer flooder;
    ASSERT_TRUE(joinRaw(flooder));
    const uint8_t id = uint8_t(flooder.id);
    // The server's main thread is "busy" (not pumped) while the peer sends
    // more small messages than the queue may hold.
    const int count = CNetwork::NTWRK_QUEUE_MESSAGE_LIMIT + 20000;
    Bytes stream;
    for (int i = 0; i < count; ++i) {
        // A running number, low byte first: 258 becomes 2, 1, 0. Three bytes reach 16777215, more
        // than the count.
        const unsigned char seq[4] = {uint8_t(i), uint8_t(i >> 8), uint8_t(i >> 16), 0};
        Bytes body;
        encodeMessage(7990, NTWRK_DEST_SERVER, id, seq, 4, body);
        encodeFrame(body.data(), body.size(), stream);
    }
    // Sending blocks once the sockets are full, and the server does not read on until it is
    // pumped. On this thread the call would therefore never return.
    std::thread sender([&] { flooder.sendRaw(stream); });
    // The deadline turns a queue that never fills into a failed check instead of a test that
    // hangs.
    const auto waitUntil = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (server.queuedMessages() < size_t(CNetwork::NTWRK_QUEUE_MESSAGE_LIMIT) &&
           std::chrono::steady_clock::now() < waitUntil)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The limit is reached; the pause gives a reader that fails to stop time to run past it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // One read past the limit at most (64 KiB of 17-byte frames).
    EXPECT_GE(server.queuedMessages(), size_t(CNetwork::NTWRK_QUEUE_MESSAGE_LIMIT));
    // 65536 / 17 is about 3855 messages in one read, so 4000 leaves a little room.
    EXPECT_LT(server.queuedMessages(), size_t(CNetwork::NTWRK_QUEUE_MESSAGE_LIMIT + 4000));
    // Once the server pumps again, every message arrives, in order.
    EXPECT_TRUE(pumpUntil(all(), [&] { return serverUser.messagesOfType(7990).size() == size_t(count); }, 20000));
    // Joined only after the pumping has emptied the sockets; before that the sender may still be
    // blocked.
    sender.join();
    const std::vector<CNetEvent> got = serverUser.messagesOfType(7990);
    bool inOrder = got.size() == size_t(count);
    // Puts the number together again and compares it with the position. The size is checked first,
    // and the loop stops at the first mismatch.
    for (size_t i = 0; inOrder && i < got.size(); ++i)
        inOrder = (got[i].message.payload[0] | got[i].message.payload[1] << 8 | got[i].message.payload[2] << 16) == int(i);
    EXPECT_TRUE(inOrder);
    EXPECT_TRUE(honestTrafficFlows());
}

TEST_F(CHostilePeerTest, ADatagramFloodWhileTheServerIsBusyStopsAtTheQueueLimit)
{
    CRawPeer flooder;
    ASSERT_TRUE(joinRaw(flooder));
    const uint8_t id = uint8_t(flooder.id);
    const size_t limit = CNetwork::NTWRK_QUEUE_MESSAGE_LIMIT;
    // Sent in bursts the reader keeps up with, until the queue is full and
    // more has been offered than fits.
    int sent = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Runs until both hold, a full queue and 10000 datagrams more than it can take, or until ten
    // seconds are over.
    while ((server.queuedMessages() < limit || sent < int(limit) + 10000) && std::chrono::steady_clock::now() < until) {
        for (int i = 0; i < 200; ++i, ++sent)
            flooder.sendDatagram(NTWRK_TCP_PORT, 7995, NTWRK_DEST_SERVER, id, {'f'});
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Datagrams come in one at a time, so the count stops exactly at the limit, without the
    // overshoot of a stream read. What does not fit is dropped and does not wait in the socket for
    // the server.
    EXPECT_EQ(limit, server.queuedMessages()) << "after " << sent << " datagrams";
    pumpFor(all(), 100);
    EXPECT_EQ(0u, server.queuedMessages());
    EXPECT_LE(serverUser.messagesOfType(7995).size(), limit);
    EXPECT_TRUE(honestTrafficFlows());
}

// The count includes ".", ".." and the descriptor opened for the listing itself. Only differences
// between two calls are used, so these cancel out.
int openDescriptors()
{
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir))
            ++count;
        closedir(dir);
    }
    return count;
}

// Bytes the program holds on the heap now (not what the allocator keeps
// aside: the sanitizer's quarantine of freed blocks would hide any trend).
long liveHeapBytes()
{
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<long>(__sanitizer_get_current_allocated_bytes());
#else
    // uordblks counts the bytes in blocks still allocated, so memory that was freed but is kept by
    // the allocator does not appear as growth.
    return static_cast<long>(mallinfo2().uordblks);
#endif
}

// Ids run out after 253 clients unless they are given again: a thousand
// joins and drops also cross that line several times.
TEST_F(CHostilePeerTest, AThousandConnectAndDropCyclesLeaveDescriptorsAndMemoryFlat)
{
    const int cycles = 1000;
    int descriptorsAfterWarmUp = 0;
    long memoryAfterWarmUp = 0;
    for (int cycle = 0; cycle < cycles; ++cycle) {
        CRawPeer peer;
        ASSERT_TRUE(peer.beginJoin(RAW_UDP_PORT, false)) << "cycle " << cycle;
        ASSERT_GE(peer.id, 1);
        ASSERT_LE(peer.id, 253);
        // 1 and 2 belong to the honest clients throughout, so a reused id must never be one of
        // them.
        ASSERT_NE(peer.id, 1);
        ASSERT_NE(peer.id, 2);
        ASSERT_TRUE(pumpUntil(all(), [&] { return server.clients().count(peer.id) == 1; })) << "cycle " << cycle;
        peer.closeTcp();
        const int id = peer.id;
        // The next cycle uses the same UDP port, so the old entry has to be gone before it starts.
        ASSERT_TRUE(pumpUntil(all(), [&] { return server.clients().count(id) == 0; })) << "cycle " << cycle;
        // What the test's own users record is not the transport's memory.
        for (CTestUser* user : {&serverUser, &users[0], &users[1]})
            user->events.clear();
        // The fiftieth cycle: whatever is set up once and kept has been allocated by then and does
        // not count as growth.
        if (cycle == 49) {
            descriptorsAfterWarmUp = openDescriptors();
            memoryAfterWarmUp = liveHeapBytes();
        }
    }
    // The departures must have reached the clients too before anything is measured. A client does
    // not list itself, so two entries are the server and the other client.
    ASSERT_TRUE(pumpUntil(all(), [&] { return honest[0].clients().size() == 2 && honest[1].clients().size() == 2; }));
    const int descriptors = openDescriptors();
    const long memory = liveHeapBytes();
    std::printf("connect/drop cycles: %d; open descriptors after 50: %d, after %d: %d; live heap bytes after 50: %ld, "
                "after %d: %ld\n",
                cycles, descriptorsAfterWarmUp, cycles, descriptors, memoryAfterWarmUp, cycles, memory);
    EXPECT_LE(descriptors, descriptorsAfterWarmUp + 2);
    // A leak of even 64 bytes a cycle would show.
    EXPECT_LT(memory - memoryAfterWarmUp, 950 * 64);
    EXPECT_EQ(3u, server.clients().size());
    EXPECT_TRUE(honestTrafficFlows());
}

TEST_F(CHostilePeerTest, AWelcomedPeerThatNeverJoinsIsClosedAndAFullServerSaysSo)
{
    // The tag and the welcome, then nothing: the id is free again soon.
    CRawPeer idle;
    ASSERT_TRUE(idle.connectTcp());
    ASSERT_TRUE(idle.sendFrame(Bytes(NTWRK_VERSION_TAG, NTWRK_VERSION_TAG + 7)));
    CNetMessage welcome;
    ASSERT_TRUE(idle.readMessage(welcome));
    ASSERT_EQ(welcome.type, static_cast<uint32_t>(NTWRK_MSG_WELCOME));
    // closedByPeer waits only 10 ms per call, so it can sit in the pump condition and needs no
    // second thread.
    EXPECT_TRUE(pumpUntil(all(), [&] { return idle.closedByPeer(10); }, 15000))
        << "a welcomed connection that never joins keeps its id";

    // Every other id taken by peers that did join.
    std::vector<std::unique_ptr<CRawPeer>> peers;
    // 251 peers take the ids 3 to 253. The vector keeps them alive and connected, and the id each
    // one really got is read from the peer, not taken from the loop.
    for (int id = 3; id <= NTWRK_LAST_CLIENT_ID; ++id) {
        peers.push_back(std::make_unique<CRawPeer>());
        ASSERT_TRUE(peers.back()->beginJoin(0, false)) << id;
        const int joined = peers.back()->id;
        ASSERT_TRUE(pumpUntil(all(), [&] { return server.clients().count(joined) == 1; })) << id;
    }
    // 253 clients and the server's own entry make 254.
    ASSERT_EQ(server.clients().size(), static_cast<size_t>(NTWRK_LAST_CLIENT_ID + 1));
    CNetwork late;
    late.setClientUdpPort(NTWRK_CLIENT_UDP_PORT + 5);
    late.startClient("127.0.0.1");
    std::vector<CNetwork*> everybody = all();
    // The newcomer must be pumped as well, since that is how it learns of the refusal. Its tag is
    // valid, so the missing id is the only reason to turn it away.
    everybody.push_back(&late);
    ASSERT_TRUE(pumpUntil(everybody, [&] { return late.isServerLost(); }, 10000));
    EXPECT_EQ(late.serverLossReason(), "server full");
    // A full server still serves those it has: refusing the newcomer must not disturb clients 1
    // and 2.
    EXPECT_TRUE(honestTrafficFlows());
}

}  // namespace
