#ifndef VORBIX_TESTS_ENTITIES_ENTITY_FIXTURE_H
#define VORBIX_TESTS_ENTITIES_ENTITY_FIXTURE_H

// The world the entity tests run in: a real GL window (the entities build
// their shaders from the game's textures), OpenAL on its null device unless a
// test captures audio, the manual clock at a fixed 30 ms step, and a game whose
// level is an open arena without walls, holes or repulsors.

#include <gtest/gtest.h>

#include <AL/al.h>

#include <memory>

#include "app/frame_clock.h"
#include "app/game.h"
#include "gfx/gl.h"
#include "platform/ticks.h"
#include "sound/sound.h"
#include "tests/support/audio_capture.h"
#include "tests/support/gl_window.h"

const int TEST_START_TICKS = 100000;

inline void setFrameStep(int ms)
{
    s_iFrameMs = ms;
    s_iLastFrameTicks = ticks::now();
}

class EntityWorld : public ::testing::Test {
protected:
    explicit EntityWorld(bool nullAudio = true)
    {
        if (nullAudio)
            useNullAudio();
        ticks::setManual(TEST_START_TICKS);
        setFrameStep(30);
        m_pWindow.reset(new CTestWindow(128, 128));
        m_pGame.reset(new CGame());
        CLevel& level = m_pGame->m_Level;
        level.m_BlocksPos.clear();
        level.m_BlocksSecretPos.clear();
        level.m_Bevels.clear();
        level.m_Fences.clear();
        level.m_Holes.clear();
        level.m_Repuls.clear();
        level.m_bAutoBorders = false;
        level.m_dSceneSize = 2.5;
        level.rebuildBorders();
    }

    ~EntityWorld() override
    {
        m_pGame.reset();
        m_pWindow.reset();
        ticks::setAutomatic();
    }

    CGame& game() { return *m_pGame; }

    void addWall(double ax, double ay, double bx, double by)
    {
        m_pGame->m_Level.m_BlocksPos.push_back(CBlock(CVertex(ax, ay, 0), CVertex(bx, by, 0)));
    }

    static bool isPlaying(int source)
    {
        ALint state = 0;
        alGetSourcei(CSound::get()->sourceName(source), AL_SOURCE_STATE, &state);
        return state == AL_PLAYING;
    }

    static double gainOf(int source)
    {
        ALfloat gain = -1;
        alGetSourcef(CSound::get()->sourceName(source), AL_GAIN, &gain);
        return gain;
    }

    std::unique_ptr<CTestWindow> m_pWindow;
    std::unique_ptr<CGame> m_pGame;
};

#endif
