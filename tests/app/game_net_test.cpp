// The game's network messages as a peer sends them, handled by the real game
// in a real window; the transport stays idle (this participant is id 0).

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/game.h"
#include "app/game_messages.h"
#include "entities/ball.h"
#include "entities/ghost_hero.h"
#include "entities/ghost_monster.h"
#include "entities/hero.h"
#include "entities/monster.h"
#include "math/exception.h"
#include "net/ghost_messages.h"
#include "platform/ticks.h"
#include "tests/support/game_fixture.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace {

// The sender is narrowed to a byte, so ids must lie in 0 to 255. overUdp keeps the default of
// CNetMessage; a test that wants a datagram sets it on the result.
CNetMessage gameMessage(uint32_t type, int sender, const std::vector<unsigned char>& payload)
{
    CNetMessage message;
    message.type = type;
    message.dest = NTWRK_DEST_OTHERS;
    message.sender = static_cast<uint8_t>(sender);
    message.payload = payload;
    return message;
}

// Without the zero, the payload's length is the only thing that ends the text, which is how the
// tests send unterminated names.
std::vector<unsigned char> text(const std::string& s, bool withZero = true)
{
    std::vector<unsigned char> bytes(s.begin(), s.end());
    if (withZero)
        bytes.push_back(0);
    return bytes;
}

// A master's state record at `pos`.
std::vector<unsigned char> recordAt(CGame& game, const CVertex& pos, double radius)
{
    CEntity master(&game);
    master.m_Pos = pos;
    master.m_dRadius = radius;
    // packState() returns a record that all entities share, so the bytes are copied into a vector
    // before another entity packs over them.
    const unsigned char* bytes = static_cast<const unsigned char*>(master.packState());
    return std::vector<unsigned char>(bytes, bytes + CEntity::STATE_SIZE);
}

class GameNetTest : public testing::Test {
protected:
    // The game reference is bound to the fixture's game, so fixture has to stay declared before
    // game: members are built in order of declaration.
    GameNetTest() : fixture("level0"), game(fixture.game()) { game.m_bSynced = true; }

    // The record as the owner's real object of that type has it.
    void announce(int id, int type, int owner, const CVertex& pos)
    {
        // Type 2, the monster, gets radius 0.2, while the hero (1) and the ball (3) get 0.15. The
        // length 44 passed along must not exceed the CEntity::STATE_SIZE bytes that recordAt()
        // copies.
        const std::vector<unsigned char> record = recordAt(game, pos, type == 2 ? 0.2 : 0.15);
        // The owner is used both as the sender and as the owner inside the payload, so this
        // announcement meets the rule that players announce only their own objects. Tests that
        // break the rule build the message themselves.
        game.onMessage(gameMessage(NG_MSG_NEW_GHOST, owner, encodeNewGhost(id, type, owner, record.data(), 44)));
    }
    // The owner appears only as the sender of the message; the payload holds just the id and the
    // record. Passing another player's id therefore plays somebody who tries to move a replica
    // that is not theirs.
    void sendUpdate(int id, int owner, const CVertex& pos, double radius)
    {
        const std::vector<unsigned char> record = recordAt(game, pos, radius);
        game.onMessage(gameMessage(NG_MSG_UPDATE_GHOST, owner, encodeGhostUpdate(id, record.data(), 44)));
    }

    CGameFixture fixture;
    CGame& game;
};

TEST_F(GameNetTest, ScoresAreTakenOnlyFromThreeBytePayloads)
{
    struct Case {
        std::vector<unsigned char> payload;
        bool stored;
    };
    const Case cases[] = {
        {{}, false}, {{1, 2}, false}, {{1, 2, 3}, true}, {{4, 5, 6, 7}, false},
    };
    for (const Case& c : cases) {
        // The rows share sender 3, so the score stored by the three-byte row would otherwise still
        // be there when the four-byte row expects none.
        game.m_PlayerScores.clear();
        game.onMessage(gameMessage(GAME_NG_PLAYER_INFO, 3, c.payload));
        ASSERT_EQ(game.m_PlayerScores.count(3), c.stored ? 1u : 0u) << c.payload.size() << " bytes";
        if (c.stored) {
            // Three different values show the byte order as well: {1, 2, 3} is deaths, kills,
            // suicides.
            EXPECT_EQ(game.m_PlayerScores[3].deaths, 1);
            EXPECT_EQ(game.m_PlayerScores[3].kills, 2);
            EXPECT_EQ(game.m_PlayerScores[3].suicides, 3);
        }
    }
}

