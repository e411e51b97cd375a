/*
 * Runs the title animation in a real GL window on a hand-driven clock and with null audio, then
 * judges it by its fields, by the pixels drawn and by the state of its OpenAL source. The fixture
 * sets the clock before it builds the window, font, sound source and title, and frame() then draws
 * and moves time on by one fixed step, so the outcome does not depend on the machine's speed. The
 * last test does without the fixture and draws the title through a whole CGame to produce a
 * picture.
 */
#include <AL/al.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/frame_clock.h"
#include "app/game.h"
#include "gfx/font.h"
#include "gfx/gl.h"
#include "gfx/overlay.h"
#include "gfx/texture.h"
#include "gfx/title_screen.h"
#include "platform/ticks.h"
#include "sound/sound.h"
#include "tests/support/audio_capture.h"
#include "tests/support/gl_window.h"
#include "tests/support/temp_dir.h"

namespace {

// A start well away from zero lets the tests tell a stored clock value from an elapsed time.
const int START_TICKS = 50000;
const int FRAME_MS = 30;

// Returns the highest single colour channel in the rectangle, so 0 means that it is entirely
// black. Coordinates are GL pixels counted from the bottom left, and x1 and y1 are exclusive.
int brightestIn(int x0, int y0, int x1, int y1)
{
    std::vector<unsigned char> rgb(size_t(x1 - x0) * (y1 - y0) * 3);
    // The default alignment pads rows to a multiple of 4 bytes. A row of 179 pixels would take 540
    // bytes instead of 537 and the read would run past the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x0, y0, x1 - x0, y1 - y0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    int top = 0;
    for (const unsigned char c : rgb)
        top = std::max(top, int(c));
    return top;
}

// The title with the game's font and a source of its own, in a real window.
class TitleScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        useNullAudio();
        ticks::setManual(START_TICKS);
        s_iFrameMs = FRAME_MS;
        s_iLastFrameTicks = START_TICKS;
        m_pWindow = std::make_unique<CTestWindow>(256, 256);
        m_pFont = std::make_unique<CFont>("texs/font.tga", true);
        m_iSource = CSound::get()->allocSource();
        m_pTitle = std::make_unique<CTitleScreen>(m_pFont.get(), m_iSource);
    }

    // The title goes first, while the font and the window are still there. The clock is global, so
    // it is handed back to automatic for the tests that follow.
    void TearDown() override
    {
        m_pTitle.reset();
        ticks::setAutomatic();
    }

    // Draws before advancing, so the first frame sees an elapsed time of 0. The loops that count
    // elapsed time beside it rely on this order.
    void frame()
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        m_pTitle->draw();
        ticks::advance(FRAME_MS);
    }

    // The prompt's area: centred at y 0.4 (downwards), 0.05 high.
    int promptBrightness() const
    {
        // The prompt is placed from the top while GL counts rows from the bottom, hence the 1 - y.
        // At a height of 256 this reads rows 140 to 152.
        const int h = m_pWindow->height(), w = m_pWindow->width();
        return brightestIn(int(0.15 * w), int((1 - 0.45) * h), int(0.85 * w), int((1 - 0.4) * h));
    }

    // Members are destroyed in reverse order, so the font goes before the window. Keep the window
    // declared first.
    std::unique_ptr<CTestWindow> m_pWindow;
    std::unique_ptr<CFont> m_pFont;
    int m_iSource = 0;
    std::unique_ptr<CTitleScreen> m_pTitle;
};

TEST_F(TitleScreen, StartsWithEveryLetterOffToTheRight)
{
    for (int i = 0; i < CTitleScreen::LETTER_COUNT; ++i) {
        // Positions are fractions of the window width: letter 5 rests at 0.78 and waits at 1.78,
        // beyond the right edge.
        EXPECT_DOUBLE_EQ(m_pTitle->m_dTargetX[i], 0.03 + 0.15 * i);
        EXPECT_DOUBLE_EQ(m_pTitle->m_dX[i], m_pTitle->m_dTargetX[i] + 1.0);
        EXPECT_EQ(m_pTitle->m_iSettled[i], -1);
        EXPECT_FALSE(m_pTitle->m_bSlidePlayed[i]);
    }
    EXPECT_FALSE(m_pTitle->m_bReady);
}

