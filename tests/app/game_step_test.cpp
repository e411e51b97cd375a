// The game step through the real game and SDL's event queue: the turn of
// the hero's motion towards the view, braking beside the Control steering,
// the camera tilt of playback, the monsters in the countdown and after a win,
// and Escape after a win.

#include <gtest/gtest.h>
#include <SDL/SDL.h>

#include <cmath>
#include <string>

#include "app/game.h"
#include "app/main_loop.h"
#include "app/recorder.h"
#include "entities/hero.h"
#include "entities/monster.h"
#include "platform/ticks.h"
#include "tests/support/game_fixture.h"

namespace {

const double PI = 3.14159265358979323846;
const double TURN = 0.10471975511966666;

class GameStepTest : public ::testing::Test {
protected:
    // One game per test: the window it opens holds SDL's event queue.
    void start(const char* level)
    {
        fixture.reset(new CGameFixture(level));
        game().m_iState = GAME_STATE_PLAYING;
        game().beginAttempt();
    }

    CGame& game() { return fixture->game(); }
    CHero& hero() { return *game().m_pHero; }
    CVertex view() const
    {
        const double yaw = fixture->game().m_dCameraYaw;
        return CVertex(-std::sin(yaw), std::cos(yaw), 0);
    }
    CVertex side() const
    {
        const double yaw = fixture->game().m_dCameraYaw + PI / 2;
        return CVertex(-std::sin(yaw), std::cos(yaw), 0);
    }
    static double angleBetween(const CVertex& a, const CVertex& b)
    {
        return std::acos(a.dot(b) / (a.length() * b.length()));
    }