TEST_F(GameNetTest, NamesEndAtTheirZeroAndAtThirtyOneCharacters)
{
    struct Case {
        std::vector<unsigned char> payload;
        std::string name;
    };
    // Gives "Bob", a zero, "smuggled" and another zero: what follows the first zero must not reach
    // the name.
    std::vector<unsigned char> hidden = text("Bob");
    const std::vector<unsigned char> rest = text("smuggled");
    hidden.insert(hidden.end(), rest.begin(), rest.end());
    const Case cases[] = {
        {text("Alice"), "Alice"},
        {hidden, "Bob"},
        {text("Carol", false), "Carol"},
        {text(std::string(40, 'x'), false), std::string(31, 'x')},
        {{}, ""},
    };
    // All rows name player 2, so each replaces the name before it. The empty payload comes last
    // and must overwrite the 31 x's; an ignored message would leave them standing.
    for (const Case& c : cases) {
        game.onMessage(gameMessage(GAME_NG_PLAYER_NAME, 2, c.payload));
        EXPECT_EQ(game.m_PlayerNames[2], c.name);
    }
}

TEST_F(GameNetTest, KillReportsCountOnlyFromTheirVictimAndTheEighthKillEndsTheMatch)
{
    // The replica hero is what a kill report marks as away, so player 2 needs one before any
    // report arrives.
    announce(1000, 1, 2, CVertex());
    CGhostHero* victim = game.m_GhostHeroes.at(2);
    game.m_iState = GAME_STATE_PLAYING;

    // Somebody else claims player 2's death, or the payload is short.
    game.onMessage(gameMessage(GAME_NG_KILLER, 3, {0, 2}));
    // The sender is right this time, but the payload has only the killer and lacks the victim.
    game.onMessage(gameMessage(GAME_NG_KILLER, 2, {0}));
    EXPECT_EQ(game.m_NetScore.kills, 0);
    EXPECT_EQ(game.m_iLastVictim, -1);
    EXPECT_FALSE(victim->m_bAway);

    // A suicide (no killer: 255) counts for nobody.
    game.onMessage(gameMessage(GAME_NG_KILLER, 2, {255, 2}));
    EXPECT_EQ(game.m_NetScore.kills, 0);
    // Nobody scores, yet the victim still leaves play until its respawn message.
    EXPECT_TRUE(victim->m_bAway);
    game.onMessage(gameMessage(GAME_NG_RESPAWN, 2, {}));
    EXPECT_FALSE(victim->m_bAway);

    // Moves the clock on, so that the kill's time stamp cannot match a value taken earlier in the
    // test.
    ticks::advance(10);
    game.onMessage(gameMessage(GAME_NG_KILLER, 2, {0, 2}));
    EXPECT_EQ(game.m_NetScore.kills, 1);
    EXPECT_EQ(game.m_iLastKiller, 0);
    EXPECT_EQ(game.m_iLastVictim, 2);
    EXPECT_EQ(game.m_iLastKillTicks, ticks::now());
    EXPECT_TRUE(victim->m_bAway);
    // One kill is already counted, so these six bring the score to 7 and the match must still be
    // running; the next report makes it 8. No respawn is sent in between: reports count even while
    // the victim is already away.
    for (int kill = 2; kill <= 7; ++kill)
        game.onMessage(gameMessage(GAME_NG_KILLER, 2, {0, 2}));
    EXPECT_EQ(game.m_iState, GAME_STATE_PLAYING);
    game.onMessage(gameMessage(GAME_NG_KILLER, 2, {0, 2}));
    EXPECT_EQ(game.m_NetScore.kills, 8);
    EXPECT_EQ(game.m_iState, GAME_STATE_LEVEL_STATS);

    game.m_iState = GAME_STATE_PLAYING;
    game.onMessage(gameMessage(GAME_NG_END_MATCH, 0, {}));
    EXPECT_EQ(game.m_iState, GAME_STATE_LEVEL_STATS) << "the server ends the match for everybody";
}

