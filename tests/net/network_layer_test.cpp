// The replication layer's decisions, driven through its handlers with the
// messages a peer would send; the transport stays idle.

#include <gtest/gtest.h>

#include "math/exception.h"
#include "platform/ticks.h"
#include "tests/net/layer_support.h"

namespace {

using Log = std::vector<std::string>;

// The sender and the owner are separate arguments because an announcement may be passed on: in the
// duplicate test below, a ghost owned by client 3 arrives once from client 3 and once from the
// server. The state goes in as four bytes.
CNetMessage announcement(int id, int type, int owner, int value, int sender)
{
    const CBytes state = valueBytes(value);
    return layerMessage(NG_MSG_NEW_GHOST, sender, encodeNewGhost(id, type, owner, state.data(), 4));
}

CNetMessage update(int id, int value, int sender)
{
    const CBytes state = valueBytes(value);
    return layerMessage(NG_MSG_UPDATE_GHOST, sender, encodeGhostUpdate(id, state.data(), 4));
}

TEST(NetworkLayer, TwoClientsGetRangesThatNeitherMeetNorTouchTheServersIds)
{
    CTestLayer server;
    server.m_iNextMasterId = 2;  // the server has registered its hero and monster
    int first1 = 0, end1 = 0, first2 = 0, end2 = 0;
    // Worked through with the counter at 2: the range is 2 up to 2 + 1000000 = 1000002, and the
    // counter moves to one past that end. The second call therefore starts at 1000003 and ends at
    // 2000003, which leaves 2000004 for the server itself.
    server.grantIds(NG_ID_REQUEST, first1, end1);
    server.grantIds(NG_ID_REQUEST, first2, end2);
    EXPECT_EQ(first1, 2) << "the first range starts at the server's next id";
    EXPECT_EQ(end1, 1000002);
    EXPECT_EQ(first2, 1000003) << "one id after the end of the first range";
    EXPECT_EQ(end2, 2000003);
    EXPECT_EQ(server.allocateMasterId(), 2000004) << "the server's own ids lie outside both ranges";

    // A hostile count neither runs a range backwards nor overflows the counter.
    int first = 0, end = 0;
    // Taken as it stands, -5 would put the end below the start, and 2147483647 added to a counter
    // above two million would overflow an int. The second request gets a range of the usual size
    // instead.
    server.grantIds(-5, first, end);
    EXPECT_GT(end, first);
    server.grantIds(2147483647, first, end);
    EXPECT_EQ(end - first, NG_ID_REQUEST);

    // Requests without end use the id space up without running past it:
    // every range lies after the one before, the last ones are empty, and
    // the server's own counter stays a valid id.
    int lastEnd = end;
    // Each full range uses up 1000001 ids, so an int has room for about 2147 of them. 2200 rounds
    // are therefore enough to reach the end of the id space and go on asking there.
    for (int i = 0; i < 2200; ++i) {
        server.grantIds(NG_ID_REQUEST, first, end);
        ASSERT_GE(first, lastEnd) << i;
        ASSERT_GE(end, first) << i;
        lastEnd = end;
    }
    EXPECT_EQ(end, first) << "nothing left to grant";
    EXPECT_LT(server.m_iNextMasterId, 2147483647);
    // The end of a range is exclusive, so the server may take lastEnd itself without meeting a
    // client's id; only a smaller number would be a clash.
    EXPECT_GT(server.allocateMasterId(), lastEnd - 1);
}

TEST(NetworkLayer, ClientTakesItsRangeAndStopsAtItsEnd)
{
    CTestLayer client;
    // Start and end are equal, so the range holds no id. Refusing it leaves the client waiting,
    // and the proper range that follows is still accepted.
    client.onMessage(layerMessage(NG_MSG_IDS, NTWRK_SERVER_ID, encodeIdRange(1000, 1000)));
    EXPECT_FALSE(client.m_bIdsReady) << "an empty range is refused";
    client.onMessage(layerMessage(NG_MSG_IDS, NTWRK_SERVER_ID, encodeIdRange(1000, 1002)));
    ASSERT_TRUE(client.m_bIdsReady);
    EXPECT_EQ(client.allocateMasterId(), 1000);
    EXPECT_EQ(client.allocateMasterId(), 1001);
    // The range from 1000 to 1002 holds just 1000 and 1001. The third call has to throw, since
    // handing out 1002 would step onto an id the client was not granted.
    try {
        client.allocateMasterId();
        FAIL() << "the range is used up";
    } catch (const CException& e) {
        EXPECT_STREQ(e.getMessage(), "INetworkGame: No more GhostMaster ids !!");
    }
}

TEST(NetworkLayer, LateJoinSyncBuildsEveryReplicaForItsRealOwnerAndDropsEarlierUpdates)
{
    CTestLayer server;
    CTestMaster hero(1), monster(2);
    hero.m_iValue = 11;
    monster.m_iValue = 12;
    server.m_Masters[0] = &hero;
    server.m_Masters[1] = &monster;
    // Replicas of two clients' masters, announced to the server earlier.
    server.onMessage(announcement(1000003, 2, 2, 22, 2));
    // Announced after the higher id on purpose: the sync must come out in id order, not in order
    // of arrival.
    server.onMessage(announcement(2, 1, 1, 21, 1));
    const std::vector<CBytes> sync = server.syncAnnouncements();
    ASSERT_EQ(sync.size(), 4u);

    CTestLayer joiner;
    // An update that overtakes the sync is dropped without a word.
    testing::internal::CaptureStderr();
    // The joiner is not synced yet, so an unknown id is expected here and stays silent. Once a
    // layer is synced, the same situation is reported on stderr, as the disconnection test shows.
    joiner.onMessage(update(0, 99, 0));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    for (const CBytes& bytes : sync)
        joiner.onMessage(layerMessage(NG_MSG_NEW_GHOST, NTWRK_SERVER_ID, bytes));
    // All four messages come from the server, yet the last two are built for owners 1 and 2. The
    // owner is read from the message and not from its sender.
    EXPECT_EQ(joiner.m_Log, (Log{"build 0 type 1 owner 0", "build 1 type 2 owner 0", "build 2 type 1 owner 1",
                                 "build 1000003 type 2 owner 2"}))
        << "the server's masters first, then the ghosts it holds, each in id order";
    EXPECT_EQ(joiner.ghost(1000003)->m_iGhostOwner, 2);
    EXPECT_EQ(joiner.ghost(0)->m_iValue, 11) << "built from the creation bytes";
    EXPECT_EQ(joiner.ghost(2)->m_iValue, 21) << "the server passes on the stored creation bytes";

    // Ghost 1 exists by now, but existence is not enough: until the end of the sync is announced,
    // updates are dropped even for known ghosts, and the value from the creation bytes stays.
    joiner.onMessage(update(1, 50, 0));
    EXPECT_EQ(joiner.ghost(1)->m_iValue, 12) << "still before the end of the sync";
    EXPECT_FALSE(joiner.ghost(1)->hasFirstUpdate());
    // This message has no payload; its arrival alone sets m_bSynced. The very same update that was
    // dropped above then takes effect.
    joiner.onMessage(layerMessage(NG_MSG_GHOSTS_SENT, NTWRK_SERVER_ID, CBytes()));
    ASSERT_TRUE(joiner.m_bSynced);
    joiner.onMessage(update(1, 50, 0));
    EXPECT_EQ(joiner.ghost(1)->m_iValue, 50);
    EXPECT_TRUE(joiner.ghost(1)->hasFirstUpdate());
    // The table points at hero and monster, which are declared after the server and so are
    // destroyed before it. They were entered by hand, so they are also taken out by hand while
    // they still exist.
    server.m_Masters.clear();
}

TEST(NetworkLayer, CrossedDuplicateAnnouncementKeepsTheFirstReplica)
{
    CTestLayer client;
    client.m_bSynced = true;
    // The owner's own announcement arrives first, with value 1; the server's copy follows with
    // value 2. The differing values and senders make the two distinguishable.
    client.onMessage(announcement(7, 1, 3, 1, 3));
    CTestGhost* first = client.ghost(7);
    testing::internal::CaptureStderr();
    client.onMessage(announcement(7, 1, 3, 2, NTWRK_SERVER_ID));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "INetworkGame: Duplicate new Ghost ! (7)\n");
    // Comparing the pointers shows that the object itself survived and was not replaced by an
    // equal one, so pointers held elsewhere stay valid.
    EXPECT_EQ(client.ghost(7), first);
    EXPECT_EQ(client.m_Log.size(), 1u) << "nothing built the second time";
    client.onMessage(update(7, 30, 3));
    EXPECT_EQ(first->m_iValue, 30) << "the first replica keeps receiving the updates";
}

