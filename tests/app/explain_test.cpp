// The game explains itself: the intro gives way after its first second, P
// and F1 stop a single-player game, the goal card comes before a level's
// first attempt only, the first death on the first level is explained, and
// R on the statistics replays the attempt.

#include <gtest/gtest.h>
#include <SDL/SDL.h>

#include <cstdlib>
#include <string>

#include "app/game.h"
#include "app/main_loop.h"
#include "app/recorder.h"
#include "entities/hero.h"
#include "gfx/explain_texts.h"
#include "platform/ticks.h"
#include "sound/sound.h"
#include "tests/support/game_fixture.h"

namespace {

// Read by the exit handler that the F1 test registers: while this is true, any normal exit of the
// process turns into exit code 3.
bool s_bExitFails = false;

// A press reaches the game only through the event queue: one pass reads it.
void pressNow(CGameFixture& fixture, int key, int modifiers = 0)
{
    fixture.press(key, modifiers);
    pumpEvents();
}

TEST(IntroSkip, AKeyEndsTheIntroOnlyAfterItsFirstSecond)
{
    CGameFixture fixture;
    CGame& game = fixture.game();
    ASSERT_EQ(game.m_iState, GAME_STATE_INTRO);
    const int start = game.m_iStateTicks;

    // 999 and 1000 ms after the state began are the two sides of the limit: the last moment a key
    // is ignored and the first at which it counts.
    ticks::setManual(ticks::later(start, 999));
    pressNow(fixture, SDLK_x);
    fixture.frame(1);
    EXPECT_EQ(game.m_iIntroDone, 0) << "a key in the first second does nothing";
    EXPECT_EQ(game.m_iState, GAME_STATE_INTRO);

    ticks::setManual(ticks::later(start, 1000));
    pressNow(fixture, SDLK_x);
    EXPECT_EQ(game.m_iIntroDone, 1);
    EXPECT_EQ(game.m_iIntroTexture, 0u) << "the relief is freed as at the intro's end";
    fixture.frame(10);
    EXPECT_EQ(game.m_iState, GAME_STATE_TITLE) << "the next frame shows the title";
    EXPECT_EQ(game.m_iCountdownShown, 0);

    // The key that skipped is spent: Space now starts the countdown.
    pressNow(fixture, SDLK_SPACE);
    EXPECT_EQ(game.m_iState, GAME_STATE_COUNTDOWN);
}

// The handler is called directly, without the event queue. The left button is tried too early and
// the right one after 1.5 s, so the limit holds for clicks as well and the skip is not tied to the
// left button.
TEST(IntroSkip, AClickEndsItToo)
{
    CGameFixture fixture;
    CGame& game = fixture.game();
    game.onMouseButton(1, SDL_MOUSEBUTTONDOWN, 10, 10);
    EXPECT_EQ(game.m_iIntroDone, 0);
    ticks::setManual(ticks::later(game.m_iStateTicks, 1500));
    game.onMouseButton(3, SDL_MOUSEBUTTONDOWN, 10, 10);
    EXPECT_EQ(game.m_iIntroDone, 1);
}

// The game in play on the built-in level, the hero rolling.
class PlayingGame : public ::testing::Test {
protected:
    // The state is set by hand, which passes over intro, title and countdown; beginAttempt() then
    // starts the attempt. The speed along x makes m_Pos.x the measure of whether the game moves.
    void SetUp() override
    {
        fixture = new CGameFixture();
        game().m_iState = GAME_STATE_PLAYING;
        game().beginAttempt();
        game().m_pHero->m_Speed = CVertex(0.02, 0, 0);
    }
    CGame& game() { return fixture->game(); }
    CGameFixture* fixture = nullptr;
};

TEST_F(PlayingGame, PStopsEverythingAndTheAttemptsTimeLeavesThePauseOut)
{
    fixture->frame(30);
    const CVertex before = game().m_pHero->m_Pos;
    const int played = ticks::since(game().m_iLevelStartTicks);
    pressNow(*fixture, SDLK_p);
    EXPECT_TRUE(game().m_bPaused);
    EXPECT_TRUE(ticks::isHeld());
    // setPaused() changes nothing on a silent sound object, so this expectation needs a sound
    // device that could be opened.
    EXPECT_TRUE(CSound::get()->isPaused()) << "a looping alarm would go on";
    // 100 frames of 50 ms let 5000 ms pass at the clock's source while now() stands still. The
    // release adds those 5000 ms to the time held, so the one 30 ms frame after it brings the
    // attempt to exactly played + 30.
    for (int i = 0; i < 100; ++i)
        fixture->frame(50);
    EXPECT_EQ(game().m_pHero->m_Pos.x, before.x) << "nothing moves";
    EXPECT_EQ(ticks::since(game().m_iLevelStartTicks), played) << "5 s of pause are not played time";

    // Keys of play wait for the end of the pause.
    game().m_pHero->m_bDead = true;
    // Space after a death otherwise leads on to the statistics. The hero is only marked dead for
    // this one press and must live again before the pause ends, or he would not roll on below.
    pressNow(*fixture, SDLK_SPACE);
    EXPECT_EQ(game().m_iState, GAME_STATE_PLAYING);
    game().m_pHero->m_bDead = false;

    pressNow(*fixture, SDLK_p);
    EXPECT_FALSE(game().m_bPaused);
    EXPECT_FALSE(ticks::isHeld());
    EXPECT_FALSE(CSound::get()->isPaused());
    fixture->frame(30);
    EXPECT_GT(game().m_pHero->m_Pos.x, before.x);
    EXPECT_EQ(ticks::since(game().m_iLevelStartTicks), played + 30);
}

// The help holds the clock by itself, without setting m_bPaused, so the game has two separate
// reasons to stand still.
TEST_F(PlayingGame, F1ShowsTheHelpAndStopsTheGameAndEscapeClosesItWithoutQuitting)
{
    const CVertex before = game().m_pHero->m_Pos;
    pressNow(*fixture, SDLK_F1);
    EXPECT_TRUE(game().m_bHelpShown);
    EXPECT_TRUE(ticks::isHeld());
    fixture->frame(50);
    EXPECT_EQ(game().m_pHero->m_Pos.x, before.x);
    pressNow(*fixture, SDLK_p);
    EXPECT_FALSE(game().m_bPaused) << "the help takes the keys";
    // Quitting here would end this process: an exit while guarded fails it.
    s_bExitFails = true;
    // The handler stays registered for the rest of the process, which is why the flag is lowered
    // right after the key press: the test program's own exit must keep its result. _Exit ends the
    // process at once with code 3, so a quit cannot pass for a success.
    std::atexit([] {
        if (s_bExitFails)
            std::_Exit(3);
    });
    pressNow(*fixture, SDLK_ESCAPE);
    s_bExitFails = false;
    EXPECT_FALSE(game().m_bHelpShown);
    EXPECT_FALSE(ticks::isHeld());

    // F1 toggles; under a pause the help closes into the pause.
    pressNow(*fixture, SDLK_p);
    // The clock's hold is a flag and not a count, so a single release() would end it for the pause
    // too. Closing the help must therefore leave the clock held while the game is paused.
    pressNow(*fixture, SDLK_F1);
    pressNow(*fixture, SDLK_F1);
    EXPECT_FALSE(game().m_bHelpShown);
    EXPECT_TRUE(ticks::isHeld()) << "still paused";
}

// P is a camera key in the editor, as the cases of the next test show, so it must not pause there.
TEST_F(PlayingGame, TheEditorHasItsOwnHelpAndNoPause)
{
    game().m_iState = GAME_STATE_EDITOR;
    pressNow(*fixture, SDLK_F1);
    pressNow(*fixture, SDLK_p);
    EXPECT_FALSE(game().m_bHelpShown);
    EXPECT_FALSE(game().m_bPaused);
    EXPECT_FALSE(ticks::isHeld());
}

TEST_F(PlayingGame, OIMoveTheCameraInPlayAndOPInTheEditor)
{
    struct SCase {
        int state;
        int key;
        double change;
    };
    const SCase cases[] = {
        {GAME_STATE_PLAYING, SDLK_o, 0.2},  {GAME_STATE_PLAYING, SDLK_i, -0.2},
        {GAME_STATE_TITLE, SDLK_i, -0.2},   {GAME_STATE_EDITOR, SDLK_p, -0.2},
        {GAME_STATE_EDITOR, SDLK_i, 0.0},
    };
    for (const SCase& c : cases) {
        game().m_iState = c.state;
        // Read anew for each case, since the camera stays where the case before left it.
        const double distance = game().m_dCameraDistance;
        game().m_Keys[c.key] = 1;
        fixture->frame(30);
        game().m_Keys[c.key] = 0;
        EXPECT_NEAR(game().m_dCameraDistance, distance + c.change, 1e-12) << c.state << " " << c.key;
    }
}

TEST_F(PlayingGame, RIntheStatisticsWatchesTheAttemptAgain)
{
    fixture->frame(30);
    game().m_pHero->m_bDead = true;
    fixture->frame(30);  // the attempt ends
    pressNow(*fixture, SDLK_SPACE);
    ASSERT_EQ(game().m_iState, GAME_STATE_LEVEL_STATS);
    pressNow(*fixture, SDLK_r);
    // A replay runs in the same state as play; only isPlayingBack() tells the two apart.
    EXPECT_EQ(game().m_iState, GAME_STATE_PLAYING);
    EXPECT_TRUE(game().isPlayingBack());
}

TEST(GoalCard, ShowsDuringTheCountdownOfALevelsFirstAttemptOnly)
{
    CGameFixture fixture;
    CGame& game = fixture.game();
    game.m_iState = GAME_STATE_COUNTDOWN;
    // The state was set by hand, so its start has to be stamped too, or the countdown would be
    // measured from an older moment.
    game.m_iStateTicks = ticks::now();
    EXPECT_TRUE(game.isGoalCardShown());
    EXPECT_EQ(goalCardDescription(game.m_Level.m_sDescription), TEXT_GOAL) << "the built-in level has none";
    // Bounded to 200 frames of 30 ms, 6 s in all, so that a countdown that never ends fails the
    // check below instead of hanging the test.
    for (int i = 0; i < 200 && game.m_iState == GAME_STATE_COUNTDOWN; ++i)
        fixture.frame(30);
    ASSERT_EQ(game.m_iState, GAME_STATE_PLAYING);
    EXPECT_FALSE(game.isGoalCardShown());
    game.restartLevel();
    game.m_iState = GAME_STATE_COUNTDOWN;
    EXPECT_FALSE(game.isGoalCardShown()) << "the level has been played in this run";
}

TEST(GoalCard, TheDescriptionIsTheLevelFilesCommentAndTheCountsWhatItHolds)
{
    CGameFixture fixture;
    CGame& game = fixture.game();
    game.m_Level.m_sDescription = "Open the gate";
    game.m_Level.m_BallsStart.assign(3, CVertex(1, 1, 0));
    ASSERT_TRUE(game.saveLevel("described"));
    // Emptied so that the text found after loading can only have come from the file.
    game.m_Level.m_sDescription.clear();
    ASSERT_TRUE(game.loadLevel("described", true));
    EXPECT_EQ(game.m_Level.m_sDescription, "Open the gate");
    // A description of nothing but blanks counts as none and gives the general goal text.
    EXPECT_EQ(goalCardDescription(" \t"), TEXT_GOAL);
    // Between them the two calls take each noun through its singular and its plural; zero takes
    // the plural.
    EXPECT_EQ(goalCardCounts(3, 1, 0), "3 balls \u00b7 1 monster \u00b7 0 gates");
    EXPECT_EQ(goalCardCounts(1, 2, 1), "1 ball \u00b7 2 monsters \u00b7 1 gate");
}

TEST(DeathExplained, TheFirstDeathOnTheFirstLevelOfTheRunOnly)
{
    CGameFixture fixture;
    CGame& game = fixture.game();
    // The order of this list makes level0 the first level of the run.
    game.m_LevelFiles = {"level0", "level1"};
    // A ball far away: the attempts are not won at once.
    game.m_Level.m_BallsStart.assign(1, CVertex(2, 2, 0));
    struct SStep {
        const char* level;
        bool explained;
    };
    // Dies on level1, then twice on level0: only the first of those says why.
    const SStep steps[] = {{"level1", false}, {"level0", true}, {"level0", false}};
    // The order of the steps matters: dying on level1 first shows that a death elsewhere does not
    // use up the explanation that level0 still has to give.
    for (const SStep& step : steps) {
        game.m_LevelName = step.level;
        game.m_CurrentInfo.m_Name = step.level;
        game.restartLevel();
        game.m_iState = GAME_STATE_PLAYING;
        game.beginAttempt();
        fixture.frame(30);
        game.m_pHero->m_bDead = true;
        // Asked both before and after the frame that ends the attempt: the explanation has to be
        // there from the moment of death and must not vanish, or appear late, with the change.
        EXPECT_EQ(game.isDeathExplained(), step.explained) << step.level << ", before the attempt ends";
        fixture.frame(30);
        EXPECT_EQ(game.isDeathExplained(), step.explained) << step.level;
        game.m_pRecorder->start(RECORDER_PLAYING);
        EXPECT_FALSE(game.isDeathExplained()) << "a replay does not explain";
        // Stopped again so that the next step's death is not taken for part of a replay.
        game.m_pRecorder->stop();
    }
}

}  // namespace