TEST_F(GameNetTest, TriggerMessagesNameOneOfTheSixteenTriggers)
{
    CTrigger* triggers = game.m_Level.m_Triggers;
    game.onMessage(gameMessage(GAME_NG_TRIGGER_ON, 0, {15}));
    EXPECT_TRUE(triggers[15].remoteState);
    game.onMessage(gameMessage(GAME_NG_TRIGGER_OFF, 0, {15}));
    EXPECT_FALSE(triggers[15].remoteState);
    // Trigger 3 is switched on first so that the refused OFF messages have an output they could
    // wrongly clear. The loop below then checks all the triggers, not only this one.
    game.onMessage(gameMessage(GAME_NG_TRIGGER_ON, 0, {3}));
    game.onMessage(gameMessage(GAME_NG_TRIGGER_OFF, 0, {16}));
    game.onMessage(gameMessage(GAME_NG_TRIGGER_OFF, 0, {255}));
    game.onMessage(gameMessage(GAME_NG_TRIGGER_OFF, 0, {}));
    EXPECT_TRUE(triggers[3].remoteState) << "no other trigger changed";
    for (int i = 0; i < CLevel::TRIGGER_COUNT; ++i)
        EXPECT_EQ(triggers[i].remoteState, i == 3) << i;

    // A hit is a player's request and goes through onServerMessage(). It sets hitPending, whereas
    // the ON and OFF messages above set remoteState.
    game.onServerMessage(gameMessage(GAME_NG_TRIGGER_HIT, 2, {16}));
    game.onServerMessage(gameMessage(GAME_NG_TRIGGER_HIT, 2, {}));
    for (int i = 0; i < CLevel::TRIGGER_COUNT; ++i)
        EXPECT_FALSE(triggers[i].hitPending) << i;
    game.onServerMessage(gameMessage(GAME_NG_TRIGGER_HIT, 2, {4}));
    EXPECT_TRUE(triggers[4].hitPending);
}

TEST_F(GameNetTest, LevelNamesFromTheServerFollowTheLevelNameRule)
{
    // A joining client: no level yet.
    game.m_LevelName.clear();
    // Parent directories, an absolute path, both kinds of separator, a drive prefix and the empty
    // name: none may be stored, as the name later selects the level to load.
    const char* refused[] = {"../vorbix.save", "/etc/passwd", "..", "sub\\level0", "c:level0", ""};
    for (const char* name : refused) {
        game.onMessage(gameMessage(GAME_NG_LOAD_LEVEL, NTWRK_SERVER_ID, text(name)));
        EXPECT_EQ(game.m_sServerLevel, "") << name;
    }
    game.onMessage(gameMessage(GAME_NG_LOAD_LEVEL, NTWRK_SERVER_ID, text(std::string(300, 'a'), false)));
    EXPECT_EQ(game.m_sServerLevel, "") << "too long is refused, not cut short";
    // text() ends the name with a zero, so the x lies behind it. The name is read as "level2" and
    // the extra byte does not get it refused.
    std::vector<unsigned char> trailing = text("level2");
    trailing.push_back('x');
    game.onMessage(gameMessage(GAME_NG_LOAD_LEVEL, NTWRK_SERVER_ID, trailing));
    EXPECT_EQ(game.m_sServerLevel, "level2");
    game.onMessage(gameMessage(GAME_NG_LOAD_LEVEL, NTWRK_SERVER_ID, text("level3")));
    EXPECT_EQ(game.m_sServerLevel, "level2") << "only the join names the level";
    // The wait loads it, outside the message pass.
    game.onMessage(gameMessage(GAME_NG_MODE, NTWRK_SERVER_ID, {0}));
    // The name and the mode were both delivered beforehand, because the idle transport brings
    // nothing in during the wait.
    game.waitForLevelName();
    EXPECT_EQ(game.m_LevelName, "level2");
    EXPECT_TRUE(game.m_bCustomLevel);
}

