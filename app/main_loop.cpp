/*
 * Hands the waiting SDL events to g_pGame and shows its picture, so g_pGame must exist before
 * either function runs.
 */
#include "app/main_loop.h"

#include <SDL/SDL.h>

#include <cstdlib>

#include "app/game.h"

void pumpEvents()
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_KEYDOWN:
            g_pGame->onKeyDown(event.key.keysym.sym, event.key.keysym.mod, event.key.keysym.unicode);
            break;
        case SDL_KEYUP:
            g_pGame->onKeyUp(event.key.keysym.sym);
            break;
        case SDL_MOUSEMOTION:
            g_pGame->onMouseMotion(event.motion.x, event.motion.y);
            break;
        // Press and release share one handler, which gets event.type to tell them apart.
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            g_pGame->onMouseButton(event.button.button, event.type, event.button.x, event.button.y);
            break;
        case SDL_QUIT:
            // Saved before std::exit, which does not return to the main loop.
            g_pGame->saveProgress();
            std::exit(0);
        default:
            break;
        }
    }
}

void drawFrame()
{
    g_pGame->draw();
    g_pGame->writePendingScreenshots();
    SDL_GL_SwapBuffers();
}