TEST(NetworkLayer, LeavingClientsGhostsAreKilledAndLaterUpdatesFindNothing)
{
    CTestLayer server;
    server.m_bSynced = true;
    server.onMessage(announcement(1000, 1, 1, 0, 1));
    server.onMessage(announcement(1001, 2, 1, 0, 1));
    server.onMessage(announcement(2000, 1, 2, 0, 2));
    // Drops the build entries, so that the comparison below sees only what the disconnection
    // causes.
    server.m_Log.clear();
    server.onClientDisconnection(1);
    // Each ghost is killed and deleted before the next one is touched, in id order.
    EXPECT_EQ(server.m_Log, (Log{"kill 1000", "deleted 1000", "kill 1001", "deleted 1001"}));
    EXPECT_EQ(server.m_Ghosts.size(), 1u);
    ASSERT_NE(server.ghost(2000), nullptr) << "the other client's ghosts stay";

    testing::internal::CaptureStderr();
    // An update still under way when its ghost went must not bring the ghost back; it is reported
    // and dropped.
    server.onMessage(update(1000, 5, 1));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "INetworkGame: message 257 from 1 dropped (NG_MSG_UPDATE_GHOST Cannot found ghost)\n");
}

TEST(NetworkLayer, KillsAreTakenOnlyOnceSynced)
{
    CTestLayer client;
    // Announcements are taken before the sync is complete, because they are what the sync consists
    // of. Kills are not, as the next message shows.
    client.onMessage(announcement(4, 2, 0, 0, NTWRK_SERVER_ID));
    client.onMessage(layerMessage(NG_MSG_KILL_GHOST, 0, encodeInt(4)));
    EXPECT_NE(client.ghost(4), nullptr) << "dropped before the sync";
    client.m_bSynced = true;
    client.onMessage(layerMessage(NG_MSG_KILL_GHOST, 0, encodeInt(4)));
    EXPECT_EQ(client.ghost(4), nullptr);
    EXPECT_EQ(client.m_Log.back(), "deleted 4");
    testing::internal::CaptureStderr();
    client.onMessage(layerMessage(NG_MSG_KILL_GHOST, 0, encodeInt(4)));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "INetworkGame: message 264 from 0 dropped (NG_MSG_KILL_GHOST Cannot found ghost)\n");
}

