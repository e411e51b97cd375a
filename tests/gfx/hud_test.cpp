/*
 * Checks the HUD's timing rules as plain functions, then the overlay it draws, largely by
 * comparing pixels. HudGame runs a whole CGame on null audio and a test window, with a clock that
 * moves only when a test sets it. For an expected text, the same font draws it alone, the area is
 * copied out and compared byte for byte with that area of the HUD's frame. All pictures share one
 * framebuffer, so each must be copied before the next is drawn. Drawing the HUD also changes the
 * game: it marks wins, starts sounds and ends countdowns.
 */
#include <AL/al.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/frame_clock.h"
#include "app/game.h"
#include "app/recorder.h"
#include "entities/ball.h"
#include "entities/hero.h"
#include "gfx/font.h"
#include "gfx/gl.h"
#include "gfx/hud.h"
#include "gfx/overlay.h"
#include "gfx/texture.h"
#include "platform/ticks.h"
#include "sound/sound.h"
#include "tests/support/audio_capture.h"
#include "tests/support/gl_window.h"
#include "tests/support/temp_dir.h"

namespace {

// ---------------------------------------------------------------- timing rules

TEST(HudClock, SplitsMillisecondsIntoMinutesSecondsAndTenths)
{
    struct SCase {
        int ms;
        int minutes, seconds, tenths;
        const char* text;
    };
    // The last field is the count of tenths modulo 100, so it repeats the last digit of the
    // seconds: 65432 ms is 654 tenths, which gives 54. Likewise 59999 ms is 599 tenths and gives
    // 99.
    const SCase cases[] = {
        {65432, 1, 5, 54, "01:05:54"},     // the tenths count wraps at 100, not at 10
        {0, 0, 0, 0, "00:00:00"},
        {59999, 0, 59, 99, "00:59:99"},
        {3600000, 0, 0, 0, "00:00:00"},    // an hour wraps the minutes
        {-500, 0, 0, 0, "00:00:00"},       // a clock read before its start
    };
    for (const SCase& c : cases) {
        const CClockFields f = clockFields(c.ms);
        EXPECT_EQ(f.minutes, c.minutes) << c.ms;
        EXPECT_EQ(f.seconds, c.seconds) << c.ms;
        EXPECT_EQ(f.tenths, c.tenths) << c.ms;
        char text[16];
        formatClock(c.ms, text, sizeof(text));
        EXPECT_STREQ(text, c.text) << c.ms;
    }
}

TEST(HudCountdown, ShowsThreeTwoOneGoOverTheLongCountdownAndOnlyGoOverTheShortOne)
{
    // The sound is an index from 0 to 3, for three ticks and the go sound. The fraction is the
    // part of the current second that has passed, which drives the fade.
    struct SCase {
        int elapsed, duration;
        bool visible, finished;
        const char* text;
        int sound;
        double fraction;
    };
    // The steps are counted back from the end: the last second is GO! whatever the duration, and
    // the first second shows nothing. So 1000 ms is "3" in the long countdown but already GO! in
    // the short one. At exactly the duration the last step is held with fraction 1, and only one
    // millisecond later is the countdown finished.
    const SCase cases[] = {
        {0, 5000, false, false, "", 0, 0},
        {999, 5000, false, false, "", 0, 0},
        {1000, 5000, true, false, "3", 0, 0.0},
        {1250, 5000, true, false, "3", 0, 0.25},
        {2500, 5000, true, false, "2", 1, 0.5},
        {3999, 5000, true, false, "1", 2, 0.999},
        {4000, 5000, true, false, "GO!", 3, 0.0},
        {5000, 5000, true, false, "GO!", 3, 1.0},   // the last millisecond: GO! fully faded, no fifth sound
        {5001, 5000, false, true, "", 0, 0},
        {999, 2000, false, false, "", 0, 0},
        {1000, 2000, true, false, "GO!", 3, 0.0},
        {1500, 2000, true, false, "GO!", 3, 0.5},
        {2000, 2000, true, false, "GO!", 3, 1.0},
        {2001, 2000, false, true, "", 0, 0},
    };
    for (const SCase& c : cases) {
        const CCountdownFrame f = countdownFrame(c.elapsed, c.duration);
        const std::string where = std::to_string(c.elapsed) + " of " + std::to_string(c.duration);
        EXPECT_EQ(f.visible, c.visible) << where;
        EXPECT_EQ(f.finished, c.finished) << where;
        // The other fields have no expected value while nothing is shown.
        if (!c.visible)
            continue;
        EXPECT_STREQ(f.text, c.text) << where;
        EXPECT_EQ(f.sound, c.sound) << where;
        // The number runs 3, 2, 1, 0 as the sound index runs 0 to 3, so 0 stands for GO!.
        EXPECT_EQ(f.number, 3 - c.sound) << where;
        EXPECT_NEAR(f.fraction, c.fraction, 1e-9) << where;
    }
    EXPECT_EQ(countdownDuration(true, false), 5000);
    EXPECT_EQ(countdownDuration(false, false), 2000);
    EXPECT_EQ(countdownDuration(true, true), 2000) << "network games always count down 2 seconds";
}

TEST(HudBlink, ShowsDuringOddPeriods)
{
    // At 100650 ms, 2013 periods of 50, 503 of 200 and 335 of 300 have passed, all odd counts.
    for (const int period : {50, 200, 300})
        EXPECT_TRUE(isBlinkOn(100650, period)) << period;
    // After 2^31 ms of uptime the tick count is negative: the blinking goes on
    // with the same rhythm as SDL's unsigned counter.
    EXPECT_EQ(isBlinkOn(-1, 300), ((0xffffffffu / 300) % 2) != 0);
    // Read as unsigned, -1 is 4294967295, in period 14316557 of 300 ms, and -301 lies one period
    // earlier. One count is odd and the other even, so the two must differ.
    EXPECT_NE(isBlinkOn(-1, 300), isBlinkOn(-301, 300));
    EXPECT_FALSE(isBlinkOn(0, 300));
    EXPECT_FALSE(isBlinkOn(299, 300));
    EXPECT_TRUE(isBlinkOn(300, 300));
    EXPECT_TRUE(isBlinkOn(599, 300));
    EXPECT_FALSE(isBlinkOn(600, 300));
    EXPECT_FALSE(isBlinkOn(1000, 0)) << "no period, no blinking text";
}

// ---------------------------------------------------------------- drawn HUD

const int START_TICKS = 100000;

// A game with its resources, the built-in empty level started, the hero
// alive, and the given balls (hidden ones count as dead).
class HudGame : public ::testing::Test {
protected:
    void SetUp() override { start(256, 256); }

