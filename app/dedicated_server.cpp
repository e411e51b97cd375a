#include "app/dedicated_server.h"

#include <SDL/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>

#include "app/command_line.h"
#include "app/frame_clock.h"
#include "app/frame_stats.h"
#include "app/game.h"
#include "app/server_console.h"
#include "gfx/drawing_choice.h"
#include "math/exception.h"
#include "net/network.h"
#include "persist/persist.h"
#include "platform/game_folders.h"
#include "platform/message_box.h"
#include "platform/stop_signal.h"
#include "platform/ticks.h"
#include "sound/sound.h"

namespace {

// Without -level the server plays the first level of the game's own list.
const char* const DEFAULT_LEVEL = "level0";

// A finished match has shown its statistics long enough: the next begins
// as if a player had pressed Space (every client is told).
void startNextMatchWhenDue(CGame& game, int& statsSince)
{
    if (game.m_iState != GAME_STATE_LEVEL_STATS) {
        statsSince = -1;
        return;
    }
    if (statsSince == -1) {
        statsSince = ticks::now();
        return;
    }
    if (ticks::since(statsSince) >= DEDICATED_MATCH_PAUSE_MS) {
        statsSince = -1;
        game.onStartKey(GAME_KEY_SPACE, 0, false);
    }
}

void serve(CGame& game, CNetwork& network)
{
    CFrameStats& stats = frameStats();
    int nextStep = ticks::now();
    int statsSince = -1;
    while (!stopRequested()) {
        const uint64_t messagesStart = stats.beginMessages();
        network.processMessages();
        stats.endMessages(messagesStart);
        if (!network.isActive())
            throw CException("The network server stopped.");
        startNextMatchWhenDue(game, statsSince);
        const int now = ticks::now();
        if (ticks::elapsed(nextStep, now) >= 0) {
            if (measureFrame()) {
                stats.beginStep(true);
                game.update();
                stats.endStep();
                stats.endDraw();
            }
            nextStep = ticks::later(now, DEDICATED_STEP_MS);
        }
        network.waitForMessages(ticks::elapsed(ticks::now(), nextStep));
    }
}

void start(int argc, char** argv, const char* applicationVersion)
{
    CCommandLine settings;
    if (!parseCommandLine(argc, argv, settings, std::cerr))
        std::exit(-1);
    // The tick count only: no video, no audio, no signal handlers of SDL's.
    if (SDL_Init(SDL_INIT_NOPARACHUTE) != 0) {
        std::fprintf(stderr, "SDL initialization failed: %s\n", SDL_GetError());
        std::exit(-1);
    }
    installStopSignals();
    std::fputs(gameFoldersDescription().c_str(), stderr);

    CNetwork* network = CNetwork::get();
    g_pGame = new CGame();
    CGame& game = *g_pGame;
    game.m_bLocalPlayer = false;
    game.m_bTcpOnly = settings.tcpOnly;
    CServerConsole console(game, *network, stdout);
    game.m_pEvents = &console;
    CPersistFactory::get()->setApplicationVersion(applicationVersion);
    // A level that cannot be loaded ends the start before any port is taken.
    const std::string level = settings.hasLevel ? settings.levelName : DEFAULT_LEVEL;
    game.loadLevel(level.c_str(), true);

    network->setTcpOnly(settings.tcpOnly);
    network->startServer();
    game.waitForNetworkReady();
    game.restartLevel();
    startFrameStatsFromEnvironment("none (dedicated server)");
    console.line("serving \"" + level + "\" on TCP and UDP port 6333" +
                 (settings.tcpOnly ? ", objects over TCP only" : ""));

    serve(game, *network);

    console.line(std::string("stopping (") + stopSignalName() + "): the clients are disconnected");
    network->shutdown();
    std::exit(0);
}

}  // namespace

bool asksForDedicatedServer(int argc, const char* const* argv)
{
    std::ostringstream unused;
    CCommandLine settings;
    if (parseCommandLine(argc, argv, settings, unused))
        return settings.dedicated;
    // A faulty command line of a dedicated server is reported by the
    // dedicated start, which needs no display to say so.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-dedicated") == 0)
            return true;
    return false;
}

void runDedicatedServer(int argc, char** argv, const char* applicationVersion)
{
    // Chosen before anything is made.
    chooseNoDrawing();
    CSound::chooseSilent();
    chooseTextOnlyMessages();
    try {
        start(argc, argv, applicationVersion);
    } catch (const CException& e) {
        std::fprintf(stderr, "Error: %s\n", e.getMessage());
    } catch (const CPersistException& e) {
        std::fprintf(stderr, "Error: %s\n", e.getMessage());
    }
    std::exit(1);
}
