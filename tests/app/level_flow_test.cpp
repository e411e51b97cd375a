/*
 * Follows levels from loading through attempts to the records kept about them. An attempt is
 * restarted, put into play, begun and ended by setting the hero's dead or finished flag; the next
 * update books the result under the level's name. Around this the tests check what must not carry
 * over from one attempt to the next, which level comes after a win or a loss, and where the camera
 * looks at the start. Failed loads end the program, except in the editor.
 */
#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "app/game.h"
#include "app/recorder.h"
#include "entities/ball.h"
#include "entities/contact.h"
#include "entities/hero.h"
#include "entities/monster.h"
#include "platform/ticks.h"
#include "tests/support/game_fixture.h"

namespace {

// The tests rely on these places: the hero at the origin, the monster 1.5 away along negative x,
// the ball off at (2,2).
const char* const SMALL_LEVEL =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
    "<persist version=\"0.95\">\n<persist_instances>\n  <instance type=\"CLevel\" id=\"0\">\n"
    "    <sequence name=\"m_BallsStart\" size=\"1\">\n      <element>(2,2,0)</element>\n    </sequence>\n"
    "    <member name=\"m_PlayerStart\">(0,0,0)</member>\n"
    "    <sequence name=\"m_MonstersStart\" size=\"1\">\n      <element>(-1.5,0,0)</element>\n    </sequence>\n"
    "    <member name=\"m_dSceneSize\">2.5</member>\n"
    "  </instance>\n</persist_instances>\n</persist>\n";

// An attempt time of 0 stands for a loss, and a stored best below 1 means there is none yet. So 12
// replaces -5, while 0 never replaces 40000.
TEST(LevelInfoMerge, OnlyAStrictlyBetterWinIsARecord)
{
    struct Case {
        int totalBest, attemptBest;
        bool record;
        int best;
    } cases[] = {
        {0, 40000, true, 40000},      // first win
        {40000, 40000, false, 40000}, // an equal time is not a record
        {40000, 39999, true, 39999},
        {40000, 0, false, 40000},     // a loss
        {-5, 12, true, 12},           // below 1 means none
        {0, 0, false, 0},
    };
    for (const Case& c : cases) {
        CLevelInfo total, attempt;
        total.m_iBestTime = c.totalBest;
        total.m_iDeaths = 2;
        attempt.m_iBestTime = c.attemptBest;
        attempt.m_iDeaths = 1;
        attempt.m_iVictories = c.attemptBest > 0;
        attempt.m_iAdrenalineGained = 3;
        EXPECT_EQ(total.merge(attempt), c.record) << c.totalBest << " <- " << c.attemptBest;
        EXPECT_EQ(total.m_iBestTime, c.best);
        EXPECT_EQ(total.m_iDeaths, 3) << "counters add up whatever the time";
        EXPECT_EQ(total.m_iAdrenalineGained, 3);
    }
}

// Each test gets a new game with the file levels/small beside it and loads that level itself.
class LevelFlowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fixture = new CGameFixture();
        fixture->dir().write("levels/small", SMALL_LEVEL);
    }
    CGame& game() { return fixture->game(); }

    // Plays one attempt of `ms` milliseconds, won or lost.
    void attempt(bool win, int ms)
    {
        // The state is set after the restart, so that the attempt is in play whatever state the
        // restart leaves. beginAttempt has to come before the clock moves, since the time of a win
        // is counted from there.
        game().restartLevel();
        game().m_iState = GAME_STATE_PLAYING;
        game().beginAttempt();
        ticks::advance(ms);
        (win ? game().m_pHero->m_bFinished : game().m_pHero->m_bDead) = true;
        // This update sees the flag and books the attempt in the records.
        game().update();
    }
    // Searches by name. The result refers into the game's own list, so it must not be kept across
    // a load or reset that changes the list. If the name is missing, the test is marked as failed
    // and goes on with an empty record.
    const CLevelInfo& record(const char* name)
    {
        for (const CLevelInfo& info : game().m_LevelInfos)
            if (info.m_Name == name)
                return info;
        ADD_FAILURE() << "no record for " << name;
        static const CLevelInfo none;
        return none;
    }

    CGameFixture* fixture = nullptr;
};

