// A replay file played back as "-play" plays it: read, decoded, its level
// loaded, then a second of game steps and drawn frames driven by the
// records. A file that decodes also encodes to bytes that decode to the same
// records and encode the same.

#include <cstdint>
#include <string>

#include "app/replay_file.h"
#include "math/exception.h"
#include "platform/file_sync.h"
#include "tests/fuzz/fuzz_game.h"

namespace {

void checkRoundTrip(const CReplayData& replay)
{
    const std::string first = encodeReplay(replay.levelName, replay.snapshots, replay.heroTrack, replay.events);
    CReplayData again;
    try {
        decodeReplay(first, "first", again);
    } catch (const CException& e) {
        fuzz::fail(e.getMessage());
    }
    fuzz::check(again.levelName == replay.levelName && again.snapshots.size() == replay.snapshots.size() &&
                    again.heroTrack.size() == replay.heroTrack.size() && again.events.size() == replay.events.size(),
                "the records changed on a round trip");
    const std::string second = encodeReplay(again.levelName, again.snapshots, again.heroTrack, again.events);
    fuzz::check(first == second, "the replay bytes changed on a round trip");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::enterGameFolder();
    CGame& game = fuzz::createGame();
    game.loadLevel("level0", true);
    game.restartLevel();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::writeFile("in.vorbix", data, size);
    std::string bytes;
    CReplayData replay;
    try {
        readReplayFile("in.vorbix", bytes);
        decodeReplay(bytes, "in.vorbix", replay);
    } catch (const CException&) {
        return 0;
    }
    checkRoundTrip(replay);
    // A replay of a level that is not there ends the game with its box (the
    // level load's answer at every start); the end-to-end tests show that.
    if (!isRegularFile("levels/" + replay.levelName))
        return 0;
    CGame& game = *g_pGame;
    try {
        game.playReplay("in.vorbix");
        fuzz::runFrames(20, 50);
    } catch (const CException&) {
        // What the game shows in its box before it ends: records that do
        // not match the level.
    }
    return 0;
}
