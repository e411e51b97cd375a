/*
 * Builds a playable game for a test and drives it one frame at a time. Key helpers put SDL events
 * in the queue, and frame() pumps them, moves the manual clock on and then updates and draws, so a
 * key has no effect until the next frame() call.
 */
#include "tests/support/game_fixture.h"

#include <SDL/SDL.h>

#include "app/frame_clock.h"
#include "app/game.h"
#include "app/main_loop.h"
#include "persist/persist.h"
#include "platform/ticks.h"

CGameFixture::CGameFixture(const char* levelName, int width, int height)
    : m_Dir(true), m_Window(width, height), m_pGame(nullptr)
{
    // Set before the game exists, so that nothing made below starts from real time.
    ticks::setManual(100000);
    m_pGame = new CGame();
    g_pGame = m_pGame;
    m_pGame->m_iScreenWidth = width;
    m_pGame->m_iScreenHeight = height;
    m_pGame->loadResources();
    CPersistFactory::get()->setApplicationVersion("Vorbix v1.1.00r");
    PERSIST_TRY_LOAD("vorbix.save");
    m_pGame->loadLevel(levelName, true);
    m_pGame->restartLevel();
    s_iLastFrameTicks = ticks::now();
}

CGameFixture::~CGameFixture()
{
    // The game is never deleted in the program either; the process ends with the test.
    g_pGame = nullptr;
}

void CGameFixture::frame(int ms)
{
    pumpEvents();
    ticks::advance(ms);
    // When measureFrame() returns false the clock has still moved, but nothing is updated or
    // drawn.
    if (measureFrame()) {
        m_pGame->update();
        m_pGame->draw();
        m_pGame->writePendingScreenshots();
    }
}

void CGameFixture::keyDown(int sdlKey, int modifiers, int character)
{
    SDL_Event event = {};
    event.type = SDL_KEYDOWN;
    event.key.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = static_cast<SDLKey>(sdlKey);
    event.key.keysym.mod = static_cast<SDLMod>(modifiers);
    event.key.keysym.unicode = static_cast<Uint16>(character);
    SDL_PushEvent(&event);
}

void CGameFixture::keyUp(int sdlKey)
{
    SDL_Event event = {};
    event.type = SDL_KEYUP;
    event.key.type = SDL_KEYUP;
    event.key.state = SDL_RELEASED;
    event.key.keysym.sym = static_cast<SDLKey>(sdlKey);
    SDL_PushEvent(&event);
}

void CGameFixture::press(int sdlKey, int modifiers, int character)
{
    // Both events are queued before the next frame() runs; use keyDown() alone to hold a key
    // across frames.
    keyDown(sdlKey, modifiers, character);
    keyUp(sdlKey);
}
