#ifndef VORBIX_TESTS_FUZZ_FUZZ_GAME_H
#define VORBIX_TESTS_FUZZ_FUZZ_GAME_H

// The whole game for the targets that feed it: SDL video with a real GL
// context on the X display tools/fuzz.sh starts, the game's data linked into
// the scratch folder, the resources loaded as the entry loads them, time on
// the manual clock; frames run as the main loop runs them (messages, step,
// draw, swap).

#include <SDL/SDL.h>

#include <cstdlib>
#include <filesystem>

#include "app/frame_clock.h"
#include "app/game.h"
#include "app/main_loop.h"
#include "app/video_setup.h"
#include "gfx/gl.h"
#include "gfx/gl_caps.h"
#include "net/network.h"
#include "persist/persist.h"
#include "platform/ticks.h"
#include "sound/sound.h"
#include "tests/fuzz/fuzz_support.h"

namespace fuzz {

// texs/ and sounds/ of the built game directory, and a levels/ folder of the
// target's own holding links to the shipped levels (targets write theirs
// beside them).
inline void linkGameData()
{
    namespace fs = std::filesystem;
    const fs::path game = VORBIX_FUZZ_GAME_DIR;
    for (const char* d : {"texs", "sounds"})
        fs::create_directory_symlink(game / d, d);
    fs::create_directory("levels");
    for (const fs::directory_entry& e : fs::directory_iterator(game / "levels"))
        fs::create_symlink(e.path(), fs::path("levels") / e.path().filename());
}

// A window set up as the entry sets up its own.
inline void openGameWindow(int width, int height)
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        fail("SDL_Init failed (tools/fuzz.sh gives the targets an X display)");
    requestGLAttributes();
    if (!SDL_SetVideoMode(width, height, 32, SDL_OPENGL))
        fail("SDL_SetVideoMode failed");
    glewInit();
    initGLCaps();
    setInitialGLState();
    glViewport(0, 0, width, height);
}

// The settings every game target runs with: a box closes at once (the text
// is on standard error), sound goes to openal-soft's null device.
inline void setGameEnvironment()
{
    setenv("VORBIX_MESSAGE_BOX_TIMEOUT_MS", "0", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
}

// The game as the entry builds it, before any level: network first (the
// caller starts it), then the sound, the game, its resources.
inline CGame& createGame(int width = 160, int height = 120)
{
    ticks::setManual(100000);
    CSound::get();
    g_pGame = new CGame();
    g_pGame->m_iScreenWidth = width;
    g_pGame->m_iScreenHeight = height;
    g_pGame->loadResources();
    CPersistFactory::get()->setApplicationVersion("Vorbix v1.1.00r");
    s_iLastFrameTicks = ticks::now();
    return *g_pGame;
}

// A scratch folder with the game's data and a window: what every game target
// does first.
inline void enterGameFolder(int width = 160, int height = 120)
{
    setGameEnvironment();
    enterScratchFolder();
    linkGameData();
    openGameWindow(width, height);
}

// `count` main-loop passes of `ms` milliseconds each.
inline void runFrames(int count, int ms = 30)
{
    for (int i = 0; i < count; ++i) {
        pumpEvents();
        CNetwork::get()->processMessages();
        ticks::advance(ms);
        if (measureFrame()) {
            g_pGame->update();
            drawFrame();
        }
    }
}

}  // namespace fuzz

#endif