// The loss comes first, so its 10000 ms would show as the best time if losses counted. The first
// win then sets 40000, and the second adds a victory but no record.
TEST_F(LevelFlowTest, StatisticsOfALossThenTwoEqualWins)
{
    game().loadLevel("small", true);
    attempt(false, 10000);
    attempt(true, 40000);
    EXPECT_TRUE(game().m_bNewRecord);
    attempt(true, 40000);
    EXPECT_FALSE(game().m_bNewRecord) << "an equal time is not a record";
    const CLevelInfo& info = record("small");
    EXPECT_EQ(info.m_iDeaths, 1);
    EXPECT_EQ(info.m_iVictories, 2);
    EXPECT_EQ(info.m_iBestTime, 40000);
    EXPECT_EQ(game().m_CurrentInfo.m_iLastTime, 40000);
}

TEST_F(LevelFlowTest, ANewAttemptStartsTheMonstersAtRest)
{
    // The monsters are kept from one attempt to the next; the chase of the
    // last one must not carry over into the first moment of the next.
    game().loadLevel("small", true);
    game().restartLevel();
    ASSERT_EQ(game().m_Monsters.size(), 1u);
    CMonster* monster = game().m_Monsters[0];
    monster->m_Speed = CVertex(0.1, 0, 0);
    monster->m_Force = CVertex(0.01, 0, 0);
    monster->m_Pos = CVertex(1, 1, 0.2);
    game().restartLevel();
    ASSERT_EQ(game().m_Monsters[0], monster) << "the same monster is placed again";
    // The level file gives z as 0; the monster is placed its own radius above that, resting on the
    // floor.
    EXPECT_TRUE(monster->m_Pos.isClose(CVertex(-1.5, 0, monster->m_dRadius)));
    EXPECT_TRUE(monster->m_Speed.isClose(CVertex()));
    game().m_iState = GAME_STATE_PLAYING;
    game().beginAttempt();
    ticks::advance(30);
    game().update();
    // One frame of the pull towards the hero, 1.5 away, moves it a hair; at
    // the speed of a chase it would have gone 0.1.
    EXPECT_LT(planarDistance2(monster->m_Pos, CVertex(-1.5, 0, 0)), 0.01 * 0.01);
}

// Plays the whole way from death to the next GO with real key events, because the leftovers in
// question arise only in the frame of the death itself.
TEST_F(LevelFlowTest, EveryAttemptStartsWithTheHeroAtRestAtItsStart)
{
    // Death with Control+Right held and a ball touching in the death frame:
    // the push-off of the ball and the held key's force must not wait in the
    // dead hero for the countdown of the next attempt.
    game().loadLevel("small", true);
    game().restartLevel();
    game().m_iState = GAME_STATE_PLAYING;
    game().beginAttempt();
    fixture->keyDown(SDLK_RCTRL);
    fixture->keyDown(SDLK_RIGHT);
    fixture->frame();
    CHero* hero = game().m_pHero;
    ASSERT_EQ(game().m_Monsters.size(), 1u);
    ASSERT_EQ(game().m_Balls.size(), 1u);
    // The monster on one side and the ball on the other come within reach in the same frame, so
    // the hero dies in the frame in which the ball pushes him.
    game().m_Monsters[0]->m_Pos = CVertex(0.3, 0, 0.2);
    game().m_Balls.front()->m_Pos = CVertex(hero->m_Pos.x - 0.25, hero->m_Pos.y, 0.15);
    fixture->frame();
    ASSERT_TRUE(hero->m_bDead);
    for (int i = 0; i < 60; ++i)  // "Game over !" for 1.8 s, the keys still held
        fixture->frame();
    // Released only now, so the steering force was there in every frame the hero lay dead.
    fixture->keyUp(SDLK_RIGHT);
    fixture->keyUp(SDLK_RCTRL);
    fixture->press(SDLK_SPACE);  // statistics
    fixture->frame();
    fixture->press(SDLK_SPACE);  // next attempt: the countdown
    fixture->frame();
    ASSERT_EQ(game().m_iState, GAME_STATE_COUNTDOWN);
    const CVertex start(0, 0, hero->m_dRadius);
    // Checked after every frame, so a drift that ends before GO is noticed too.
    while (game().m_iState == GAME_STATE_COUNTDOWN) {
        fixture->frame();
        ASSERT_TRUE(hero->m_Pos.isClose(start)) << hero->m_Pos;
    }
    EXPECT_EQ(game().m_iState, GAME_STATE_PLAYING) << "GO";
    EXPECT_TRUE(hero->m_Pos.isClose(start)) << hero->m_Pos;
    // The countdown could hold the hero in place and still leave him a speed, so the speed is
    // checked by itself.
    EXPECT_LT(hero->m_Speed.length(), 1e-9) << hero->m_Speed;
}