    // The order matters: audio and clock are set before the game exists, and the window before
    // loadResources, which needs a GL context for its textures. g_pGame is set as well because
    // game code reaches the game through that global. Subclasses call this with another size in
    // place of the 256 by 256 default.
    void start(int width, int height)
    {
        useNullAudio();
        ticks::setManual(START_TICKS);
        m_pDir = std::make_unique<CTempDir>(true);
        m_pWindow = std::make_unique<CTestWindow>(width, height);
        m_pGame = new CGame();
        g_pGame = m_pGame;
        m_pGame->m_iScreenWidth = width;
        m_pGame->m_iScreenHeight = height;
        m_pGame->loadResources();
        m_pGame->loadLevel(nullptr, true);
        m_pGame->restartLevel();
        m_pGame->m_iFps = -1;
        // A fatal failure during SetUp keeps the test body from running, so the tests can use the
        // hero without a check of their own.
        ASSERT_NE(m_pGame->m_pHero, nullptr);
    }

    void TearDown() override
    {
        // The game is the process's one game; the process ends with the test.
        ticks::setAutomatic();
    }

    // Replaces the level's balls. The visible ones come first in the list: setBalls(1, 2) leaves
    // ball 0 shown and balls 1 and 2 hidden, which the HUD counts as one ball left. With no
    // visible ball the attempt counts as won the next time the HUD is drawn while playing.
    void setBalls(int visible, int hidden)
    {
        for (CBall* ball : m_pGame->m_Balls)
            delete ball;
        m_pGame->m_Balls.clear();
        for (int i = 0; i < visible + hidden; ++i) {
            CBall* ball = new CBall(m_pGame->m_pHero, m_pGame, &m_pGame->m_Balls);
            ball->m_bHidden = i >= visible;
            m_pGame->m_Balls.push_back(ball);
        }
    }

