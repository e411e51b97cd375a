/*
 * Drives the game through simulated input and checks what one frame makes of it. Most tests queue
 * key events and then either run a frame of a chosen length, which also moves the game on, or only
 * pump the events; the mouse look test calls the game's handlers directly. Expected values are
 * worked out from the frame length, so a key that is still held acts again in the next frame.
 * Tests therefore release a key before they measure something else.
 */
#include <gtest/gtest.h>
#include <SDL/SDL.h>

#include <cmath>
#include <cstring>
#include <fstream>

#include "app/frame_clock.h"
#include "app/game.h"
#include "app/main_loop.h"
#include "entities/hero.h"
#include "gfx/texture.h"
#include "platform/ticks.h"
#include "tests/support/game_fixture.h"

namespace {

// The turn of a 30 ms frame in radians: 1.570796326795 / 15, which agrees with six degrees to
// about 14 decimals.
const double TURN = 0.10471975511966666;

// The game in play on the built-in level, with its countdown skipped.
class InputTest : public ::testing::Test {
protected:
    // Setting the state by hand skips the countdown; beginAttempt then starts the attempt as the
    // game would.
    void SetUp() override
    {
        fixture = new CGameFixture();
        game().m_iState = GAME_STATE_PLAYING;
        game().beginAttempt();
    }
    CGame& game() { return fixture->game(); }
    CGameFixture* fixture = nullptr;
};

// In degrees: 6 to the left for 30 ms and 3 more for 15 ms make 9. The 200 ms frame counts as 50
// ms and turns 10 to the right, so the view ends 1 degree right of where it began.
TEST_F(InputTest, LeftTurnsSixDegreesPer30ms)
{
    const double yaw = game().m_dCameraYaw;
    fixture->keyDown(SDLK_LEFT);
    fixture->frame(30);
    EXPECT_NEAR(game().m_dCameraYaw, yaw + TURN, 1e-12);
    fixture->frame(15);
    EXPECT_NEAR(game().m_dCameraYaw, yaw + 1.5 * TURN, 1e-12);
    fixture->keyUp(SDLK_LEFT);
    fixture->keyDown(SDLK_RIGHT);
    fixture->frame(200);
    EXPECT_NEAR(game().m_dCameraYaw, yaw + 1.5 * TURN - 50.0 / 30 * TURN, 1e-12) << "a long frame counts 50 ms";
}

TEST_F(InputTest, ControlLeftStrafesInsteadOfTurning)
{
    const double yaw = game().m_dCameraYaw;
    fixture->keyDown(SDLK_LCTRL);
    fixture->keyDown(SDLK_LEFT);
    for (int i = 0; i < 5; ++i)
        fixture->frame(30);
    EXPECT_EQ(game().m_dCameraYaw, yaw);
    // The hero moved to the left of the view: s = (-sin(yaw + pi/2), cos(yaw + pi/2)).
    const CVertex side(-std::sin(yaw + 1.570796326795), std::cos(yaw + 1.570796326795), 0);
    const CVertex& v = game().m_pHero->m_Speed;
    // The dot product is the speed to the left. The cross product below is the part along the
    // view, which must vanish.
    EXPECT_GT(v.dot(side), 0.001);
    EXPECT_NEAR(v.x * side.y - v.y * side.x, 0, 1e-9) << "straight sideways";
}

// A 30 ms frame takes the share 0.7 * k off the speed: 0.05 becomes 0.0493 without Space and
// 0.0465 with it.
TEST_F(InputTest, BrakingIsHarderWithSpace)
{
    struct Case {
        bool space;
        double k;
    } cases[] = {{false, 0.02}, {true, 0.1}};
    for (const Case& c : cases) {
        // Puts the hero back to the start, so that the second case does not begin with the speed
        // left by the first.
        game().restartLevel();
        game().m_iState = GAME_STATE_PLAYING;
        // Moving along the view: the turn towards the view changes nothing.
        const double yaw = game().m_dCameraYaw;
        const CVertex d(-std::sin(yaw), std::cos(yaw), 0);
        game().m_pHero->m_Speed = d * 0.05;
        if (c.space)
            fixture->keyDown(SDLK_SPACE);
        fixture->frame(30);
        if (c.space)
            fixture->keyUp(SDLK_SPACE);
        const double expected = 0.05 * (1 - 0.7 * c.k);
        EXPECT_NEAR(game().m_pHero->m_Speed.length(), expected, 1e-9) << "space " << c.space;
        // Lets the game take in the release of Space before the next case begins.
        fixture->frame(30);
    }
}

TEST_F(InputTest, UpPushesAlongTheView)
{
    const double yaw = game().m_dCameraYaw;
    const CVertex d(-std::sin(yaw), std::cos(yaw), 0);
    fixture->keyDown(SDLK_UP);
    fixture->frame(30);
    // The hero starts from rest, so there is no speed to brake and the result is the push alone:
    // 0.002 * 0.7 = 0.0014.
    EXPECT_NEAR(game().m_pHero->m_Speed.dot(d), 0.002 * 0.7, 1e-9);
}

// Shift+B gives a small b, and minus and Space add nothing. After bob7 only 27 of the 40 x fit,
// which makes 31 characters; Backspace then takes off one.
TEST_F(InputTest, TextEntryTakesLettersAndDigitsUpTo31)
{
    game().m_iState = GAME_STATE_TEXT_INPUT;
    game().m_iStateAfterText = GAME_STATE_COUNTDOWN;
    fixture->press(SDLK_BACKSPACE);
    fixture->press(SDLK_b, KMOD_LSHIFT);
    fixture->press(SDLK_o);
    fixture->press(SDLK_b);
    fixture->press(SDLK_7);
    fixture->press(SDLK_MINUS);
    fixture->press(SDLK_SPACE);
    pumpEvents();
    EXPECT_STREQ(game().m_szText, "bob7");
    for (int i = 0; i < 40; ++i)
        fixture->press(SDLK_x);
    pumpEvents();
    EXPECT_EQ(std::strlen(game().m_szText), 31u);
    fixture->press(SDLK_BACKSPACE);
    pumpEvents();
    EXPECT_EQ(std::strlen(game().m_szText), 30u);
    // Moves the clock on, so that the state's start time checked below can only be right if Return
    // sets it anew.
    ticks::advance(500);
    fixture->press(SDLK_RETURN);
    pumpEvents();
    EXPECT_EQ(game().m_iState, GAME_STATE_COUNTDOWN);
    EXPECT_EQ(game().m_iStateTicks, ticks::now());
}

// Ten pixels turn the view by 0.157 radians, nine degrees: moving up raises the pitch, moving left
// raises the yaw. The jump to -1000 would add some 17 radians and stops at the upper limit.
TEST_F(InputTest, MouseLookTurnsWhileTheLeftButtonIsHeld)
{
    const double pitch = game().m_dCameraPitch, yaw = game().m_dCameraYaw;
    game().onMouseMotion(100, 100);
    EXPECT_EQ(game().m_dCameraYaw, yaw) << "no button, no turn";
    game().onMouseButton(1, SDL_MOUSEBUTTONDOWN, 100, 100);
    game().onMouseMotion(100, 90);
    EXPECT_NEAR(game().m_dCameraPitch, pitch + 0.1570796326795, 1e-12);
    game().onMouseMotion(90, 90);
    EXPECT_NEAR(game().m_dCameraYaw, yaw + 0.1570796326795, 1e-12);
    game().onMouseMotion(90, -1000);
    EXPECT_EQ(game().m_dCameraPitch, 1.570796326795) << "clamped";
    game().onMouseButton(1, SDL_MOUSEBUTTONUP, 90, -1000);
    // With the button up, this long way down would lower the pitch if the motion still counted.
    game().onMouseMotion(500, 500);
    EXPECT_EQ(game().m_dCameraPitch, 1.570796326795);
    game().onMouseButton(3, SDL_MOUSEBUTTONDOWN, 0, 0);
    EXPECT_FALSE(game().m_bMouseLook) << "the right button turns only in the editor";
}

TEST_F(InputTest, ThreeScreenshotsShowThePicture)
{
    // Draws one picture before the first key. Each F12 then gets a frame of its own, and the
    // missing scrshot003.tga below shows that one press writes one file.
    fixture->frame(30);
    for (int i = 0; i < 3; ++i) {
        fixture->press(SDLK_F12);
        fixture->frame(30);
    }
    for (const char* name : {"scrshot000.tga", "scrshot001.tga", "scrshot002.tga"}) {
        CTexture* shot = loadTexture(name);
        ASSERT_NE(shot, nullptr) << name;
        EXPECT_EQ(shot->m_iWidth, fixture->window().width());
        EXPECT_EQ(shot->m_iHeight, fixture->window().height());
        // Adds up all three bytes of each pixel but divides by the number of pixels, so the limit
        // of 20 is for red, green and blue together.
        long sum = 0;
        for (int i = 0; i < shot->m_iWidth * shot->m_iHeight * 3; ++i)
            sum += shot->m_pData[i];
        EXPECT_GT(sum / (shot->m_iWidth * shot->m_iHeight), 20) << name << " is not black";
        delete shot;
    }
    EXPECT_FALSE(std::ifstream("scrshot003.tga").good());
}

// The same key in the same state: only the hero's death makes it lead on to the statistics.
TEST_F(InputTest, SpaceWhileAliveDoesNothingAndAfterDeathShowsTheStatistics)
{
    fixture->press(SDLK_SPACE);
    fixture->frame(30);
    EXPECT_EQ(game().m_iState, GAME_STATE_PLAYING);
    game().m_pHero->m_bDead = true;
    fixture->press(SDLK_SPACE);
    fixture->frame(30);
    EXPECT_EQ(game().m_iState, GAME_STATE_LEVEL_STATS);
}

TEST_F(InputTest, ZoomKeysMoveTheCameraAtOneRateWhateverTheFrameRateButNotWhileTyping)
{
    // 0.2 per 30 ms: the same 90 ms of a held key at 100, 33 and 20 frames a second.
    const int frameLengths[] = {10, 30, 45};
    // The longest frame, 45 ms, stays below the 50 ms at which a frame is cut off; a longer one
    // would zoom less than its time.
    for (const int ms : frameLengths) {
        const double distance = game().m_dCameraDistance;
        fixture->keyDown(SDLK_o);
        fixture->frame(ms);  // the key arrives in this frame
        // Measured from after the frame that brings the key, so only frames with the key held
        // throughout count.
        const double before = game().m_dCameraDistance;
        // Runs 9, 3 or 2 frames, 90 ms in each case, which makes 3 * 0.2 = 0.6.
        for (int t = 0; t < 90; t += ms)
            fixture->frame(ms);
        EXPECT_NEAR(game().m_dCameraDistance - before, 0.6, 1e-9) << ms << " ms frames";
        fixture->keyUp(SDLK_o);
        fixture->frame(ms);
        // I comes closer (P pauses the game).
        fixture->keyDown(SDLK_i);
        fixture->frame(ms);
        fixture->keyUp(SDLK_i);
        fixture->frame(ms);
        EXPECT_GT(game().m_dCameraDistance, distance) << "i moves back by one frame's step";
    }
    const double distance = game().m_dCameraDistance;
    game().m_iState = GAME_STATE_TEXT_INPUT;
    fixture->keyDown(SDLK_p);
    fixture->frame(30);
    EXPECT_NEAR(game().m_dCameraDistance, distance, 1e-12);
}

}  // namespace

namespace {

TEST_F(InputTest, TabEntersTheEditorAndTabLeavesItForACountdown)
{
    fixture->press(SDLK_TAB);
    fixture->frame(30);
    EXPECT_EQ(game().m_iState, GAME_STATE_EDITOR);
    EXPECT_STREQ(game().m_szText, "empty") << "the level name, for the editor's prompts";
    // Entering the editor fills the text buffer that text entry also uses.
    ticks::advance(100);
    fixture->press(SDLK_TAB);
    pumpEvents();
    // Leaving the editor starts a countdown from the present moment; the 100 ms above make an old
    // start time show.
    EXPECT_EQ(game().m_iState, GAME_STATE_COUNTDOWN);
    EXPECT_EQ(game().m_iStateTicks, ticks::now());
    EXPECT_EQ(game().m_dFlashLevel, 0.6);
}

}  // namespace
