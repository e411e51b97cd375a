// The game's operations on its current level: the level model does the work
// (level.cpp); the game also keeps the level's name and the editor's flags.

#include <filesystem>
#include <string>

#include "app/game.h"

void CGame::resetLevel() { m_Level.reset(); }

bool CGame::saveLevel(const char* name)
{
    m_Editor.saveRequested = false;
    m_LevelName = name ? name : "";
    return m_Level.save(levelFilePath(m_LevelName));
}

std::string CGame::levelFilePath(const std::string& name) const { return "./levels/" + name; }

bool CGame::levelFileExists(const std::string& name) const
{
    std::error_code ec;
    return std::filesystem::exists(levelFilePath(name), ec);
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