    void clear() const
    {
        // Black is what the tests take for "nothing drawn": a brightest value of 0 means that no
        // text touched the area.
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    // The RGB bytes of an area given in overlay units (y downwards).
    std::vector<unsigned char> area(double x0, double y0, double x1, double y1) const
    {
        // glReadPixels counts rows from the bottom, so the y range is flipped and its ends
        // swapped. In a 256 pixel window, y from 0.85 to 1 becomes rows 0 to 37. Bounds are cut to
        // whole pixels, so two areas can be compared only when they were read with the same
        // numbers.
        const int w = m_pWindow->width(), h = m_pWindow->height();
        const int px0 = int(x0 * w), px1 = int(x1 * w);
        const int py0 = int((1 - y1) * h), py1 = int((1 - y0) * h);
        std::vector<unsigned char> rgb(size_t(px1 - px0) * (py1 - py0) * 3);
        // The default alignment of 4 pads each row: an area 179 pixels wide has rows of 537 bytes,
        // which would be written 540 apart and run past the end of the vector.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(px0, py0, px1 - px0, py1 - py0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        return rgb;
    }

    // Returns the largest byte of all three channels, and 0 for an empty area.
    static int brightest(const std::vector<unsigned char>& rgb)
    {
        int top = 0;
        for (const unsigned char c : rgb)
            top = std::max(top, int(c));
        return top;
    }

    // The pixels of one text drawn alone in the same area, as the reference
    // the HUD's drawing must reproduce.
    std::vector<unsigned char> reference(double x, double y, double size, const char* text, double x0, double y0,
                                         double x1, double y1) const
    {
        // Wipes the window first, so a HUD picture that is still needed must have been copied out
        // before this call.
        clear();
        beginOverlay();
        m_pGame->m_pFont->drawText(x, y, size, text);
        endOverlay();
        return area(x0, y0, x1, y1);
    }

    // Reads the full width, because where a centred text starts depends on its measured width.
    std::vector<unsigned char> centredReference(double y, double size, const char* text, double y0, double y1) const
    {
        clear();
        beginOverlay();
        drawCentredText(*m_pGame->m_pFont, y, size, text);
        endOverlay();
        return area(0, y0, 1, y1);
    }

    // Draws one real HUD frame, with its effects on the game. Several calls in a row are several
    // frames, so a flag such as m_bFinished set by the first is still set for the next.
    std::vector<unsigned char> hud(double x0, double y0, double x1, double y1) const
    {
        clear();
        m_pGame->drawHud();
        return area(x0, y0, x1, y1);
    }

    // Declared in this order so that the window is destroyed before the folder.
    std::unique_ptr<CTempDir> m_pDir;
    std::unique_ptr<CTestWindow> m_pWindow;
    CGame* m_pGame = nullptr;
};

TEST_F(HudGame, CountsTheBallsThatAreNotHidden)
{
    m_pGame->m_iState = GAME_STATE_PLAYING;
    setBalls(1, 2);
    const std::vector<unsigned char> one = reference(0.01, 0.9, 0.1, "1 Balls", 0, 0.85, 0.7, 1);
    const std::vector<unsigned char> three = reference(0.01, 0.9, 0.1, "3 Balls", 0, 0.85, 0.7, 1);
    // Without this, a font that drew both digits alike, or an area that missed the text, would let
    // the next check pass for a wrong count.
    ASSERT_NE(one, three) << "the comparison must tell the counts apart";
    EXPECT_EQ(hud(0, 0.85, 0.7, 1), one);
    EXPECT_FALSE(m_pGame->m_pHero->m_bFinished);
}

TEST_F(HudGame, TheLastBallGoneWinsOnlyWhilePlaying)
{
    setBalls(0, 1);
    const int states[] = {GAME_STATE_COUNTDOWN, GAME_STATE_LEVEL_STATS, GAME_STATE_TEXT_INPUT, GAME_STATE_EDITOR};
    for (const int state : states) {
        m_pGame->m_iState = state;
        // The clock also stands at START_TICKS, so no time has passed in the state and the
        // countdown case cannot run out and turn into play.
        m_pGame->m_iStateTicks = START_TICKS;
        m_pGame->drawHud();
        EXPECT_FALSE(m_pGame->m_pHero->m_bFinished) << "state " << state;
    }

    m_pGame->m_iState = GAME_STATE_PLAYING;
    // The references are drawn before the first HUD frame, which is the one that sets m_bFinished.
    const std::vector<unsigned char> wellDone = reference(0.2, 0.5, 0.1, "Well done !", 0.2, 0.5, 0.9, 0.6);
    const std::vector<unsigned char> space = reference(0.2, 0.6, 0.1, "(press space)", 0.2, 0.6, 0.9, 0.7);
    const std::vector<unsigned char> replay = reference(0.2, 0.7, 0.1, "(R for replay)", 0.2, 0.7, 0.9, 0.8);
    EXPECT_EQ(hud(0.2, 0.5, 0.9, 0.6), wellDone);
    EXPECT_TRUE(m_pGame->m_pHero->m_bFinished);
    EXPECT_EQ(hud(0.2, 0.6, 0.9, 0.7), space);
    EXPECT_EQ(hud(0.2, 0.7, 0.9, 0.8), replay);
}

TEST_F(HudGame, ADeadHeroSeesGameOverAndNoBallCount)
{
    m_pGame->m_iState = GAME_STATE_PLAYING;
    setBalls(2, 0);
    // Both balls are still visible, so no win can hide the message or set m_bFinished.
    m_pGame->m_pHero->m_bDead = true;
    const std::vector<unsigned char> over = reference(0.2, 0.5, 0.1, "Game over !", 0.2, 0.5, 0.9, 0.6);
    EXPECT_EQ(hud(0.2, 0.5, 0.9, 0.6), over);
    EXPECT_EQ(brightest(hud(0, 0.88, 0.7, 1)), 0) << "no ball count over a dead hero";
    EXPECT_FALSE(m_pGame->m_pHero->m_bFinished);
}

TEST_F(HudGame, AReplayShowsNoEndMessagesNoGaugeButTheBlinkingMarkAndItsLength)
{
    m_pGame->m_iState = GAME_STATE_PLAYING;
    setBalls(0, 1);
    // A full gauge, so that its absence in the replay below is clearly visible.
    m_pGame->m_pHero->m_iAdrenaline = 100;

    // Live: the gauge's frame and full bar at the top left.
    EXPECT_GT(brightest(hud(0.02, 0.02, 0.2, 0.05)), 100);
    EXPECT_GT(brightest(hud(0.2, 0.5, 0.9, 0.6)), 100) << "Well done ! while live";

    m_pGame->m_pRecorder->m_iMode = RECORDER_PLAYING;
    // The live frames above have already set the flag. It is cleared so that the check below shows
    // the replay setting it by itself.
    m_pGame->m_pHero->m_bFinished = false;
    ticks::setManual(300 * 400);  // an even period: REPLAY hidden
    EXPECT_EQ(brightest(hud(0.2, 0.5, 0.9, 0.8)), 0) << "no Well done ! in a replay";
    EXPECT_TRUE(m_pGame->m_pHero->m_bFinished) << "the replayed win is still a win";
    EXPECT_EQ(brightest(hud(0.0, 0.0, 0.3, 0.07)), 0) << "no gauge in a replay";
    EXPECT_EQ(brightest(hud(0, 0.05, 1, 0.1)), 0);
    // One period of 300 ms later the count is odd and the mark is in its shown half.
    ticks::setManual(300 * 401);
    const std::vector<unsigned char> mark = centredReference(0.05, 0.05, "REPLAY", 0.05, 0.1);
    EXPECT_GT(brightest(mark), 100);
    EXPECT_EQ(hud(0, 0.05, 1, 0.1), mark);

    // Nothing recorded yet: the clock reads zero.
    char clock[16];
    formatClock(m_pGame->m_pRecorder->lastHeroTime(), clock, sizeof(clock));
    EXPECT_EQ(hud(0, 0.15, 1, 0.18), centredReference(0.15, 0.03, clock, 0.15, 0.18));

    m_pGame->m_pHero->m_bDead = true;
    EXPECT_EQ(brightest(hud(0.2, 0.5, 0.9, 0.8)), 0) << "no Game over ! in a replay";
}

// Steps a countdown in 10 ms frames and records every sound the HUD starts
// on the game's source. Each sound found playing is stopped at once, so a
// sound started again on a later frame is seen again.
struct SCountdownRun {
    // The three vectors grow together, one entry for each sound heard, so the same index in each
    // refers to the same sound.
    std::vector<int> shown;       // m_iCountdownShown after each change
    std::vector<unsigned> buffers;
    std::vector<float> pitches;
    int frames = 0;
    // The game's state after the last frame; -1 until the run is over.
    int endState = -1;
};

// Drives the HUD through a countdown from 0 up to and including lastElapsed: 5000 gives 501
// frames. It restarts the state clock but leaves m_iCountdownShown as it was, so a second run
// starts with the number the first one ended on.
SCountdownRun runCountdown(CGame& game, int lastElapsed)
{
    SCountdownRun run;
    const ALuint source = CSound::get()->sourceName(game.m_iSoundSource);
    game.m_iState = GAME_STATE_COUNTDOWN;
    game.m_iStateTicks = START_TICKS;
    for (int elapsed = 0; elapsed <= lastElapsed; elapsed += 10) {
        ticks::setManual(START_TICKS + elapsed);
        glClear(GL_COLOR_BUFFER_BIT);
        game.drawHud();
        ++run.frames;
        // The source itself is asked, not the game, so the result is what was really started and
        // with which buffer and pitch.
        ALint state = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING) {
            ALint buffer = 0;
            ALfloat pitch = 0;
            alGetSourcei(source, AL_BUFFER, &buffer);
            alGetSourcef(source, AL_PITCH, &pitch);
            run.shown.push_back(game.m_iCountdownShown);
            run.buffers.push_back(unsigned(buffer));
            run.pitches.push_back(pitch);
            alSourceStop(source);
        }
    }
    run.endState = game.m_iState;
    return run;
}

TEST_F(HudGame, TheFirstCountdownPlaysThreeTicksAndGoThenStartsPlay)
{
    CSound* sound = CSound::get();
    ASSERT_FALSE(sound->isMuted());
    m_pGame->m_bFirstStart = true;
    const SCountdownRun run = runCountdown(*m_pGame, 5000);
    EXPECT_EQ(run.endState, GAME_STATE_COUNTDOWN) << "5000 ms have not yet passed";
    EXPECT_FALSE(m_pGame->m_bLevelRunning);
    // Fatal on a mismatch, because the loop below indexes four entries of the buffers and pitches.
    // The final 0 is the number of GO!.
    ASSERT_EQ(run.shown, (std::vector<int>{3, 2, 1, 0}));
    const unsigned expected[4] = {sound->bufferName(m_pGame->m_iSoundTick1), sound->bufferName(m_pGame->m_iSoundTick2),
                                  sound->bufferName(m_pGame->m_iSoundTick3), sound->bufferName(m_pGame->m_iSoundGo)};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(run.buffers[i], expected[i]) << i;
        EXPECT_FLOAT_EQ(run.pitches[i], 0.8f) << i;
    }
    EXPECT_NE(expected[0], expected[3]) << "the go sound differs from the ticks";