TEST_F(GameNetTest, ReplicaWaitingForItsFirstUpdateNeitherKillsNorPushes)
{
    // Only the replicas near the hero.
    for (CBall* ball : game.m_Balls)
        delete ball;
    // The vector holds plain pointers, so it must be emptied once the balls are deleted, before
    // the hero's step can look at them.
    game.m_Balls.clear();
    for (CMonster* monster : game.m_Monsters)
        monster->m_Pos = CVertex(2, 2, monster->m_dRadius);
    CHero& hero = *game.m_pHero;
    hero.m_iAdrenaline = 0;
    hero.m_iSavedTime = 0;
    ticks::advance(10000);
    // Replicas wait below the arena centre; the hero stands on that spot.
    announce(1000, 2, 2, CVertex(0.0, 0.0, 0));
    announce(1001, 1, 3, CVertex(0.0, 0.0, 0));
    // Only 0.05 from the centre, well inside the radii of 0.2 and 0.15 in the plane: the missing
    // first update is all that keeps the replicas from touching the hero.
    hero.m_Pos = CVertex(0.05, 0, hero.m_dRadius);
    hero.m_Speed = CVertex();
    // With speed and force at zero, a force found after the step can only have come from that
    // step.
    hero.m_Force = CVertex();
    hero.step();
    EXPECT_FALSE(hero.m_bDead) << "a monster that is not yet in the arena";
    EXPECT_NEAR(hero.m_Force.length(), 0, 1e-12) << "nor pushed by a hero that is not yet there";

    // The replica hero now stands about 0.15 to the right of the hero, which is its own radius, so
    // the two overlap. The push must point away from it, towards negative x.
    sendUpdate(1001, 3, CVertex(0.2, 0, 0), 0.15);
    hero.step();
    EXPECT_LT(hero.m_Force.x, -1e-6) << "the placed replica hero pushes";
    EXPECT_FALSE(hero.m_bDead);

    sendUpdate(1000, 2, hero.m_Pos, 0.2);
    hero.step();
    EXPECT_TRUE(hero.m_bDead) << "the placed replica monster kills";
    // The killer is recorded as the player who owns the monster (2), not as the replica's id
    // (1000).
    EXPECT_EQ(hero.m_iKiller, 2);
    EXPECT_EQ(game.m_NetScore.deaths, 1);
}

TEST_F(GameNetTest, KilledReplicasAreRemovedAndDeleted)
{
    const size_t balls = game.m_Balls.size();
    announce(1000, 1, 2, CVertex());
    announce(1001, 2, 2, CVertex());
    announce(1002, 3, 0, CVertex());
    ASSERT_EQ(game.m_Ghosts.size(), 3u);
    // A replica ball joins m_Balls as soon as it is announced, but ballsLeft() does not count it
    // before its first update.
    ASSERT_EQ(game.m_Balls.size(), balls + 1);
    EXPECT_EQ(game.ballsLeft(), static_cast<int>(balls)) << "the replica ball waits out of play";
    // Kept as a bare address: the object is gone after the kill messages, and the pointer may only
    // be asked about, not followed.
    const void* hero = game.m_GhostHeroes.at(2);
    // Each kill comes from the replica's owner, player 2 here and the server for the ball below;
    // from anybody else it would be ignored.
    for (int id : {1000, 1001})
        game.onMessage(gameMessage(NG_MSG_KILL_GHOST, 2, encodeInt(id)));
    game.onMessage(gameMessage(NG_MSG_KILL_GHOST, 0, encodeInt(1002)));
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer poisons freed memory, so a poisoned address proves a real delete and
    // not just a removal from the maps.
    EXPECT_TRUE(__asan_address_is_poisoned(hero)) << "the replica was deleted";
#else
    (void)hero;
#endif
    EXPECT_TRUE(game.m_Ghosts.empty());
    EXPECT_TRUE(game.m_GhostHeroes.empty());
    EXPECT_TRUE(game.m_GhostMonsters.empty());
    EXPECT_EQ(game.m_Balls.size(), balls);
    // The game goes on without them (a freed replica still in use would
    // show up here under the address sanitizer).
    game.m_iState = GAME_STATE_PLAYING;
    for (int i = 0; i < 5; ++i)
        fixture.frame();
}