TEST_F(TitleScreen, LettersComeInOneEvery500msEachWithOneSlideSound)
{
    CSound* sound = CSound::get();
    const ALuint source = sound->sourceName(m_iSource);
    int plays = 0;
    for (int elapsed = 0; elapsed <= 3500; elapsed += FRAME_MS) {
        frame();
        EXPECT_EQ(m_pTitle->m_iStart, START_TICKS);
        int active = 0;
        for (int i = 0; i < CTitleScreen::LETTER_COUNT; ++i) {
            // The comparison is strict. At 0 ms no letter is due, letter 0 starts in the frame at
            // 30 ms and letter 1 in the one at 510 ms.
            const bool due = elapsed > 500 * i;
            active += due;
            EXPECT_EQ(m_pTitle->m_bSlidePlayed[i], due) << "letter " << i << " at " << elapsed << " ms";
            if (!due) {
                EXPECT_DOUBLE_EQ(m_pTitle->m_dX[i], m_pTitle->m_dTargetX[i] + 1.0) << "waits off screen";
                EXPECT_DOUBLE_EQ(m_pTitle->m_dAngle[i], 0);
            } else {
                EXPECT_LT(m_pTitle->m_dX[i], m_pTitle->m_dTargetX[i] + 1.0) << "slides in";
                EXPECT_GT(m_pTitle->m_dX[i], m_pTitle->m_dTargetX[i]) << "from the right";
            }
        }
        // Every slide sound started since the last frame is counted and
        // stopped, so a second start of the same letter would be seen.
        ALint state = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        // Starts lie about 500 ms apart and a frame lasts 30 ms, so a single source is enough to
        // count them one by one.
        if (state == AL_PLAYING) {
            ALint buffer = 0;
            alGetSourcei(source, AL_BUFFER, &buffer);
            EXPECT_EQ(unsigned(buffer), sound->bufferName(m_pTitle->m_iSlideSound));
            ++plays;
            alSourceStop(source);
        }
        EXPECT_EQ(plays, active) << "at " << elapsed << " ms";
    }
    EXPECT_EQ(plays, CTitleScreen::LETTER_COUNT);
}

TEST_F(TitleScreen, ThePromptAppearsOnceTheLastLetterRests)
{
    int frames = 0;
    // The limit of 1000 frames, 30 seconds on the manual clock, ends the loop if a letter never
    // settles. The brightness is read before frame(), so it belongs to the previous frame and the
    // settling frame escapes the zero check.
    while (!m_pTitle->isSettled() && frames < 1000) {
        EXPECT_EQ(promptBrightness(), 0) << "no prompt while letters move, frame " << frames;
        frame();
        ++frames;
    }
    ASSERT_TRUE(m_pTitle->isSettled());
    // It came to rest after it started at 2500 ms, by its own slowing down.
    EXPECT_GT(m_pTitle->m_iSettled[5], START_TICKS + 2500 + 40 * FRAME_MS);
    for (int i = 0; i < CTitleScreen::LETTER_COUNT; ++i) {
        EXPECT_NE(m_pTitle->m_iSettled[i], -1);
        EXPECT_NEAR(m_pTitle->m_dX[i], m_pTitle->m_dTargetX[i], 0.002) << i;
    }
    // The frame that saw the last letter settle drew the prompt.
    EXPECT_GT(promptBrightness(), 200);

    // Resting letters rock, they no longer spin a full turn per frame.
    const double before = m_pTitle->m_dAngle[5];
    frame();
    EXPECT_LT(std::abs(m_pTitle->m_dAngle[5] - before), 1.0);
    EXPECT_GT(promptBrightness(), 200);
}