    // The first frame past the duration ends the countdown, and the level's start time is taken
    // from that frame's clock. Without the extra millisecond the state would still be the
    // countdown.
    ticks::setManual(START_TICKS + 5001);
    m_pGame->drawHud();
    EXPECT_EQ(m_pGame->m_iState, GAME_STATE_PLAYING);
    EXPECT_TRUE(m_pGame->m_bLevelRunning) << "the attempt began";
    EXPECT_EQ(m_pGame->m_iLevelStartTicks, START_TICKS + 5001);
    ALfloat pitch = 0;
    alGetSourcef(sound->sourceName(m_pGame->m_iSoundSource), AL_PITCH, &pitch);
    EXPECT_FLOAT_EQ(pitch, 1.0f) << "play starts at the normal pitch";
    EXPECT_EQ(m_pGame->m_iCountdownShown, 0);
}

TEST_F(HudGame, ARestartCountdownIsSilentAndShowsOnlyGo)
{
    // The long countdown ran before: m_iCountdownShown stays at GO!.
    m_pGame->m_bFirstStart = true;
    // Leaves m_iCountdownShown at 0. A sound starts only when the shown number changes, and the
    // short countdown shows nothing but GO!, also 0, so the second run has no change to play a
    // sound for.
    runCountdown(*m_pGame, 5000);
    m_pGame->m_bFirstStart = false;
    const SCountdownRun run = runCountdown(*m_pGame, 2000);
    EXPECT_TRUE(run.shown.empty()) << run.shown.size() << " countdown sounds";
    EXPECT_EQ(run.endState, GAME_STATE_COUNTDOWN);

    // Between 1 and 2 seconds, GO! in the middle of the screen.
    ticks::setManual(START_TICKS + 1000);
    clear();
    m_pGame->drawHud();
    const std::vector<unsigned char> shown = area(0.2, 0.3, 0.8, 0.7);
    clear();
    // At 1000 ms the fade fraction of GO! is 0, so the reference is the text at full strength,
    // under the blending set here.
    beginOverlay();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    drawMiddleText(*m_pGame->m_pFont, 0.2, "GO!");
    endOverlay();
    EXPECT_EQ(shown, area(0.2, 0.3, 0.8, 0.7));

    ticks::setManual(START_TICKS + 2001);
    m_pGame->drawHud();
    EXPECT_EQ(m_pGame->m_iState, GAME_STATE_PLAYING);
    EXPECT_TRUE(m_pGame->m_bLevelRunning);
}