TEST(NetworkLayer, OneUpdatePerStepForEveryFlaggedMasterInIdOrder)
{
    CTestLayer game;
    CTestMaster a(1), b(2), c(2);
    a.m_iTransport = NTWRK_TCP;
    // Entered as 9, 3, 5 so that the expected order 3, 9 can only come from the ids.
    game.m_Masters[9] = &a;
    game.m_Masters[3] = &b;
    game.m_Masters[5] = &c;
    a.m_iValue = 1;
    a.m_bSendNow = true;
    a.m_bSendNow = true;  // raised twice in one step
    b.m_bSendNow = true;
    const std::vector<CGhostUpdate> step1 = game.collectGhostUpdates();
    ASSERT_EQ(step1.size(), 2u) << "the master without its flag sends nothing";
    EXPECT_EQ(step1[0].id, 3);
    EXPECT_EQ(step1[1].id, 9);
    EXPECT_EQ(step1[1].transport, NTWRK_TCP);
    // The payload carries the id and the state as they were when collected, and the master's own
    // transport travels beside it.
    EXPECT_EQ(step1[1].payload, encodeGhostUpdate(9, valueBytes(1).data(), 4));
    EXPECT_FALSE(a.m_bSendNow);
    // Collecting is what clears a flag, so a master must raise it again in a later step to be sent
    // again.
    EXPECT_TRUE(game.collectGhostUpdates().empty()) << "the flags were cleared";
    // The masters are locals that are destroyed before the game, so the table lets go of them
    // first.
    game.m_Masters.clear();
}

