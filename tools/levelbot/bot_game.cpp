/*
 * Hosts one game object that is reused for every level, and moves it only through frame(), which
 * advances the manual clock by a fixed step. Key state therefore carries over from one attempt to
 * the next until startLevel clears it.
 */
#include "tools/levelbot/bot_game.h"

#include <SDL/SDL.h>

#include "app/frame_clock.h"
#include "app/game.h"
#include "app/video_setup.h"
#include "gfx/gl.h"
#include "gfx/gl_caps.h"
#include "math/exception.h"
#include "persist/persist_factory.h"
#include "platform/ticks.h"

CBotGame::CBotGame(int width, int height) : m_pGame(nullptr)
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        throw CException("levelbot: SDL_Init: %s", SDL_GetError());
    // The attributes must be set before the window is made, and glewInit needs the context that
    // the window brings.
    requestGLAttributes();
    if (!SDL_SetVideoMode(width, height, 32, SDL_OPENGL))
        throw CException("levelbot: no GL window of %dx%d: %s", width, height, SDL_GetError());
    glewInit();
    initGLCaps();
    setInitialGLState();
    glViewport(0, 0, width, height);
    ticks::setManual(100000);
    CPersistFactory::setApplicationVersion("Vorbix v1.1.00r");
    m_pGame = new CGame();
    g_pGame = m_pGame;
    m_pGame->m_iScreenWidth = width;
    m_pGame->m_iScreenHeight = height;
    m_pGame->loadResources();
}

CBotGame::~CBotGame()
{
    // The game is never deleted in the program either.
    g_pGame = nullptr;
    SDL_Quit();
}

void CBotGame::startLevel(const std::string& name)
{
    // An attempt can end with keys still held, such as left Ctrl; they are let go before the new
    // level loads.
    for (int key = 0; key < 1024; ++key)
        if (m_pGame->m_Keys[key])
            m_pGame->onKeyUp(key);
    m_pGame->loadLevel(name.c_str(), true);
    m_pGame->restartLevel();
    m_pGame->m_iState = GAME_STATE_TITLE;
    // Makes the first frame measure from here, not from the last frame of earlier play.
    s_iLastFrameTicks = ticks::now();
    m_pGame->onKeyDown(GAME_KEY_SPACE, 0);
    m_pGame->onKeyUp(GAME_KEY_SPACE);
}

void CBotGame::frame(int ms, bool fullDraw)
{
    ticks::advance(ms);
    // When no frame is due, the clock has still advanced but nothing is updated or drawn.
    if (!measureFrame())
        return;
    m_pGame->update();
    if (fullDraw) {
        m_pGame->draw();
        m_pGame->writePendingScreenshots();
        SDL_GL_SwapBuffers();
    } else {
        m_pGame->drawHud();
    }
}

void CBotGame::setKey(int key, bool held)
{
    // Passes on changes only, so holding a key over many frames gives one key-down.
    if ((m_pGame->m_Keys[key] != 0) == held)
        return;
    if (held)
        m_pGame->onKeyDown(key, 0);
    else
        m_pGame->onKeyUp(key);
}