TEST_F(HudGame, TheFlashFadesWithinASecondAndTheIntroWhitensItsLastSecond)
{
    struct SCase {
        int state;
        int elapsed;
        double intensity;
        double grey;  // expected, 0..1
    };
    // Outside the intro the grey is the intensity times 1 - elapsed / 1000, down to 0: 0.6 at 500
    // ms gives 0.3. In the intro it rises instead from 11000 to 12000 ms and then holds: 0.8 at
    // 11750 ms gives 0.8 * 0.75 = 0.6.
    const SCase cases[] = {
        {GAME_STATE_PLAYING, 0, 0.6, 0.6},      {GAME_STATE_PLAYING, 500, 0.6, 0.3},
        {GAME_STATE_PLAYING, 250, 1.0, 0.75},   {GAME_STATE_PLAYING, 1000, 0.6, 0.0},
        {GAME_STATE_PLAYING, 1500, 0.6, 0.0},   {GAME_STATE_TITLE, 100, 1.0, 0.9},
        {GAME_STATE_INTRO, 5000, 1.0, 0.0},     {GAME_STATE_INTRO, 10500, 1.0, 0.0},
        {GAME_STATE_INTRO, 11500, 1.0, 0.5},    {GAME_STATE_INTRO, 11750, 0.8, 0.6},
        {GAME_STATE_INTRO, 12000, 1.0, 1.0},    {GAME_STATE_INTRO, 14000, 0.6, 0.6},
    };
    for (const SCase& c : cases) {
        m_pGame->m_iState = c.state;
        m_pGame->m_iStateTicks = START_TICKS;
        m_pGame->m_dFlashLevel = c.intensity;
        ticks::setManual(START_TICKS + c.elapsed);
        clear();
        m_pGame->drawFlash();
        // Two points near opposite corners and one in the middle, since the flash must cover the
        // whole window evenly.
        for (const auto& xy : {std::pair<int, int>{5, 5}, {128, 128}, {250, 200}}) {
            const std::vector<unsigned char> p = m_pWindow->readPixel(xy.first, xy.second);
            // The tolerance, in steps of 255, leaves room for rounding in the colour buffer.
            EXPECT_NEAR(p[0], c.grey * 255, 1.5) << "state " << c.state << " at " << c.elapsed << " ms";
            EXPECT_EQ(p[0], p[1]);
            EXPECT_EQ(p[1], p[2]);
        }
    }
}

TEST_F(HudGame, TheNameBoxDimsItsAreaAndShowsPromptAndText)
{
    std::snprintf(m_pGame->m_szPrompt, sizeof(m_pGame->m_szPrompt), "Enter level name:");
    std::snprintf(m_pGame->m_szText, sizeof(m_pGame->m_szText), "bob7");
    clear();
    m_pGame->drawNameBox();
    // Grey 0.5 blended by its own colour over black: a quarter.
    const std::vector<unsigned char> corner = m_pWindow->readPixel(int(0.07 * 256), int((1 - 0.68) * 256));
    // The colour serves as its own blend factor, so 0.5 * 0.5 * 255 is 63.75.
    EXPECT_NEAR(corner[0], 64, 1.5);
    EXPECT_EQ(m_pWindow->readPixel(int(0.02 * 256), 128)[0], 0) << "outside the box";
    // Both areas are copied now, because the reference below is drawn into the same window.
    const std::vector<unsigned char> prompt = area(0, 0.4, 1, 0.5);
    const std::vector<unsigned char> text = area(0, 0.5, 1, 0.6);

    // The texts alone, over the same grey.
    clear();
    beginOverlay();
    glEnable(GL_BLEND);
    // With this blending the black left under the box matters: the result is the source times
    // itself plus the background times one minus the source.
    glBlendFunc(GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR);
    glColor3d(0.5, 0.5, 0.5);
    drawOverlayQuad(0.05, 0.3, 0.9, 0.4);
    glDisable(GL_BLEND);
    glColor3d(1, 1, 1);
    drawCentredText(*m_pGame->m_pFont, 0.4, 0.1, "Enter level name:");
    drawCentredText(*m_pGame->m_pFont, 0.5, 0.1, "bob7");
    endOverlay();
    EXPECT_EQ(prompt, area(0, 0.4, 1, 0.5));
    EXPECT_EQ(text, area(0, 0.5, 1, 0.6));
}

// The statistics of a level played twice, the last attempt a record.
void fillStats(CGame& game)
{
    game.m_LevelName = "level2";
    game.m_LevelInfos.clear();
    CLevelInfo total;
    total.m_Name = "level2";
    total.m_iAdrenalineGained = 5;
    total.m_iAdrenalineUsed = 3;
    total.m_iDeaths = 1;
    total.m_iVictories = 1;
    total.m_iBestTime = 40000;
    game.m_LevelInfos.push_back(total);
    game.m_CurrentInfo = total;
    // The index ties the current attempt to the entry just added to m_LevelInfos, from which the
    // statistics take their totals. The attempt has its own gained and used counts, 2 and 1
    // against totals of 5 and 3, so a line that mixed them up would read differently.
    game.m_CurrentInfo.m_iIndex = 0;
    game.m_CurrentInfo.m_iAdrenalineGained = 2;
    game.m_CurrentInfo.m_iAdrenalineUsed = 1;
    game.m_CurrentInfo.m_iLastTime = 40000;
    game.m_bNewRecord = true;
}