TEST_F(GameNetTest, ALeavingPlayerTakesItsReplicasNameAndScoreAlong)
{
    announce(1000, 1, 2, CVertex());
    announce(1001, 2, 2, CVertex());
    announce(2000, 1, 3, CVertex());
    game.onMessage(gameMessage(GAME_NG_PLAYER_NAME, 2, text("Two")));
    game.onMessage(gameMessage(GAME_NG_PLAYER_NAME, 3, text("Three")));
    game.onMessage(gameMessage(GAME_NG_PLAYER_INFO, 2, {1, 1, 1}));
    const size_t balls = game.m_Balls.size();
    testing::internal::CaptureStderr();
    game.onClientDisconnection(2);
    // The first 29 characters are the function's name and the space after it; the rest of the line
    // is left open.
    EXPECT_EQ(testing::internal::GetCapturedStderr().substr(0, 29), "CGame::onClientDisconnection ");
    EXPECT_EQ(game.m_GhostHeroes.count(2), 0u);
    EXPECT_EQ(game.m_GhostMonsters.count(2), 0u);
    EXPECT_EQ(game.m_PlayerNames.count(2), 0u);
    EXPECT_EQ(game.m_PlayerScores.count(2), 0u);
    EXPECT_EQ(game.m_Balls.size(), balls);
    // Only 2000 remains, the hero of player 3, whose name must survive too.
    EXPECT_EQ(game.m_Ghosts.size(), 1u);
    EXPECT_EQ(game.m_GhostHeroes.count(3), 1u);
    EXPECT_EQ(game.m_PlayerNames.at(3), "Three");
}

TEST_F(GameNetTest, OnlyTheServerDecidesTheGame)
{
    // Each message as a player (id 3) sends it changes nothing; the same
    // from the server does what it says.
    struct Case {
        uint32_t type;
        std::vector<unsigned char> payload;
        const char* what;
    };
    const Case cases[] = {
        {GAME_NG_END_MATCH, {}, "end of match"},
        {GAME_NG_CONTINUE, {}, "next match"},
        {GAME_NG_TRIGGER_ON, {2}, "trigger output"},
        {NG_MSG_IDS, encodeIdRange(5, 6), "id grant"},
    };
    for (const Case& c : cases) {
        // The player goes first and the server second, each from the same fresh state. The
        // server's turn proves that the message works at all, without which the player's turn
        // would prove nothing.
        for (int sender : {3, 0}) {
            game.m_iState = GAME_STATE_PLAYING;
            game.m_NetScore.kills = 4;
            game.m_Level.m_Triggers[2].remoteState = false;
            game.m_bIdsReady = false;
            game.m_iMasterIdLimit = -1;
            game.onMessage(gameMessage(c.type, sender, c.payload));
            // One trace is enough, since the messages act in different places: the end of the
            // match shows in the state, the trigger output in remoteState, and the id grant in the
            // limit, which becomes 6 from the range (5, 6).
            const bool obeyed = game.m_iState != GAME_STATE_PLAYING || game.m_NetScore.kills != 4 ||
                                game.m_Level.m_Triggers[2].remoteState || game.m_iMasterIdLimit == 6;
            EXPECT_EQ(obeyed, sender == 0) << c.what << " from " << sender;
        }
    }
    // Checked apart from the table because a level name is only taken while the game has none.
    game.m_LevelName.clear();
    game.onMessage(gameMessage(GAME_NG_LOAD_LEVEL, 3, text("level1")));
    EXPECT_EQ(game.m_sServerLevel, "") << "a level named by a player";
}

