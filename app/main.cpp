// The program entry: SDL video with an OpenGL context, the 32-bit check, the
// command line, the network side, the one CGame, and the main loop; or, with
// -dedicated, the server without a window (app/dedicated_server.h).

#include <SDL/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <new>
#include <string>

#include "app/command_line.h"
#include "app/dedicated_server.h"
#include "app/main_loop.h"
#include "app/video_setup.h"
#include "app/frame_clock.h"
#include "app/frame_stats.h"
#include "app/game.h"
#include "gfx/gl.h"
#include "gfx/gl_caps.h"
#include "math/exception.h"
#include "net/network.h"
#include "persist/persist.h"
#include "platform/environment.h"
#include "platform/game_folders.h"
#include "platform/message_box.h"
#include "platform/regular_file.h"
#include "platform/ticks.h"
#include "platform/ticks_raw.h"
#include "platform/video_driver.h"
#include "sound/sound.h"


namespace {

const char* const APPLICATION_VERSION = "Vorbix v1.1.00r";

// What the program is doing, for the message when memory runs out.
const char* s_szActivity = "starting";

void requireDesktopColourDepth(const SDL_VideoInfo* info)
{
    if (info->vfmt->BitsPerPixel == 32)
        return;
    std::fprintf(stderr, "FATAL - Vorbix requires 32 bits color mode !\n");
    showMessageBox("Error",
                   "Vorbix requires 32 bits color mode. Please change the color mode of your desktop.\n"
                   "Right mouse click => Properties => Parameters => 32 bits");
    std::exit(-1);
}

// No window system: said plainly, before SDL can offer a text terminal.
[[noreturn]] void exitWithoutDisplay()
{
    std::fprintf(stderr, "cannot open the display %s; run Vorbix in a graphical session\n",
                 displayDescription().c_str());
    std::exit(-1);
}

// Started from a folder without the game data and with no installed data,
// the game would only say that the first texture is missing. When texs/ is
// there, the message names what keeps its first texture from opening (a
// missing file, no descriptor left, not a regular file).
void requireGameDirectory()
{
    const std::string probeFile = dataFile("texs/sol.tga");
    std::string error;
    std::FILE* probe = openRegularFile(probeFile, error);
    if (probe) {
        std::fclose(probe);
        return;
    }
    std::error_code folderError;
    std::string text;
    if (!std::filesystem::is_directory(dataFile("texs"), folderError) && error != NOT_A_REGULAR_FILE)
        text = "Vorbix runs from its game directory (build/game/ after a build), which holds "
               "texs/, sounds/ and levels/: texs/ was not found in the current folder.";
    else
        text = "Vorbix cannot open its first texture " + probeFile + " (" + error + ").";
    std::fprintf(stderr, "FATAL - %s\n", text.c_str());
    showMessageBox("Error", text.c_str());
    std::exit(-1);
}

// "renderer, OpenGL version" as the driver names them.
std::string glDescription()
{
    const GLubyte* renderer = glGetString(GL_RENDERER);
    const GLubyte* version = glGetString(GL_VERSION);
    return std::string(renderer ? reinterpret_cast<const char*>(renderer) : "?") + ", OpenGL " +
           (version ? reinterpret_cast<const char*>(version) : "?");
}

void printBanner()
{
    std::fprintf(stderr, "------------------------\n");
    std::fprintf(stderr, "      ---------- v1.1.00\n");
    std::fprintf(stderr, "   see README.md; levels are in levels/\n");
    std::fprintf(stderr, "------------------------\n");
}

// VORBIX_TICK_STEP_MS=N (1 to 50): every pass of the main loop is one step of
// exactly N ms of game time, never ahead of the real clock. A run then
// depends on the order of the events, not on the machine's speed: the
// end-to-end tests of pauses and timers rely on it. 0 when not set.
int fixedTickStep()
{
    const std::string text = environmentValue("VORBIX_TICK_STEP_MS");
    if (text.empty())
        return 0;
    char* end = nullptr;
    const long step = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || step < 1 || step > FRAME_MAX_MS) {
        std::fprintf(stderr, "VORBIX_TICK_STEP_MS must be 1 to %d ms, not '%.40s'\n", int(FRAME_MAX_MS), text.c_str());
        std::exit(-1);
    }
    return static_cast<int>(step);
}

const int PAUSED_FRAME_MS = 10;

