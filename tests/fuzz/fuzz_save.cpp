// The save file through the game's own load and save: whatever the file
// holds, the load either takes it (damaged records left out) or nothing,
// and what the game then writes loads again to the same values.

#include <cstdint>
#include <string>
#include <vector>

#include "app/game.h"
#include "persist/persist.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

CGame* g_pFuzzGame = nullptr;

struct CProgress {
    std::vector<CLevelInfo> infos;
    std::vector<std::string> files;
    int current;
    std::string player;
};

CProgress progressOf(const CGame& game)
{
    return {game.m_LevelInfos, game.m_LevelFiles, game.m_iCurrentLevel, game.m_PlayerName};
}

bool sameInfo(const CLevelInfo& a, const CLevelInfo& b)
{
    return a.m_iAdrenalineGained == b.m_iAdrenalineGained && a.m_iAdrenalineUsed == b.m_iAdrenalineUsed &&
           a.m_iDeaths == b.m_iDeaths && a.m_iVictories == b.m_iVictories && a.m_iBestTime == b.m_iBestTime &&
           a.m_Name == b.m_Name;
}

bool same(const CProgress& a, const CProgress& b)
{
    if (a.infos.size() != b.infos.size() || a.files != b.files || a.current != b.current || a.player != b.player)
        return false;
    for (size_t i = 0; i < a.infos.size(); ++i)
        if (!sameInfo(a.infos[i], b.infos[i]))
            return false;
    return true;
}

void clearProgress()
{
    g_pFuzzGame->m_LevelInfos.clear();
    g_pFuzzGame->m_LevelFiles.clear();
    g_pFuzzGame->m_iCurrentLevel = 0;
    g_pFuzzGame->m_PlayerName.clear();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::enterScratchFolder();
    disableTriggerSound();
    g_pFuzzGame = new CGame();
    CPersistFactory::get()->setApplicationVersion("Vorbix v1.1.00r");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    clearProgress();
    fuzz::writeFile("vorbix.save", data, size);
    g_pFuzzGame->loadProgress();
    fuzz::check(!CPersistFactory::get()->m_bLoading, "a load left the factory locked");
    fuzz::check(CPersistFactory::get()->m_Instances.empty(), "a load left objects registered");
    // The first save normalises the text (escaping, '?' for control bytes);
    // from then on a round trip must give the same values and bytes.
    fuzz::check(g_pFuzzGame->saveProgress(), "the loaded progress could not be saved");
    clearProgress();
    g_pFuzzGame->loadProgress();
    const CProgress first = progressOf(*g_pFuzzGame);
    fuzz::check(g_pFuzzGame->saveProgress(), "the reloaded progress could not be saved");
    const std::string text = fuzz::readFile("vorbix.save");
    clearProgress();
    CPersistFactory::get()->load("vorbix.save");
    fuzz::check(CPersistFactory::get()->m_Skipped.empty(), "a file the game wrote has damaged records");
    fuzz::check(same(progressOf(*g_pFuzzGame), first), "the progress changed on a round trip");
    fuzz::check(g_pFuzzGame->saveProgress() && fuzz::readFile("vorbix.save") == text,
                "the save text changed on a round trip");
    return 0;
}
