/*
 * Decides once per run where game data is read and player files are written, then builds paths
 * from that choice. gatherFacts() queries the system, chooseGameFolders() turns the facts into
 * folders without touching the disk, and discoverGameFolders() creates and tests the player's
 * folder. gameFolders() keeps the result, which the path functions share. Problems with the
 * player's folder do not stop the run: they clear m_bPlayerWritable and leave a reason for
 * gameFoldersDescription().
 */
#include "platform/game_folders.h"

#include "platform/file_sync.h"
#include "platform/game_folders_os.h"

#ifndef VORBIX_DATA_FROM_PROGRAM
// A relative value is taken from the program's folder, not from the working directory; a build may
// define an absolute one instead.
#define VORBIX_DATA_FROM_PROGRAM "../share/games/vorbix"
#endif

namespace {

// The file whose presence says "this folder holds the game data".
const char* const DATA_MARK = "texs/sol.tga";
const char* const LEVELS = "levels/";

bool isAbsolutePath(const std::string& path)
{
    if (!path.empty() && path[0] == '/')
        return true;
    // "C:/..." on Windows.
    return path.size() >= 3 && path[1] == ':' && (path[2] == '/' || path[2] == '\\');
}

std::string withSlash(const std::string& folder)
{
    return !folder.empty() && folder.back() == '/' ? folder : folder + "/";
}

std::string withoutDotSlash(const std::string& relative)
{
    // Keeps "./" out of the middle of a joined path: "./sounds/ball.wav" becomes
    // "sounds/ball.wav".
    return relative.compare(0, 2, "./") == 0 ? relative.substr(2) : relative;
}

CGameFolderFacts gatherFacts()
{
    CGameFolderFacts facts;
    facts.m_bWorkingHoldsData = isRegularFile(DATA_MARK);
    const std::string relative = VORBIX_DATA_FROM_PROGRAM;
    const std::string program = gameProgramFolder();
    // An absolute data path works even when the program's folder is unknown.
    if (isAbsolutePath(relative) || !program.empty()) {
        // With the program in /usr/games, the default gives /usr/games/../share/games/vorbix,
        // which resolves to /usr/share/games/vorbix.
        const std::string installed = canonicalFolder(isAbsolutePath(relative) ? relative : program + "/" + relative);
        if (!installed.empty() && isRegularFile(withSlash(installed) + DATA_MARK)) {
            facts.m_sInstalledData = installed;
            // Both sides are canonical, so a working directory reached through a link still
            // compares equal.
            facts.m_bWorkingIsInstalledData = canonicalFolder(".") == installed;
        }
    }
    facts.m_sDataHome = userDataHome();
    facts.m_sHome = userHome();
    return facts;
}

CGameFolders discoverGameFolders()
{
    CGameFolders folders = chooseGameFolders(gatherFacts());
    // Folder mode needs no player folder, and without a base folder there is nothing to create.
    if (folders.m_eMode != GAME_FOLDER_MODE_INSTALLED || !folders.m_bPlayerWritable)
        return folders;
    std::string reason;
    // Creating "levels" also creates the player folder above it. On failure m_sPlayerFolder stays
    // set, so levels already there can still be read.
    if (!makeFolders(folders.m_sPlayerFolder + "levels", reason)) {
        folders.m_bPlayerWritable = false;
        folders.m_sProblem = "cannot create the player folder " + folders.m_sPlayerFolder + " (" + reason + ")";
    } else if (!folderWritable(folders.m_sPlayerFolder, reason)) {
        folders.m_bPlayerWritable = false;
        folders.m_sProblem = "cannot write into the player folder " + folders.m_sPlayerFolder + " (" + reason + ")";
    }
    return folders;
}

}  // namespace

