// A replay file through read, decode and re-encode: a file that decodes
// encodes to bytes that decode to the same records and encode the same.

#include <cstdint>
#include <string>

#include "app/replay_file.h"
#include "math/exception.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::enterScratchFolder();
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
    return 0;
}
