#ifndef VORBIX_PLATFORM_GAME_FOLDERS_H
#define VORBIX_PLATFORM_GAME_FOLDERS_H

// Where the game reads its data (texs/, sounds/, the shipped levels/) and
// where it writes the player's files (the save, replays, screenshots,
// net.log, the levels the editor saves). Nothing else builds such a path.
//
// Folder mode: started from a folder that holds the game data (the game
// directory of a build), both are the working directory and every path is
// the relative one the game has always used.
// Installed mode: the data is the installed data folder beside the program
// (<prefix>/share/games/vorbix for <prefix>/games/vorbix); the player's files
// go to $XDG_DATA_HOME/vorbix (~/.local/share/vorbix when unset), created on
// first use.

#include <string>
#include <vector>

enum EGameFolderMode { GAME_FOLDER_MODE_FOLDER, GAME_FOLDER_MODE_INSTALLED };

struct CGameFolders {
    EGameFolderMode m_eMode = GAME_FOLDER_MODE_FOLDER;
    // Prefixes ending in '/', empty in folder mode (the working directory).
    std::string m_sDataFolder;
    std::string m_sPlayerFolder;
    // False when the player's folder cannot be created or written;
    // m_sProblem then says why, naming the folder.
    bool m_bPlayerWritable = true;
    std::string m_sProblem;
};

// What the choice depends on, gathered from the system.
struct CGameFolderFacts {
    bool m_bWorkingHoldsData = false;       // texs/sol.tga in the working directory
    bool m_bWorkingIsInstalledData = false; // the working directory is the installed data folder
    std::string m_sInstalledData;           // the installed data folder, empty when it holds no data
    std::string m_sDataHome;                // $XDG_DATA_HOME (%APPDATA% on Windows)
    std::string m_sHome;                    // $HOME
};

// The folders for these facts; the player's folder is not created here.
CGameFolders chooseGameFolders(const CGameFolderFacts& facts);

// The folders of this run, decided once on the first call (which creates
// the player's folder in installed mode).
const CGameFolders& gameFolders();

// A data file by its path relative to the game directory ("texs/sol.tga",
// "./sounds/ball.wav").
std::string dataFile(const std::string& relative);
// A player's file by its name relative to the player's folder.
std::string playerFile(const std::string& relative);
bool playerFilesWritable();

// The file of the level `name` (already checked against the level-name
// rule): the player's levels/ first, then the shipped ones.
std::string levelFileToRead(const std::string& name);
// Where the editor writes the level `name`: always the player's levels/
// (never a shipped level); the folders on the way are created.
std::string levelFileToWrite(const std::string& name);
// The levels folders to list, the player's first; one folder in folder mode.
std::vector<std::string> levelFolders();

// One line per folder, for the start of the run and -help.
std::string gameFoldersDescription();

#endif
