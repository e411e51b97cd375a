// savegen writes the save file a fresh installation starts with: the default
// progression, exactly as "vorbix -reset" writes it. It runs in the game
// directory and never replaces a save file that is already there, so a
// rebuild keeps the player's progress.

#include <cstdio>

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

}  // namespace

int main()
{
    if (exists(SAVE_FILE)) {
        std::printf("savegen: %s is there already, kept as it is\n", SAVE_FILE);
        return 0;
    }
    // The one game object, as the program makes it; resetProgress writes the
    // file through the same persistence code as the game's "-reset".
    g_pGame = new CGame();
    CPersistFactory::get()->setApplicationVersion(APPLICATION_VERSION);
    g_pGame->resetProgress();
    if (!exists(SAVE_FILE))
        return 1;
    std::printf("savegen: wrote %s with the default progression\n", SAVE_FILE);
    return 0;
}