// The first death is played and counts. The second attempt turns into a playback before its death
// is booked, so the count stays at 1.
TEST_F(LevelFlowTest, AReplayedAttemptCountsNothing)
{
    game().loadLevel("small", true);
    attempt(false, 1000);
    game().restartLevel();
    game().m_iState = GAME_STATE_PLAYING;
    game().beginAttempt();
    ticks::advance(100);
    game().m_pRecorder->start(RECORDER_PLAYING);
    game().m_pHero->m_bDead = true;
    game().update();
    EXPECT_EQ(record("small").m_iDeaths, 1);
}

// An index remembered from loading the level would be wrong after the insertion and outside the
// list after the reset. The result has to be booked by name, which adds the missing record anew.
TEST_F(LevelFlowTest, ProgressResetDuringAnAttemptNeverWritesOutsideTheRecords)
{
    game().loadLevel("small", true);
    game().restartLevel();
    CLevelInfo other;
    other.m_Name = "other";
    game().m_LevelInfos.insert(game().m_LevelInfos.begin(), other);  // shifts "small" to index 1
    game().resetProgress();
    ASSERT_TRUE(game().m_LevelInfos.empty());
    game().m_iState = GAME_STATE_PLAYING;
    game().beginAttempt();
    game().m_pHero->m_bDead = true;
    game().update();
    ASSERT_EQ(game().m_LevelInfos.size(), 1u);
    EXPECT_EQ(game().m_LevelInfos[0].m_Name, "small");
    EXPECT_EQ(game().m_LevelInfos[0].m_iDeaths, 1);
}

// The save file gives a record's name back as its first word; the record
// is found again under that word rather than added anew on every start.
TEST_F(LevelFlowTest, ANameWithASpaceKeepsOneRecordOverRuns)
{
    fixture->dir().write("levels/my level", SMALL_LEVEL);
    game().loadLevel("my level", true);
    attempt(false, 1000);
    // Each round stands for one run of the program: save, forget the records, read them back, load
    // the level and win once.
    for (int run = 0; run < 3; ++run) {
        ASSERT_TRUE(game().saveProgress());
        game().m_LevelInfos.clear();
        game().loadProgress();
        game().loadLevel("my level", true);
        attempt(true, 2000);
    }
    // Collects both spellings, so a second record under either name makes the count wrong. One
    // loss before the rounds and three wins in them must all be in the same record.
    std::vector<CLevelInfo> mine;
    for (const CLevelInfo& info : game().m_LevelInfos)
        if (info.m_Name == "my" || info.m_Name == "my level")
            mine.push_back(info);
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine[0].m_iDeaths, 1);
    EXPECT_EQ(mine[0].m_iVictories, 3);
}

// A null name asks for the current level of the progression. An index of 7 in a list of two goes
// back to 0 rather than to the last entry, and -3 is treated the same way. No file small2 is
// written, so picking that entry could not load.
TEST_F(LevelFlowTest, CurrentLevelOutsideTheProgressionStartsAtTheFirst)
{
    game().m_LevelFiles = {"small", "small2"};
    game().m_iCurrentLevel = 7;
    game().loadLevel(nullptr, true);
    EXPECT_EQ(game().m_iCurrentLevel, 0);
    EXPECT_EQ(game().m_LevelName, "small");
    EXPECT_FALSE(game().m_bCustomLevel);
    game().m_iCurrentLevel = -3;
    game().loadLevel(nullptr, true);
    EXPECT_EQ(game().m_LevelName, "small");
}