TEST_F(HudGame, TheStatisticsBlinkANewBestTime)
{
    fillStats(*m_pGame);
    const double step = 0.06 * 1.1;
    const double bestY = 0.4 + 5 * step;
    // Draws the statistics at tick t and returns only the strip of the best time, the one line
    // expected to change with the clock.
    auto bestLine = [&](int t) {
        ticks::setManual(t);
        clear();
        m_pGame->drawStats();
        return area(0, bestY, 1, bestY + 0.06);
    };
    const std::vector<unsigned char> line =
        reference(0.05, bestY, 0.06, "Best time 00:40:00", 0, bestY, 1, bestY + 0.06);
    // The line blinks with a period of 500 ms: count 301 is odd and shown, 302 even and hidden.
    // The last check repeats 302 without a new record, so only the flag can account for the
    // difference.
    EXPECT_EQ(bestLine(500 * 301), line);
    EXPECT_EQ(brightest(bestLine(500 * 302)), 0) << "a new record blinks";
    m_pGame->m_bNewRecord = false;
    EXPECT_EQ(bestLine(500 * 302), line) << "an old record stays";

    const double playedY = 0.4 + 4 * step;
    clear();
    m_pGame->drawStats();
    EXPECT_EQ(area(0, playedY, 1, playedY + 0.06),
              reference(0.05, playedY, 0.06, "Time played 00:40:00", 0, playedY, 1, playedY + 0.06));

    // A record that the progress reset removed is not read.
    m_pGame->m_LevelInfos.clear();
    clear();
    m_pGame->drawStats();
    // With m_LevelInfos empty, index 0 no longer refers to an entry, and the total falls back to
    // the attempt's own count: 2 instead of 5.
    EXPECT_EQ(area(0, 0.4, 1, 0.4 + 0.06),
              reference(0.05, 0.4, 0.06, "2 (2 tot) Adrenaline gained", 0, 0.4, 1, 0.46));
}

// A tick count at which both alarms (periods 200 and 50 ms) and the REPLAY
// mark (300 ms) are in their shown half.
const int ALARMS_SHOWN_TICKS = 100650;

TEST_F(HudGame, TheReplayOfALostAttemptShowsTheAlarms)
{
    m_pGame->m_iState = GAME_STATE_PLAYING;
    setBalls(2, 0);
    CHero& hero = *m_pGame->m_pHero;
    hero.m_bDead = true;  // a lost attempt replayed from memory: dead from the start
    hero.m_iAdrenalineState = CHero::ADRENALINE_RUSH;
    hero.m_bInDanger = true;
    ticks::setManual(ALARMS_SHOWN_TICKS);

    clear();
    beginOverlay();
    drawMiddleText(*m_pGame->m_pFont, 0.1, "Adrenaline !!");
    endOverlay();
    // A single line of height 0.1 in the middle covers y from 0.45 to 0.55, well inside this area.
    const std::vector<unsigned char> rush = area(0, 0.4, 1, 0.6);
    const std::vector<unsigned char> warning = centredReference(0, 0.05, "WARNING", 0, 0.05);
    // If a reference were black, the comparisons with it would say nothing about the alarms.
    ASSERT_GT(brightest(rush), 100);
    ASSERT_GT(brightest(warning), 100);

    // Live, a dead hero hears no alarm (and "Game over !" takes the middle).
    EXPECT_EQ(brightest(hud(0.3, 0, 0.7, 0.05)), 0) << "no WARNING over a dead hero";
    EXPECT_NE(hud(0, 0.4, 1, 0.6), rush);

    // Only the recorder's mode changes here, so the alarms appear because of the replay and
    // nothing else.
    m_pGame->m_pRecorder->m_iMode = RECORDER_PLAYING;
    EXPECT_EQ(hud(0, 0.4, 1, 0.6), rush) << "Adrenaline !! in the replay of a lost attempt";
    EXPECT_EQ(hud(0, 0, 1, 0.05), warning) << "WARNING in the replay of a lost attempt";
}

// Every screen keeps its texts apart: the HUD gives way where an end message
// or the statistics are shown.
TEST_F(HudGame, NoTextFallsOnAnother)
{
    CHero& hero = *m_pGame->m_pHero;
    ticks::setManual(ALARMS_SHOWN_TICKS);

    // Space during a replay shows the statistics while the playback waits:
    // the screen is the statistics alone, without the replay mark and clock
    // over its title or the alarms over its lines.
    fillStats(*m_pGame);
    // No ball is left, both alarms are on and the clock is in their shown half, so every text that
    // could collide is due at once.
    setBalls(0, 1);
    hero.m_iAdrenalineState = CHero::ADRENALINE_RUSH;
    hero.m_bInDanger = true;
    m_pGame->m_iState = GAME_STATE_LEVEL_STATS;
    m_pGame->m_pRecorder->m_iMode = RECORDER_PLAYING;
    clear();
    m_pGame->drawStats();
    const std::vector<unsigned char> statsAlone = area(0, 0, 1, 1);
    // The HUD is drawn first and the statistics over it. Any HUD text left in the frame makes it
    // differ from the statistics drawn alone.
    clear();
    m_pGame->drawHud();
    m_pGame->drawStats();
    EXPECT_EQ(area(0, 0, 1, 1), statsAlone) << "HUD text over the statistics of a replay";

    // The name box over the arena: nothing of the HUD shows through it.
    m_pGame->m_iState = GAME_STATE_TEXT_INPUT;
    std::snprintf(m_pGame->m_szPrompt, sizeof(m_pGame->m_szPrompt), "Enter you name:");
    std::snprintf(m_pGame->m_szText, sizeof(m_pGame->m_szText), "Player");
    clear();
    m_pGame->drawNameBox();
    // Only the box is compared; outside it the HUD may go on showing its own texts.
    const std::vector<unsigned char> boxAlone = area(0.05, 0.3, 0.95, 0.7);
    clear();
    m_pGame->drawHud();
    m_pGame->drawNameBox();
    EXPECT_EQ(area(0.05, 0.3, 0.95, 0.7), boxAlone) << "HUD text under the name box";

    // A win with the rush still on: "Well done !" stands alone in the middle.
    m_pGame->m_pRecorder->m_iMode = RECORDER_IDLE;
    m_pGame->m_iState = GAME_STATE_PLAYING;
    hero.m_bFinished = false;
    // The area takes in the middle line, where the rush text would be, as well as the message at
    // 0.5 to 0.6. An alarm still drawn would therefore break the match.
    const std::vector<unsigned char> wellDone = reference(0.2, 0.5, 0.1, "Well done !", 0, 0.4, 1, 0.6);
    EXPECT_EQ(hud(0, 0.4, 1, 0.6), wellDone) << "Adrenaline !! over Well done !";
}