TEST_F(TitleScreen, TheLettersAreDrawnWhereTheySettle)
{
    while (!m_pTitle->isSettled())
        frame();
    // Another 40 frames, or 1200 ms, pass so that the picture is checked with the letters at rest
    // and not just at the moment of settling.
    for (int i = 0; i < 40; ++i)
        frame();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    m_pTitle->draw();
    const int w = m_pWindow->width(), h = m_pWindow->height();
    // The row of letters spans y 0.7 to 0.9 (upwards) and x 0.03 to 0.98.
    EXPECT_GT(brightestIn(int(0.03 * w), int(0.7 * h), int(0.98 * w), int(0.9 * h)), 60);
    EXPECT_GT(brightestIn(0, 0, w, int(0.6 * h)), 0) << "the prompt";
    EXPECT_EQ(brightestIn(0, int(0.93 * h), w, h), 0) << "nothing above the letters";
}

TEST_F(TitleScreen, ResetFreesTheShaderAndRestoresThePitch)
{
    frame();
    ASSERT_TRUE(m_pTitle->m_bReady);
    ASSERT_NE(m_pTitle->m_pShader, nullptr);
    const unsigned int texture = m_pTitle->m_iLetterTex[0];
    // OpenAL's default pitch is already 1, so it is changed first to make the restoring visible.
    CSound::get()->setPitch(m_iSource, 0.8);
    m_pTitle->reset();
    EXPECT_FALSE(m_pTitle->m_bReady);
    EXPECT_EQ(m_pTitle->m_pShader, nullptr);
    ALfloat pitch = 0;
    alGetSourcef(CSound::get()->sourceName(m_iSource), AL_PITCH, &pitch);
    EXPECT_FLOAT_EQ(pitch, 1.0f);
    // Drawn again, it rebuilds its shader and keeps its letters and clock.
    frame();
    EXPECT_TRUE(m_pTitle->m_bReady);
    EXPECT_EQ(m_pTitle->m_iLetterTex[0], texture);
    // The second frame runs at START_TICKS + 30, so a restarted animation would show here.
    EXPECT_EQ(m_pTitle->m_iStart, START_TICKS);
}

// The documentation's title picture, over the arena as the game shows it:
// VORBIX_SCREENSHOT_DIR names where it goes (TGA).
TEST(TitleScreenshot, TitleOverTheArena)
{
    useNullAudio();
    ticks::setManual(START_TICKS);
    s_iFrameMs = FRAME_MS;
    s_iLastFrameTicks = START_TICKS;
    CTempDir dir(true);
    CTestWindow window(1024, 768);
    CGame* game = new CGame();
    g_pGame = game;
    game->m_iScreenWidth = 1024;
    game->m_iScreenHeight = 768;
    game->loadResources();
    game->loadLevel(nullptr, true);
    game->restartLevel();
    game->m_iState = GAME_STATE_TITLE;
    game->m_iStateTicks = START_TICKS;
    game->m_iIntroDone = 1;
    // No main loop runs here, so the test does its part: draw, advance the clock and record the
    // time of the last frame.
    while (!game->m_pTitle->isSettled()) {
        game->draw();
        ticks::advance(FRAME_MS);
        s_iLastFrameTicks = ticks::now();
    }
    // Into the highlight's sweep.
    for (int i = 0; i < 12; ++i) {
        game->draw();
        ticks::advance(FRAME_MS);
        s_iLastFrameTicks = ticks::now();
    }
    // This last draw is not followed by a clock step, and both the saved picture and the
    // brightness check use it.
    game->draw();
    // Without the variable the picture goes into the temporary directory, so saving is exercised
    // either way.
    const char* out = std::getenv("VORBIX_SCREENSHOT_DIR");
    const std::string path = std::string(out ? out : dir.path().c_str()) + "/title.tga";
    std::unique_ptr<CTexture> shot(gltexTextureFromScreen(GL_RGB));
    saveTexture(*shot, path.c_str());
    EXPECT_EQ(shot->m_iWidth, 1024);
    EXPECT_EQ(shot->m_iHeight, 768);
    EXPECT_GT(brightestIn(int(0.15 * 1024), int(0.55 * 768), int(0.85 * 1024), int(0.6 * 768)), 200)
        << "the prompt";
}

}  // namespace
