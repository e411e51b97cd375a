// Renders levels as the game shows them in play and writes each frame as a
// TGA image, for the documentation:
//   screenshots [-plain] [-arena] [-size W H] [-camera yaw pitch distance] OUTDIR LEVEL...
// LEVEL is "empty" (the built-in level), "showcase" (every kind of element)
// or the name of a file under ./levels/. -arena leaves out the HUD (a level
// without balls would show its end message). Run it in the game directory.

#include <SDL/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/frame_clock.h"
#include "app/game.h"
#include "app/video_setup.h"
#include "entities/hero.h"
#include "gfx/gl.h"
#include "gfx/gl_caps.h"
#include "gfx/texture.h"
#include "math/exception.h"
#include "platform/ticks.h"
#include "tools/screenshots/showcase_level.h"

namespace {

struct CSettings {
    bool plain = false;
    bool arenaOnly = false;
    int width = 1024, height = 768;
    bool camera = false;
    double yaw = 0, pitch = 1.0471975511966667, distance = 3;
    std::string outDir;
    std::vector<std::string> levels;
};

bool parse(int argc, char** argv, CSettings& s)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-plain") {
            s.plain = true;
        } else if (a == "-arena") {
            s.arenaOnly = true;
        } else if (a == "-size" && i + 2 < argc) {
            s.width = std::atoi(argv[++i]);
            s.height = std::atoi(argv[++i]);
        } else if (a == "-camera" && i + 3 < argc) {
            s.camera = true;
            s.yaw = std::atof(argv[++i]);
            s.pitch = std::atof(argv[++i]);
            s.distance = std::atof(argv[++i]);
        } else if (s.outDir.empty()) {
            s.outDir = a;
        } else {
            s.levels.push_back(a);
        }
    }
    return !s.outDir.empty() && !s.levels.empty() && s.width > 0 && s.height > 0 && s.width <= 8192 &&
           s.height <= 8192;
}

void openWindow(const CSettings& s)
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        throw CException("SDL_Init: %s", SDL_GetError());
    requestGLAttributes();
    if (!SDL_SetVideoMode(s.width, s.height, 32, SDL_OPENGL))
        throw CException("SDL_SetVideoMode: %s", SDL_GetError());
    glewInit();
    initGLCaps();
    setInitialGLState();
    glViewport(0, 0, s.width, s.height);

    // The documented look is the bump-mapped one; the plain path on request.
    CGLCaps caps;
    if (!s.plain) {
        const CGLCaps& real = glCaps();
        if (!(real.ATI_fragment_shader && real.ARB_vertex_program && real.ARB_multitexture))
            throw CException("the driver offers no ATI bump path (use -plain)");
        caps.ATI_fragment_shader = caps.ARB_vertex_program = caps.ARB_multitexture = true;
    }
    overrideGLCaps(caps);
}

void setUpLevel(CGame& game, const std::string& name)
{
    if (name == "empty") {
        game.buildEmptyLevel();
    } else if (name == "showcase") {
        buildShowcaseLevel(game.m_Level);
        game.m_LevelName = name;
    } else {
        game.loadLevel(name.c_str(), true);
    }
    game.restartLevel();
}

void shoot(CGame& game, const CSettings& s, const std::string& name)
{
    setUpLevel(game, name);
    game.m_iState = GAME_STATE_PLAYING;
    // Long after the start flash, with a frame-rate figure like in play.
    game.m_iStateTicks = ticks::now() - 100000;
    game.m_dFlashLevel = 0.6;
    game.m_iFps = 60;
    if (s.camera) {
        game.m_dCameraYaw = s.yaw;
        game.m_dCameraPitch = s.pitch;
        game.m_dCameraDistance = s.distance;
    }
    game.m_CameraTarget = game.m_pHero->m_Pos;
    if (s.arenaOnly) {
        game.setSceneLights();
        game.updateCamera();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        game.setProjection();
        game.applyCameraView();
        game.drawScene(false);
        game.drawLevelFloor();
        if (game.m_Level.m_bAutoBorders)
            game.drawCornerTowersLit();
        game.drawMonsterCompass();
    } else {
        game.draw();
    }
    const std::string file = s.outDir + "/arena_" + name + ".tga";
    glReadBuffer(GL_BACK);
    CTexture* image = gltexTextureFromScreen(GL_RGB);
    saveTexture(*image, file.c_str());
    delete image;
    SDL_GL_SwapBuffers();
    std::printf("%s\n", file.c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    CSettings settings;
    if (!parse(argc, argv, settings)) {
        std::fprintf(stderr,
                     "usage: screenshots [-plain] [-arena] [-size W H] [-camera yaw pitch distance] OUTDIR LEVEL...\n");
        return 2;
    }
    try {
        openWindow(settings);
        ticks::setManual(200000);
        CGame* game = new CGame();
        g_pGame = game;
        game->m_iScreenWidth = settings.width;
        game->m_iScreenHeight = settings.height;
        game->loadResources();
        for (const std::string& level : settings.levels)
            shoot(*game, settings, level);
    } catch (const CException& e) {
        std::fprintf(stderr, "screenshots: %s\n", e.getMessage());
        return 1;
    }
    SDL_Quit();
    return 0;
}
