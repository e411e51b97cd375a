// savegen writes the save file a fresh installation starts with: the default
// progression, exactly as "vorbix -reset" writes it. It runs in the game
// directory and never replaces a save file that is already there, so a
// rebuild keeps the player's progress; only the untouched default of the
// days of five levels, which holds no progress, gives way to today's.

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "app/game.h"
#include "persist/persist.h"

namespace {

const char* const SAVE_FILE = "vorbix.save";
const char* const APPLICATION_VERSION = "Vorbix v1.1.00r";

bool exists(const char* path)
{
    std::FILE* f = std::fopen(path, "rb");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

std::string contents(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// Is the file at SAVE_FILE the default an older savegen wrote (level0 to
// level4, nothing played)?
bool isOlderDefault()
{
    const char* const probe = "vorbix.save.older-default";
    g_pGame->m_LevelFiles.clear();
    for (int i = 0; i < 5; ++i)
        g_pGame->m_LevelFiles.push_back("level" + std::to_string(i));
    g_pGame->m_iCurrentLevel = 0;
    g_pGame->m_PlayerName = "Player";
    g_pGame->m_LevelInfos.clear();
    try {
        CPersistFactory::get()->save(probe);
    } catch (const CPersistException&) {
        return false;
    }
    const bool same = contents(probe) == contents(SAVE_FILE);
    std::remove(probe);
    return same;
}

}  // namespace

int main()
{
    // The one game object, as the program makes it; resetProgress writes the
    // file through the same persistence code as the game's "-reset".
    g_pGame = new CGame();
    CPersistFactory::get()->setApplicationVersion(APPLICATION_VERSION);
    if (exists(SAVE_FILE) && !isOlderDefault()) {
        std::printf("savegen: %s is there already, kept as it is\n", SAVE_FILE);
        return 0;
    }
    g_pGame->resetProgress();
    if (!exists(SAVE_FILE))
        return 1;
    std::printf("savegen: wrote %s with the default progression\n", SAVE_FILE);
    return 0;
}