// Every line of the statistics screen in its place, each count in its own
// line: the counts differ so that no two lines could stand for each other.
TEST_F(HudGame, TheStatisticsShowEveryLineInItsPlace)
{
    fillStats(*m_pGame);
    // Changed only in the stored entry, not in m_CurrentInfo, where both are still 1. The expected
    // "4 Deaths" and "7 Victory" therefore show that these lines read the stored totals.
    m_pGame->m_LevelInfos[0].m_iDeaths = 4;
    m_pGame->m_LevelInfos[0].m_iVictories = 7;
    m_pGame->m_CurrentInfo.m_iLastTime = 65432;
    m_pGame->m_bNewRecord = false;
    // The hidden half of the blink: the best time must show all the same, because it is not a new
    // record.
    ticks::setManual(500 * 302);
    const double step = 0.06 * 1.1;
    struct Line {
        double y;
        double size;
        bool centred;
        const char* text;
    } lines[] = {
        {0.1, 0.1, true, "Level Stats"},
        {0.24, 0.1, true, "\"level2\""},
        {0.4, 0.06, false, "2 (5 tot) Adrenaline gained"},
        {0.4 + step, 0.06, false, "1 (3 tot) Adrenaline used"},
        {0.4 + 2 * step, 0.06, false, "4 Deaths"},
        {0.4 + 3 * step, 0.06, false, "7 Victory"},
        {0.4 + 4 * step, 0.06, false, "Time played 01:05:54"},
        {0.4 + 5 * step, 0.06, false, "Best time 00:40:00"},
    };
    clear();
    m_pGame->drawStats();
    // All strips are copied from the one drawing before the loop below starts, since each
    // reference wipes the window.
    std::vector<std::vector<unsigned char>> drawn;
    for (const Line& l : lines)
        drawn.push_back(area(0, l.y, 1, l.y + l.size));
    for (size_t i = 0; i < sizeof(lines) / sizeof(lines[0]); ++i) {
        const Line& l = lines[i];
        const std::vector<unsigned char> expected =
            l.centred ? centredReference(l.y, l.size, l.text, l.y, l.y + l.size)
                      : reference(0.05, l.y, l.size, l.text, 0, l.y, 1, l.y + l.size);
        // A reference without visible ink would match a missing line.
        ASSERT_GT(brightest(expected), 100) << l.text;
        EXPECT_EQ(drawn[i], expected) << l.text;
    }
}

// The gauge's bar, measured in the picture: 0.195 of the width for 100
// points, from x 0.0125, inside the frame from 0.01 to 0.21 (a wide window,
// so that the frame shows left of the bar).
class HudWideGame : public HudGame {
protected:
    // At a width of 1024 the frame shows for 0.0025 * 1024, about 2.5 pixels, left of the bar. At
    // 256 it would be less than one.
    void SetUp() override { start(1024, 256); }
};

TEST_F(HudWideGame, TheAdrenalineGaugeGrowsWithThePoints)
{
    m_pGame->m_iState = GAME_STATE_PLAYING;
    setBalls(1, 0);
    const int w = m_pWindow->width(), h = m_pWindow->height();
    for (const int points : {0, 30, 50, 100}) {
        SCOPED_TRACE(points);
        m_pGame->m_pHero->m_iAdrenaline = points;
        clear();
        m_pGame->drawHud();
        // One row through the middle of the bar (y 0.035, downwards).
        std::vector<unsigned char> row(size_t(w) * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, int((1 - 0.035) * h), w, 1, GL_RGB, GL_UNSIGNED_BYTE, row.data());
        // Column 11, between the frame's start at 10.2 and the bar's at 12.8, gives the brightness
        // of the frame alone. The bar is then recognised by being more than 20 steps brighter.
        const int frameLevel = row[size_t(0.011 * w) * 3];
        ASSERT_GT(frameLevel, 100) << "the frame";
        // Both ends are one past the last matching column, and -1 when no column matches.
        int barEnd = -1, frameEnd = -1;
        for (int x = 0; x < w; ++x) {
            if (row[size_t(x) * 3] > frameLevel + 20)
                barEnd = x + 1;
            if (row[size_t(x) * 3] > 50)
                frameEnd = x + 1;
        }
        EXPECT_NEAR(frameEnd, 0.21 * w, 1.5);
        if (points == 0) {
            EXPECT_EQ(barEnd, -1) << "no bar";
        } else {
            // For 30 points the bar ends at (0.0125 + 0.0585) * 1024, about column 72.7. At 100 it
            // reaches 212.5, still short of the frame's end at 215.
            EXPECT_NEAR(barEnd, (0.0125 + 0.195 * points / 100.0) * w, 1.5);
        }
    }
}