TEST_F(LevelFlowTest, StartKeyAdvancesOnlyAfterAWinOfTheProgression)
{
    fixture->dir().write("levels/second", SMALL_LEVEL);
    game().m_LevelFiles = {"small", "second"};
    game().m_iCurrentLevel = 0;
    game().loadLevel(nullptr, true);
    game().restartLevel();

    // A loss keeps the level, a win moves on, and a win of the last level goes round to the first.
    // Each step starts from the index the one before it left.
    struct Step {
        bool win;
        const char* expected;
        int index;
    } steps[] = {{false, "small", 0}, {true, "second", 1}, {true, "small", 0}};
    for (const Step& s : steps) {
        (s.win ? game().m_pHero->m_bFinished : game().m_pHero->m_bDead) = true;
        game().m_iState = GAME_STATE_LEVEL_STATS;
        // Another key must leave the statistics on the screen; the same call with Space then leads
        // on.
        game().onStartKey('x', 0, false);
        EXPECT_EQ(game().m_iState, GAME_STATE_LEVEL_STATS) << "only Space";
        game().onStartKey(GAME_KEY_SPACE, 0, false);
        EXPECT_EQ(game().m_iState, GAME_STATE_COUNTDOWN);
        EXPECT_EQ(game().m_LevelName, s.expected);
        EXPECT_EQ(game().m_iCurrentLevel, s.index);
        EXPECT_FALSE(game().m_pHero->m_bFinished);
    }

    // Loaded by name this time, although the level also stands in the progression's list.
    game().loadLevel("second", true);
    game().restartLevel();
    game().m_pHero->m_bFinished = true;
    game().onStartKey(GAME_KEY_SPACE, 0, false);
    EXPECT_EQ(game().m_LevelName, "second") << "a custom level is played again";
}

TEST_F(LevelFlowTest, LevelWithoutMonsterStartsLooksAlongY)
{
    game().loadLevel("small", true);
    game().m_Level.m_MonstersStart.clear();
    // A yaw that is plainly not 0, so that the value checked below must come from the restart.
    game().m_dCameraYaw = 2;
    game().restartLevel();
    EXPECT_TRUE(game().m_Monsters.empty());
    EXPECT_EQ(game().m_dCameraYaw, 0);
    game().m_iState = GAME_STATE_PLAYING;
    for (int i = 0; i < 5; ++i)
        fixture->frame(30);
    EXPECT_FALSE(game().m_pHero->m_bDead);
}

// The angle comes to pi / 2, and the view (-sin(yaw), cos(yaw)) is then (-1, 0), straight at the
// monster.
TEST_F(LevelFlowTest, CameraLooksFromTheHeroTowardsTheFirstMonster)
{
    game().loadLevel("small", true);
    game().restartLevel();
    // Monster at (-1.5, 0), hero at the origin: atan2(0, -1.5) - pi/2.
    EXPECT_NEAR(game().m_dCameraYaw, 3.141592653589793 - 1.570796326795, 1e-12);
}

using LevelFlowDeathTest = LevelFlowTest;

// EXPECT_EXIT makes each load in a child process, so the exit does not end the test program.
TEST_F(LevelFlowDeathTest, UnloadableLevelEndsTheProgramOutsideTheEditor)
{
    // Longer than common file systems allow for a file name, so it cannot be opened either, and
    // the error message has to cope with its length.
    const std::string longName(2000, 'x');
    for (const std::string& name : {std::string("missing"), longName}) {
        EXPECT_EXIT(game().loadLevel(name.c_str(), true), testing::ExitedWithCode(255), "Error: ") << name.size();
    }
}

TEST_F(LevelFlowTest, UnloadableLevelInTheEditorKeepsTheResetLevel)
{
    game().loadLevel("small", true);
    game().m_iState = GAME_STATE_EDITOR;
    testing::internal::CaptureStderr();
    game().loadLevel("missing", true);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Error: PERSIST: unable to open ./levels/missing !"), std::string::npos) << err;
    // The small level had a ball at (2,2). Its absence shows that the level was reset before the
    // file was opened.
    EXPECT_TRUE(game().m_Level.m_BallsStart.empty());
    ASSERT_EQ(game().m_Level.m_MonstersStart.size(), 1u);
    EXPECT_EQ(game().m_Level.m_MonstersStart[0], CVertex(-1.5, 0, 0));
    // The reset level is not empty: it has one monster start and eight borders, so the editor has
    // something to work on.
    EXPECT_EQ(game().m_Level.m_Borders.size(), 8u);
}

}  // namespace