[[noreturn]] void runMainLoop(const CCommandLine& settings)
{
    CNetwork* network = CNetwork::get();
    CFrameStats& stats = frameStats();
    const int step = fixedTickStep();
    unsigned lastStepReal = rawTicksMs();
    if (step)
        ticks::setManual(ticks::now());
    for (;;) {
        pumpEvents();
        const uint64_t messagesStart = stats.beginMessages();
        network->processMessages();
        stats.endMessages(messagesStart);
        if (settings.client && !network->isActive())
            throw CException("Server disconnected !");
        if (step) {
            const unsigned real = rawTicksMs();
            if (real - lastStepReal < static_cast<unsigned>(step)) {
                SDL_Delay(1);
                continue;
            }
            lastStepReal = real;
            ticks::advance(step);
        }
        // A paused game steps nothing but still shows its screen and reads
        // its keys, without spinning.
        if (ticks::isHeld()) {
            s_iFrameMs = 0;  // nothing that moves by the frame's length moves
            drawFrame();
            SDL_Delay(PAUSED_FRAME_MS);
            continue;
        }
        if (!measureFrame())
            continue;
        stats.beginStep(g_pGame->m_iState == GAME_STATE_PLAYING);
        g_pGame->update();
        stats.endStep();
        drawFrame();
        stats.endDraw();
    }
}

int run(int argc, char** argv)
{
    if (asksForDedicatedServer(argc, argv))
        runDedicatedServer(argc, argv, APPLICATION_VERSION);
    chooseWindowVideoDriver();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "Media initialization failed: %s\n", SDL_GetError());
        exitWithoutDisplay();
    }
    std::atexit(SDL_Quit);
    char driver[32] = "";
    if (isTextModeVideoDriver(SDL_VideoDriverName(driver, sizeof(driver))))
        exitWithoutDisplay();
    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    if (!info) {
        std::fprintf(stderr, "Video query failed: %s\n", SDL_GetError());
        std::exit(-1);
    }
    requireDesktopColourDepth(info);
    requestGLAttributes();

    s_szActivity = "reading the command line";
    CCommandLine settings;
    if (!parseCommandLine(argc, argv, settings, std::cerr))
        std::exit(-1);
    requireGameDirectory();
    std::fputs(gameFoldersDescription().c_str(), stderr);

    s_szActivity = "opening the window";
    Uint32 flags = SDL_OPENGL;
    if (settings.fullScreen)
        flags |= SDL_FULLSCREEN;
    if (!SDL_SetVideoMode(settings.width, settings.height, info->vfmt->BitsPerPixel, flags)) {
        std::fprintf(stderr, "Video mode set failed: %s\n", SDL_GetError());
        std::exit(-1);
    }
    SDL_WM_SetCaption("Vorbix", "Vorbix");
    glewInit();
    initGLCaps();
    setInitialGLState();
    // Every start's first picture is black (the intro fades in from black
    // over its first second; a replay or a network game has its scene still
    // to load): shown as soon as the window is open, so that the window is
    // not left undrawn while the textures, the sounds and the level load.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SDL_GL_SwapBuffers();

    s_szActivity = "starting the network and the sound";
    CNetwork* network = CNetwork::get();
    network->setTcpOnly(settings.tcpOnly);
    if (settings.client) {
        network->setClientUdpPort(settings.clientUdpPort);
        try {
            network->startClient(settings.hostName.c_str());
        } catch (const CException& e) {
            // Nothing was played: the start failed.
            showMessageBox("Error", e.getMessage());
            return EXIT_FAILURE;
        }
    } else if (settings.server) {
        network->startServer();
    }
    printBanner();
    CSound::get();

    g_pGame = new CGame();
    g_pGame->m_iScreenWidth = settings.width;
    g_pGame->m_iScreenHeight = settings.height;
    g_pGame->m_bTcpOnly = settings.tcpOnly;
    g_pGame->m_bScreenshotTexts = environmentValue("VORBIX_SCREENSHOT_TEXTS") == "1";
    s_szActivity = "loading the textures, the font and the shaders";
    g_pGame->loadResources();
    CPersistFactory::get()->setApplicationVersion(APPLICATION_VERSION);
    s_szActivity = "loading the save file";
    g_pGame->loadProgress();
    s_szActivity = "loading the first level";

    if (network->isActive() && !network->isServer())
        g_pGame->waitForLevelName();
    else
        g_pGame->loadLevel(settings.hasLevel ? settings.levelName.c_str() : nullptr, true);
    g_pGame->restartLevel();
    if (settings.reset)
        g_pGame->resetProgress();
    if (settings.hasReplay)
        g_pGame->playReplay(settings.replayFile.c_str());
    // The text entry takes the character a key types (Shift+7 is '&' on some
    // layouts, '/' on others), not the key's name.
    SDL_EnableUNICODE(1);
    startFrameStatsFromEnvironment(glDescription());
    s_szActivity = "running the game";
    runMainLoop(settings);
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        return run(argc, argv);
    } catch (const CException& e) {
        showMessageBox("Error", e.getMessage());
    } catch (const CPersistException& e) {
        // A persistence error outside the places that handle their own.
        showMessageBox("Error", e.getMessage());
    } catch (const std::bad_alloc&) {
        // Said in a fixed buffer: there may be no memory left for a string.
        char text[160];
        std::snprintf(text, sizeof(text), "out of memory while %s", s_szActivity);
        showMessageBox("Error", text);
        return -1;
    }
    return 0;
}