// WARNING blinks every 50 ms, "Adrenaline !!" every 200 ms: each shows
// while its own count of periods is odd.
TEST_F(HudGame, TheAlarmsBlinkWithTheirOwnPeriods)
{
    m_pGame->m_iState = GAME_STATE_PLAYING;
    // One ball stays in play, since a win would put "Well done !" in place of the rush text.
    setBalls(1, 0);
    CHero& hero = *m_pGame->m_pHero;
    hero.m_bInDanger = true;
    hero.m_iAdrenalineState = CHero::ADRENALINE_RUSH;
    // The position is computed from the measured height, as for any text centred vertically: with
    // one line of 0.1 it is 0.45.
    double middleW = 0, middleH = 0;
    m_pGame->m_pFont->measureText(0.1, "Adrenaline !!", middleW, middleH);
    const double middleY = (1 - middleH) / 2;
    struct Case {
        int t;
        bool warning, adrenaline;
    } cases[] = {{1000 * 200 + 50, true, false}, {1000 * 200 + 100, false, false},
                 {1001 * 200, false, true},       {1001 * 200 + 50, true, true},
                 {1001 * 200 + 199, true, true},  {1002 * 200, false, false}};
    // At 200050 ms, 4001 periods of 50 have passed and 1000 of 200, so only WARNING shows. At
    // 200399 the counts are 4007 and 1001, and both show.
    for (const Case& c : cases) {
        ticks::setManual(c.t);
        const bool warning = brightest(hud(0.3, 0, 0.7, 0.05)) > 100;
        const bool adrenaline = brightest(hud(0, middleY, 1, middleY + 0.1)) > 100;
        EXPECT_EQ(warning, c.warning) << c.t;
        EXPECT_EQ(adrenaline, c.adrenaline) << c.t;
    }
}

// Screenshots for the documentation: run with VORBIX_SCREENSHOT_DIR set to
// write them there (as TGA); without it they go to the test's directory.
std::string screenshotPath(const CTempDir& dir, const char* name)
{
    const char* out = std::getenv("VORBIX_SCREENSHOT_DIR");
    // The characters are copied into the string within this same expression, so the pointer from
    // c_str() need not outlive it.
    return std::string(out ? out : dir.path().c_str()) + "/" + name;
}

class HudScreenshot : public HudGame {
protected:
    void SetUp() override { start(1024, 768); }
};

TEST_F(HudScreenshot, StatisticsScreen)
{
    fillStats(*m_pGame);
    m_pGame->m_iState = GAME_STATE_LEVEL_STATS;
    // Long enough in this state for the flash, which fades within a second, to be gone from the
    // picture.
    m_pGame->m_iStateTicks = START_TICKS - 5000;
    m_pGame->m_dFlashLevel = 0.6;
    m_pGame->m_iFps = 60;
    setBalls(0, 1);
    m_pGame->m_pHero->m_bFinished = true;
    m_pGame->m_pHero->m_iAdrenaline = 40;
    // An odd count of 500 ms periods, so the new best time is in its shown half.
    ticks::setManual(500 * 301);
    s_iFrameMs = 30;
    for (int i = 0; i < 3; ++i)
        m_pGame->draw();
    const std::string path = screenshotPath(*m_pDir, "stats.tga");
    std::unique_ptr<CTexture> shot(gltexTextureFromScreen(GL_RGB));
    saveTexture(*shot, path.c_str());
    EXPECT_EQ(shot->m_iWidth, 1024);
    EXPECT_EQ(shot->m_iHeight, 768);
    // Loaded again to show that the saved file is a readable image of the same width.
    std::unique_ptr<CTexture> back(loadTexture(path.c_str()));
    EXPECT_EQ(back->m_iWidth, 1024);
    // The title line is there.
    EXPECT_GT(brightest(area(0.3, 0.1, 0.7, 0.2)), 200);
}

}  // namespace

// "X killed by Y !" shows for three seconds after the kill, also once the
// tick count has wrapped past 2^31 ms of uptime and reads negative.
TEST_F(HudGame, TheKillMessageShowsForThreeSecondsOnEitherSideOfTheWrap)
{
    m_pGame->m_iState = GAME_STATE_PLAYING;
    // A ball is left, so no end message is drawn; "(R for replay)" would fall into the area read
    // below.
    setBalls(1, 0);
    m_pGame->m_PlayerNames = {{1, "ann"}, {2, "bob"}};
    // The second value is a tick count soon after the wrap, near the lowest an int can hold.
    // Comparing ticks as plain signed times from zero would go wrong there, while the difference
    // to the kill is still small.
    for (const int killedAt : {500000, -2147483000}) {
        SCOPED_TRACE(killedAt);
        ticks::setManual(killedAt);
        m_pGame->m_iLastKiller = 1;
        m_pGame->m_iLastVictim = 2;
        m_pGame->m_iLastKillTicks = ticks::now();
        // Goes through ticks::later, as the sum is a point on a clock that wraps. The two times,
        // 2900 and 3100 ms, close in on the three seconds from both sides.
        ticks::setManual(ticks::later(killedAt, 2900));
        EXPECT_GT(brightest(hud(0, 0.7, 1, 0.85)), 100) << "shown within three seconds";
        ticks::setManual(ticks::later(killedAt, 3100));
        EXPECT_EQ(brightest(hud(0, 0.7, 1, 0.85)), 0) << "gone after three seconds";
    }
}