// Works from the facts alone. The working directory wins over installed data, except when it is
// the installed folder itself, where player files must not go.
CGameFolders chooseGameFolders(const CGameFolderFacts& facts)
{
    CGameFolders folders;
    // A folder holding the data is the game directory, whoever may write to
    // it; the installed data folder itself is not.
    if (facts.m_bWorkingHoldsData && !facts.m_bWorkingIsInstalledData)
        return folders;
    // No data anywhere: folder mode, whose missing-data error tells the player.
    if (facts.m_sInstalledData.empty())
        return folders;
    folders.m_eMode = GAME_FOLDER_MODE_INSTALLED;
    folders.m_sDataFolder = withSlash(facts.m_sInstalledData);
    // A relative data home is no data home (the XDG base directories).
    std::string base;
    // With no usable data home and a home of /home/user, the player folder becomes
    // /home/user/.local/share/vorbix/.
    if (isAbsolutePath(facts.m_sDataHome))
        base = facts.m_sDataHome;
    else if (isAbsolutePath(facts.m_sHome))
        base = withSlash(facts.m_sHome) + ".local/share";
    if (base.empty()) {
        folders.m_bPlayerWritable = false;
        folders.m_sProblem = "no player folder: neither XDG_DATA_HOME nor HOME names an absolute folder";
        return folders;
    }
    folders.m_sPlayerFolder = withSlash(base) + "vorbix/";
    return folders;
}

const CGameFolders& gameFolders()
{
    // The static is initialised on the first call only, so the references returned stay valid and
    // later environment changes have no effect.
    static const CGameFolders folders = discoverGameFolders();
    return folders;
}

std::string dataFile(const std::string& relative)
{
    const std::string& folder = gameFolders().m_sDataFolder;
    return folder.empty() ? relative : folder + withoutDotSlash(relative);
}

std::string playerFile(const std::string& relative)
{
    // The prefix is also empty in installed mode when no base folder was found; the name then
    // comes back relative and playerFilesWritable() is false.
    const std::string& folder = gameFolders().m_sPlayerFolder;
    return folder.empty() ? relative : folder + withoutDotSlash(relative);
}

bool playerFilesWritable() { return gameFolders().m_bPlayerWritable; }

std::string levelFileToRead(const std::string& name)
{
    const CGameFolders& folders = gameFolders();
    if (folders.m_eMode == GAME_FOLDER_MODE_FOLDER)
        return std::string("./") + LEVELS + name;
    const std::string own = folders.m_sPlayerFolder + LEVELS + name;
    // Checked on every call, so a level saved during the run hides the shipped one of the same
    // name from then on. The shipped path is returned without a check that it exists.
    if (!folders.m_sPlayerFolder.empty() && isRegularFile(own))
        return own;
    return folders.m_sDataFolder + LEVELS + name;
}

std::string levelFileToWrite(const std::string& name)
{
    const CGameFolders& folders = gameFolders();
    if (folders.m_eMode == GAME_FOLDER_MODE_FOLDER)
        return std::string("./") + LEVELS + name;
    const std::string path = folders.m_sPlayerFolder + LEVELS + name;
    // A level in a sub-folder ("sub/beside") gets its folder in the
    // player's levels, as the shipped one has it.
    const size_t slash = path.find_last_of('/');
    // A folder that cannot be made shows in the write that follows, which
    // names the file.
    std::string reason;
    if (folders.m_bPlayerWritable)
        makeFolders(path.substr(0, slash), reason);
    return path;
}

std::vector<std::string> levelFolders()
{
    const CGameFolders& folders = gameFolders();
    if (folders.m_eMode == GAME_FOLDER_MODE_FOLDER)
        return {"levels"};
    std::vector<std::string> result;
    if (!folders.m_sPlayerFolder.empty())
        result.push_back(folders.m_sPlayerFolder + "levels");
    // The order matches levelFileToRead(). A name may occur in both folders, and the player's copy
    // is the one that gets read.
    result.push_back(folders.m_sDataFolder + "levels");
    return result;
}

std::string gameFoldersDescription()
{
    const CGameFolders& folders = gameFolders();
    if (folders.m_eMode == GAME_FOLDER_MODE_FOLDER)
        return "Folder mode: game data and player files in the working directory\n";
    std::string text = "Installed mode: game data in " + folders.m_sDataFolder + "\n";
    if (!folders.m_sPlayerFolder.empty())
        text += "Player files (save, replays, screenshots, net.log, levels) in " + folders.m_sPlayerFolder + "\n";
    // m_sProblem holds no closing punctuation, so the sentence can go on after it.
    if (!folders.m_bPlayerWritable)
        text += "Warning: " + folders.m_sProblem +
                ": the game plays on without saving (no progress, replays, screenshots, net.log or levels written)\n";
    return text;
}