TEST_F(GameNetTest, OnlyTheOwnerMovesOrDeletesItsReplicaAndAnnouncesOnlyItsOwn)
{
    announce(1000, 2, 2, CVertex());
    // The first update puts the monster into the arena at (1, 1), which gives the foreign update
    // below a position to disturb.
    sendUpdate(1000, 2, CVertex(1, 1, 0), 0.2);
    CGhostMonster* monster = game.m_GhostMonsters.at(2);
    sendUpdate(1000, 3, CVertex(-1, 0.5, 0), 0.2);
    EXPECT_NEAR(monster->m_Pos.x, 1, 1e-6) << "moved by somebody else";
    game.onMessage(gameMessage(NG_MSG_KILL_GHOST, 3, encodeInt(1000)));
    ASSERT_EQ(game.m_Ghosts.count(1000), 1u) << "deleted by somebody else";
    // Player 3 announces a hero for player 2, directly or as a replacement.
    const std::vector<unsigned char> record = recordAt(game, CVertex(), 0.15);
    // The sender is 3 but the payload names 2 as the owner, and this mismatch is what gets it
    // refused.
    game.onMessage(gameMessage(NG_MSG_NEW_GHOST, 3, encodeNewGhost(1001, 1, 2, record.data(), 44)));
    EXPECT_EQ(game.m_GhostHeroes.count(2), 0u);
    // A datagram may carry only the state of its sender's own objects.
    CNetMessage datagram = gameMessage(NG_MSG_NEW_GHOST, 3, encodeNewGhost(3000, 1, 3, record.data(), 44));
    datagram.overUdp = true;
    game.onMessage(datagram);
    EXPECT_EQ(game.m_GhostHeroes.count(3), 0u);
    sendUpdate(1000, 2, CVertex(0.5, 0, 0), 0.2);
    EXPECT_NEAR(monster->m_Pos.x, 0.5, 1e-6) << "the owner moves it";
    game.onMessage(gameMessage(NG_MSG_KILL_GHOST, 2, encodeInt(1000)));
    EXPECT_EQ(game.m_Ghosts.count(1000), 0u) << "the owner deletes it";
}

TEST_F(GameNetTest, ReplicaRecordsBeyondARealObjectAreRefusedAndTheReplicaDropped)
{
    const double nan = std::nan("");
    struct Case {
        CVertex pos;
        double radius, mass;
        const char* what;
    };
    // Each row spoils a single value and keeps the others ordinary, so a refusal can be traced to
    // that value.
    const Case cases[] = {
        {CVertex(0.5, 0, 0), 3, 1, "radius 3"},
        {CVertex(0.5, 0, 0), 1e19, 1, "radius 1e19"},
        {CVertex(0.5, 0, 0), 0.2, 0, "mass 0"},
        {CVertex(0.5, 0, 0), 0.2, nan, "mass NaN"},
        {CVertex(1e6, 0, 0), 0.2, 1, "far outside the arena"},
        {CVertex(nan, 0, 0), 0.2, 1, "position NaN"},
    };
    // Each row uses two ids, one for the refused announcement and one for the replica that gets
    // dropped. Six rows take 2000 to 2011, which leaves 2012 for the ball at the end.
    int id = 2000;
    for (const Case& c : cases) {
        CEntity master(&game);
        master.m_Pos = c.pos;
        master.m_dRadius = c.radius;
        master.m_dMass = c.mass;
        // A copy: every entity packs into one shared record.
        const unsigned char* packed = static_cast<const unsigned char*>(master.packState());
        const std::vector<unsigned char> record(packed, packed + 44);
        const unsigned char* bytes = record.data();
        // Announced with such a record: never built.
        game.onMessage(gameMessage(NG_MSG_NEW_GHOST, 4, encodeNewGhost(id, 2, 4, bytes, 44)));
        EXPECT_EQ(game.m_Ghosts.count(id), 0u) << c.what;
        // A real monster sent such an update: dropped.
        announce(id + 1, 2, 4, CVertex(2, 2, 0));
        // Without this check, the zero count after the update could also mean that the replica was
        // never built.
        ASSERT_EQ(game.m_Ghosts.count(id + 1), 1u) << c.what;
        game.onMessage(gameMessage(NG_MSG_UPDATE_GHOST, 4, encodeGhostUpdate(id + 1, bytes, 44)));
        EXPECT_EQ(game.m_Ghosts.count(id + 1), 0u) << c.what;
        // The owner's entry has to go too, or it would point at a deleted monster; the next row
        // announces a new one for the same player.
        EXPECT_EQ(game.m_GhostMonsters.count(4), 0u) << c.what;
        id += 2;
    }
    // A ball is the server's alone.
    const std::vector<unsigned char> ball = recordAt(game, CVertex(), 0.15);
    // Player 4 names itself as the owner and the record is ordinary, so only type 3 is at fault.
    // The same type from owner 0 is accepted in KilledReplicasAreRemovedAndDeleted.
    game.onMessage(gameMessage(NG_MSG_NEW_GHOST, 4, encodeNewGhost(id, 3, 4, ball.data(), 44)));
    EXPECT_EQ(game.m_Ghosts.count(id), 0u);
}

