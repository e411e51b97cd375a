// The game's operations on its current level: the level model does the work
// (level.cpp); the game also keeps the level's name and the editor's flags.

#include <filesystem>
#include <string>

#include "app/game.h"
#include "platform/game_folders.h"

void CGame::resetLevel() { m_Level.reset(); }

bool CGame::saveLevel(const char* name)
{
    m_Editor.saveRequested = false;
    m_LevelName = name ? name : "";
    return m_Level.save(levelFileToWrite(m_LevelName));
}

bool CGame::levelFileExists(const std::string& name) const
{
    // The player's own level of that name, or a shipped one it would hide.
    std::error_code ec;
    return std::filesystem::exists(levelFileToRead(name), ec);
}

void CGame::prepareLoadedLevel(CLevel& loaded, const char* name)
{
    m_Level.prepareLoaded(loaded);
    m_LevelName = name ? name : "";
}

void CGame::buildEmptyLevel()
{
    m_Level.buildEmpty();
    m_LevelName = "empty";
}
