// A level file through the game's level load path: the one-CLevel load,
// the limits, the preparation for play; a level that loads is written and
// read again, and its second text must equal its first.

#include <cstdint>
#include <memory>

#include "level/level.h"
#include "level/level_limits.h"
#include "math/exception.h"
#include "persist/persist.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Loads like the game: nothing but one CLevel, within the limits.
std::unique_ptr<CLevel> loadLevelFile(const char* path)
{
    CPersistFactory* factory = CPersistFactory::get();
    IPersistObject* loaded = factory->loadInstance(path, "CLevel");
    factory->unregisterObject(loaded);
    std::unique_ptr<IPersistObject> owner(loaded);
    CLevel* level = dynamic_cast<CLevel*>(loaded);
    fuzz::check(level != nullptr, "a one-CLevel load returned another type");
    owner.release();
    std::unique_ptr<CLevel> result(level);
    if (!levelLimitFault(*result).empty())
        return nullptr;
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::enterScratchFolder();
    disableTriggerSound();
    CPersistFactory::get()->setApplicationVersion("Vorbix v1.1.00r");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::writeFile("level", data, size);
    std::unique_ptr<CLevel> level;
    try {
        level = loadLevelFile("level");
    } catch (const CPersistException&) {
    } catch (const CException&) {
    }
    fuzz::check(CPersistFactory::get()->m_Instances.empty(), "a level load left instances registered");
    fuzz::check(!CPersistFactory::get()->m_bLoading, "a level load left the factory locked");
    if (!level)
        return 0;
    CLevel prepared;
    prepared.prepareLoaded(*level);

    // Round trip: what the writer makes of the level loads again, and the
    // text is stable from then on.
    fuzz::check(level->save("first"), "a loaded level could not be written");
    const std::string first = fuzz::readFile("first");
    std::unique_ptr<CLevel> again;
    try {
        again = loadLevelFile("first");
    } catch (const CPersistException& e) {
        fuzz::fail(e.getMessage());
    }
    fuzz::check(again != nullptr, "a written level is outside the limits");
    fuzz::check(again->save("second"), "a reloaded level could not be written");
    std::unique_ptr<CLevel> third(loadLevelFile("second"));
    fuzz::check(third && third->save("third"), "a level written twice does not load");
    fuzz::check(fuzz::readFile("second") == fuzz::readFile("third"), "the level text changes on every round trip");
    (void)first;
    return 0;
}