TEST_F(GameNetTest, AJoinerKeepsItsNamePromptThroughTheEndAndTheNextMatch)
{
    // During the start-up waits (the intro state): both change nothing but
    // the score.
    game.m_iState = GAME_STATE_INTRO;
    // Remembered to show below that neither message replaced the hero.
    CHero* hero = game.m_pHero;
    game.onMessage(gameMessage(GAME_NG_END_MATCH, 0, {}));
    game.onMessage(gameMessage(GAME_NG_CONTINUE, 0, {}));
    EXPECT_EQ(game.m_iState, GAME_STATE_INTRO);
    EXPECT_EQ(game.m_pHero, hero);
    // On the name prompt: the name stays to be typed; after it, the screen
    // the match is at.
    game.m_iState = GAME_STATE_TEXT_INPUT;
    // Starts as the countdown so that the end of the match has something to change; the next match
    // then has to set it back.
    game.m_iStateAfterText = GAME_STATE_COUNTDOWN;
    game.onMessage(gameMessage(GAME_NG_END_MATCH, 0, {}));
    EXPECT_EQ(game.m_iState, GAME_STATE_TEXT_INPUT);
    EXPECT_EQ(game.m_iStateAfterText, GAME_STATE_LEVEL_STATS);
    game.onMessage(gameMessage(GAME_NG_CONTINUE, 0, {}));
    EXPECT_EQ(game.m_iState, GAME_STATE_TEXT_INPUT);
    EXPECT_EQ(game.m_iStateAfterText, GAME_STATE_COUNTDOWN);
}

}  // namespace

namespace {

TEST_F(GameNetTest, AClientThatHearsNoLevelNameStopsAfterFiveSeconds)
{
    game.m_LevelName.clear();
    // This wait spins without pausing: it runs on the machine's clock.
    ticks::setAutomatic();
    // Read only after the switch to the machine's clock, since a manual reading could not be
    // compared with the later one.
    const int start = ticks::now();
    testing::internal::CaptureStderr();
    // Stays as it is if the wait returns without throwing, and the comparison below then fails
    // with a readable word.
    std::string message = "returned";
    try {
        game.waitForLevelName();
    } catch (const CException& e) {
        message = e.getMessage();
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(message, "Server did not send level information after 5 sec. ! Exiting.");
    // Only a lower bound, so a slow machine cannot fail the test.
    EXPECT_GE(ticks::now() - start, 5000);
    EXPECT_NE(err.find("Waiting for level name ... \n"), std::string::npos) << err;
}

}  // namespace
