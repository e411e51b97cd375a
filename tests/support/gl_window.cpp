/*
 * Opens an SDL window with an OpenGL context, brings it to the game's starting state and reads
 * back single pixels.
 */
#include "tests/support/gl_window.h"

#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include "app/video_setup.h"
#include "gfx/gl.h"
#include "gfx/gl_caps.h"

CTestWindow::CTestWindow(int width, int height) : m_iWidth(width), m_iHeight(height)
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        ADD_FAILURE() << "SDL_Init: " << SDL_GetError();
    // SDL applies these attributes when the video mode is set, so they must come first.
    requestGLAttributes();
    if (!SDL_SetVideoMode(width, height, 32, SDL_OPENGL))
        ADD_FAILURE() << "SDL_SetVideoMode: " << SDL_GetError();
    // GLEW looks up entry points in the current context, so it needs the window.
    glewInit();
    initGLCaps();
    setInitialGLState();
    glViewport(0, 0, width, height);
    glReadBuffer(GL_BACK);
}

CTestWindow::~CTestWindow() { SDL_Quit(); }

std::vector<unsigned char> CTestWindow::readPixel(int x, int y) const
{
    std::vector<unsigned char> rgba(4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}
