// A level file through the game's own load (the editor's: a level that does
// not load is reported and the game goes on, where a start would end), then
// a few steps of play with the hero pushed forward and the frames drawn in
// the window. A level that loads is written and read again, and its second
// text must equal its first.

#include <cstdint>
#include <memory>

#include "level/level.h"
#include "level/level_limits.h"
#include "math/exception.h"
#include "persist/persist.h"
#include "tests/fuzz/fuzz_game.h"

namespace {

// The raw level of a file, for the round trip: one CLevel, within the limits.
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

void checkRoundTrip()
{
    std::unique_ptr<CLevel> level;
    try {
        level = loadLevelFile("levels/fuzz");
    } catch (const CPersistException& e) {
        fuzz::fail("the game loaded a level that a second load refuses");
    }
    fuzz::check(level != nullptr, "the game loaded a level outside the limits");
    fuzz::check(level->save("first"), "a loaded level could not be written");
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
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::enterGameFolder();
    fuzz::createGame();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CGame& game = *g_pGame;
    fuzz::writeFile("levels/fuzz", data, size);
    game.m_iState = GAME_STATE_EDITOR;
    const bool loaded = game.loadLevel("fuzz", true);
    fuzz::check(CPersistFactory::get()->m_Instances.empty(), "a level load left instances registered");
    fuzz::check(!CPersistFactory::get()->m_bLoading, "a level load left the factory locked");
    if (!loaded)
        return 0;
    checkRoundTrip();

    game.m_iState = GAME_STATE_PLAYING;
    game.restartLevel();
    game.beginAttempt();
    game.m_Keys[GAME_KEY_UP] = 1;
    fuzz::runFrames(4);
    game.m_Keys[GAME_KEY_UP] = 0;
    game.m_Keys[GAME_KEY_SPACE] = 1;
    fuzz::runFrames(2);
    game.m_Keys[GAME_KEY_SPACE] = 0;
    return 0;
}