TEST(NetworkLayer, ReplicaMessagesForUnknownObjectsAndDamagedMessagesChangeNothing)
{
    CTestLayer game;
    game.m_bSynced = true;
    testing::internal::CaptureStderr();
    // encodeIdRange serves here only to pack two ints, the first being the id of an object the
    // game does not hold.
    game.onMessage(layerMessage(NG_MSG_GHOST, 2, encodeIdRange(77, 1)));
    game.onMessage(layerMessage(NG_MSG_MASTER, 2, encodeIdRange(78, 1)));
    // Eleven bytes are too few for an announcement, and three do not even hold the id of an
    // update.
    game.onMessage(layerMessage(NG_MSG_NEW_GHOST, 2, CBytes(11, 0)));
    game.onMessage(layerMessage(NG_MSG_UPDATE_GHOST, 2, CBytes(3, 0)));
    const std::string err = testing::internal::GetCapturedStderr();
    // The captured text holds the reports of several messages, hence a search for each instead of
    // one comparison.
    EXPECT_NE(err.find("message 261 from 2 dropped (NG_MSG_GHOST Cannot found ghost master)\n"), std::string::npos) << err;
    EXPECT_NE(err.find("message 262 from 2 dropped (NG_MSG_MASTER Cannot found ghost)\n"), std::string::npos) << err;
    EXPECT_NE(err.find("message 256 from 2 dropped (malformed)"), std::string::npos) << err;
    EXPECT_TRUE(game.m_Ghosts.empty());

    // A type the game cannot build is reported and dropped: a peer cannot
    // end the game with it.
    testing::internal::CaptureStderr();
    game.onMessage(announcement(3, 99, 1, 0, 1));
    const std::string unknown = testing::internal::GetCapturedStderr();
    EXPECT_NE(unknown.find("INetworkGame: Ghost creation failed ! (id=3 type=99)\n"), std::string::npos) << unknown;
    EXPECT_TRUE(game.m_Ghosts.empty());
}

TEST(NetworkLayer, WaitingWithoutANetworkIsRefusedAndRegistrationDoesNothing)
{
    CTestLayer game;
    try {
        game.waitForNetworkReady();
        FAIL();
    } catch (const CException& e) {
        EXPECT_STREQ(e.getMessage(), "INetworkUser::waitForReady - network not available");
    }
    CTestMaster master(1);
    // Without a network no id can be handed out: the master keeps -1 and never enters the table,
    // so nothing has to be cleared at the end.
    game.registerGhostMaster(&master);
    EXPECT_EQ(master.m_iMasterId, -1);
    EXPECT_TRUE(game.m_Masters.empty());
}

TEST(NetworkLayer, ADestroyedMasterLeavesTheTableAndAGhostItsHolder)
{
    CTestLayer game;
    {
        // Registration does nothing without a network, so the test sets the id, the back pointer
        // and the table entry itself. The inner scope then ends the master's life while the game
        // goes on.
        CTestMaster master(1);
        master.m_iMasterId = 4;
        master.m_pMasterGame = &game;
        game.m_Masters[4] = &master;
    }
    EXPECT_TRUE(game.m_Masters.empty());
    game.onMessage(announcement(8, 1, 1, 0, 1));
    // Deleted from outside the game, the ghost must take its own entry out, or the table would
    // keep a dangling pointer.
    delete game.ghost(8);
    EXPECT_TRUE(game.m_Ghosts.empty()) << "no message, just out of the table";
}

}  // namespace