    std::unique_ptr<CGameFixture> fixture;
};

struct TurnCase {
    const char* name;
    double angle;  // of the motion from the view direction, anticlockwise
    bool control;
};

class GameTurnTest : public GameStepTest, public ::testing::WithParamInterface<TurnCase> {};

// The motion is turned about the vertical by -2t, t = pi * (d x v).z: towards
// the view when moving forwards, towards its back when moving backwards, not
// at all while Control is held. Braking (no steering key) acts with the
// velocity of before the turn.
TEST_P(GameTurnTest, MotionTurnsTowardsTheView)
{
    const TurnCase c = GetParam();
    start(nullptr);
    const CVertex d = view();
    const CVertex v0 = (d * std::cos(c.angle) + side() * std::sin(c.angle)) * 0.05;
    hero().m_Speed = v0;
    if (c.control)
        fixture->keyDown(SDLK_LCTRL);
    fixture->frame(30);
    CVertex turned = v0;
    if (!c.control) {
        const double t = (d.dot(v0) > 0 ? d.cross(v0) : d.cross(-v0)).z * PI;
        turned = CVertex(std::cos(2 * t) * v0.x + std::sin(2 * t) * v0.y,
                         -std::sin(2 * t) * v0.x + std::cos(2 * t) * v0.y, 0);
    }
    const CVertex expected = turned - v0 * (0.7 * 0.02);
    EXPECT_NEAR(hero().m_Speed.x, expected.x, 1e-12);
    EXPECT_NEAR(hero().m_Speed.y, expected.y, 1e-12);

    const CVertex axis = d.dot(v0) > 0 ? d : -d;
    if (c.control) {
        EXPECT_NEAR(angleBetween(hero().m_Speed, axis), angleBetween(v0, axis), 1e-12);
    } else {
        EXPECT_LT(angleBetween(hero().m_Speed, axis), angleBetween(v0, axis) - 0.01);
    }
}

INSTANTIATE_TEST_SUITE_P(Motions, GameTurnTest,
                         ::testing::Values(TurnCase{"forwardLeft", 0.3, false},
                                           TurnCase{"forwardRight", -0.4, false},
                                           TurnCase{"backwardLeft", PI - 0.3, false},
                                           TurnCase{"backwardRight", -PI + 0.5, false},
                                           TurnCase{"withControl", 0.3, true}),
                         [](const ::testing::TestParamInfo<TurnCase>& info) { return info.param.name; });

// Control with Left strafes without braking; Control with Right strafes and
// still brakes.
TEST_F(GameStepTest, ControlRightStrafesAndStillBrakes)
{
    struct Case {
        int key;
        double sideForce;
        bool brakes;
    } cases[] = {{SDLK_LEFT, 0.002, false}, {SDLK_RIGHT, -0.002, true}};
    start(nullptr);
    for (const Case& c : cases) {
        const double yaw = game().m_dCameraYaw;
        const CVertex v0 = view() * 0.05;
        hero().m_Speed = v0;
        fixture->keyDown(SDLK_LCTRL);
        fixture->keyDown(c.key);
        fixture->frame(30);
        fixture->keyUp(c.key);
        fixture->keyUp(SDLK_LCTRL);
        pumpEvents();
        const CVertex expected = v0 + (side() * c.sideForce - (c.brakes ? v0 * 0.02 : CVertex())) * 0.7;
        EXPECT_NEAR(hero().m_Speed.x, expected.x, 1e-12) << c.key;
        EXPECT_NEAR(hero().m_Speed.y, expected.y, 1e-12) << c.key;
        EXPECT_EQ(game().m_dCameraYaw, yaw) << "Control: no turn";
    }
}

// Up and Down tilt the camera only while an attempt is played back, by six
// degrees per 30 ms, within the pitch limits.
TEST_F(GameStepTest, PitchKeysTiltTheCameraOnlyInPlayback)
{
    start("level0");
    // Nothing may end the attempt before the recording below is long enough.
    for (CMonster* monster : game().m_Monsters)
        delete monster;
    game().m_Monsters.clear();
    const double pitch = game().m_dCameraPitch;
    fixture->keyDown(SDLK_UP);
    fixture->frame(30);
    fixture->keyUp(SDLK_UP);
    EXPECT_EQ(game().m_dCameraPitch, pitch) << "Up steers in play";

    // A recording long enough for the tilts below.
    for (int i = 0; i < 60; ++i)
        fixture->frame(30);
    ASSERT_FALSE(hero().m_bDead);
    hero().m_bDead = true;
    fixture->frame(30);
    fixture->press('r');
    fixture->frame(30);
    ASSERT_TRUE(game().isPlayingBack());
    fixture->keyDown(SDLK_DOWN);
    fixture->frame(30);
    EXPECT_NEAR(game().m_dCameraPitch, pitch - TURN, 1e-12);
    fixture->frame(15);
    EXPECT_NEAR(game().m_dCameraPitch, pitch - 1.5 * TURN, 1e-12);
    for (int i = 0; i < 20; ++i)
        fixture->frame(30);
    EXPECT_EQ(game().m_dCameraPitch, 0.196349540849375);
    fixture->keyUp(SDLK_DOWN);
    fixture->keyDown(SDLK_UP);
    fixture->frame(30);
    EXPECT_NEAR(game().m_dCameraPitch, 0.196349540849375 + TURN, 1e-12);
    for (int i = 0; i < 20; ++i)
        fixture->frame(30);
    EXPECT_EQ(game().m_dCameraPitch, 1.570796326795);
}

// A monster with a speed stands still while the countdown runs (resting on
// the floor) and again once the hero has won.
TEST_F(GameStepTest, MonstersRestInTheCountdownAndStopAfterAWin)
{
    start("level0");
    ASSERT_FALSE(game().m_Monsters.empty());
    CMonster& monster = *game().m_Monsters.front();

    game().m_iState = GAME_STATE_COUNTDOWN;
    game().m_iStateTicks = ticks::now();
    const CVertex at = monster.m_Pos;
    monster.m_Speed = CVertex(0.05, 0, 0);
    monster.m_Pos.z = 0.7;
    fixture->frame(30);
    ASSERT_EQ(game().m_iState, GAME_STATE_COUNTDOWN);
    EXPECT_EQ(monster.m_Pos, CVertex(at.x, at.y, monster.m_dRadius));

    game().m_iState = GAME_STATE_PLAYING;
    fixture->frame(30);
    EXPECT_NE(monster.m_Pos.x, at.x) << "moves in play";

    hero().m_bFinished = true;
    const CVertex won = monster.m_Pos;
    monster.m_Speed = CVertex(0.05, 0, 0);
    fixture->frame(30);
    fixture->frame(30);
    EXPECT_EQ(monster.m_Pos, won) << "stands still after the win";
}

using GameEscapeDeathTest = GameStepTest;

// Escape saves and quits; right after a win it first moves the progression
// on (from the last level to the first), never after a loss or in a replay
// file.
TEST_F(GameEscapeDeathTest, EscapeAfterAWinAdvancesTheProgression)
{
    struct Case {
        const char* name;
        bool won;
        bool replayFile;
        int saved;
    } cases[] = {{"won", true, false, 0}, {"lost", false, false, 4}, {"replay", true, true, 4}};
    start(nullptr);
    for (const Case& c : cases) {
        game().m_LevelFiles = {"level0", "level1", "level2", "level3", "level4"};
        game().m_iCurrentLevel = 4;
        hero().m_bFinished = c.won;
        hero().m_bDead = !c.won;
        game().m_bPlayingReplayFile = c.replayFile;
        std::remove("vorbix.save");
        EXPECT_EXIT(
            {
                fixture->press(SDLK_ESCAPE);
                pumpEvents();
            },
            testing::ExitedWithCode(0), "")
            << c.name;
        const std::string save = fixture->dir().read("vorbix.save");
        EXPECT_NE(save.find("<member name=\"m_iCurrentLevel\">" + std::to_string(c.saved) + "</member>"),
                  std::string::npos)
            << c.name << "\n" << save;
        EXPECT_EQ(game().m_iCurrentLevel, 4) << "the parent process is untouched";
    }
}

}  // namespace
