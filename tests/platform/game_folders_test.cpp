// Which folders the game reads and writes, from what the system shows it;
// and the folders of the test programs themselves, which run in the game
// directory of the build (folder mode, every path the relative one).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/game_folders.h"

namespace {

// One row: the facts handed in and the four results expected from them. The folder strings are
// compared whole, so in installed mode they must carry the closing slash.
struct CCase {
    const char* m_szWhat;
    CGameFolderFacts m_Facts;
    EGameFolderMode m_eMode;
    const char* m_szData;
    const char* m_szPlayer;
    bool m_bWritable;
};

// Fills the facts by position to keep a row short. The two flags stand next to each other, as do
// the three strings, so a swapped pair still compiles and only changes what the row tests.
CGameFolderFacts facts(bool workingHoldsData, bool workingIsInstalled, const char* installed, const char* dataHome,
                       const char* home)
{
    CGameFolderFacts f;
    f.m_bWorkingHoldsData = workingHoldsData;
    f.m_bWorkingIsInstalledData = workingIsInstalled;
    f.m_sInstalledData = installed;
    f.m_sDataHome = dataHome;
    f.m_sHome = home;
    return f;
}

// Written without a closing slash, while the expected data folder has one: the installed rows thus
// also check that the slash is added.
const char* const SHARE = "/usr/share/games/vorbix";

}  // namespace

TEST(GameFolders, ChosenFromTheWorkingDirectoryTheInstalledDataAndTheHome)
{
    // Installed mode needs installed data and a working directory that either holds no data or is
    // the installed folder itself. The player folder then comes from an absolute XDG_DATA_HOME,
    // else from an absolute home, else there is none to write to. Both "/data/me" and "/data/me/"
    // must give "/data/me/vorbix/", with one slash at the join.
    const CCase cases[] = {
        {"a game directory, even with the game installed", facts(true, false, SHARE, "", "/home/u"),
         GAME_FOLDER_MODE_FOLDER, "", "", true},
        {"a game directory and nothing installed", facts(true, false, "", "", "/home/u"), GAME_FOLDER_MODE_FOLDER,
         "", "", true},
        {"started from home", facts(false, false, SHARE, "", "/home/u"), GAME_FOLDER_MODE_INSTALLED,
         "/usr/share/games/vorbix/", "/home/u/.local/share/vorbix/", true},
        {"started in the installed data folder", facts(true, true, SHARE, "", "/home/u"),
         GAME_FOLDER_MODE_INSTALLED, "/usr/share/games/vorbix/", "/home/u/.local/share/vorbix/", true},
        {"XDG_DATA_HOME named", facts(false, false, SHARE, "/data/me", "/home/u"), GAME_FOLDER_MODE_INSTALLED,
         "/usr/share/games/vorbix/", "/data/me/vorbix/", true},
        {"XDG_DATA_HOME with a slash", facts(false, false, SHARE, "/data/me/", "/home/u/"),
         GAME_FOLDER_MODE_INSTALLED, "/usr/share/games/vorbix/", "/data/me/vorbix/", true},
        {"a relative XDG_DATA_HOME is ignored", facts(false, false, SHARE, "rel/data", "/home/u"),
         GAME_FOLDER_MODE_INSTALLED, "/usr/share/games/vorbix/", "/home/u/.local/share/vorbix/", true},
        {"no home at all", facts(false, false, SHARE, "", ""), GAME_FOLDER_MODE_INSTALLED,
         "/usr/share/games/vorbix/", "", false},
        {"a relative home", facts(false, false, SHARE, "", "home/u"), GAME_FOLDER_MODE_INSTALLED,
         "/usr/share/games/vorbix/", "", false},
        // The game's own "runs from its game directory" error follows.
        {"no data anywhere", facts(false, false, "", "", "/home/u"), GAME_FOLDER_MODE_FOLDER, "", "", true},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.m_szWhat);
        const CGameFolders f = chooseGameFolders(c.m_Facts);
        EXPECT_EQ(f.m_eMode, c.m_eMode);
        EXPECT_EQ(f.m_sDataFolder, c.m_szData);
        EXPECT_EQ(f.m_sPlayerFolder, c.m_szPlayer);
        EXPECT_EQ(f.m_bPlayerWritable, c.m_bWritable);
        // Only the mention of HOME is required, so the rest of the message may be reworded. Rows
        // with a writable folder say nothing about the text.
        if (!c.m_bWritable) {
            EXPECT_NE(f.m_sProblem.find("HOME"), std::string::npos) << f.m_sProblem;
        }
    }
}

TEST(GameFolders, TheGameDirectoryOfTheBuildIsFolderModeWithTheRelativePaths)
{
    EXPECT_EQ(gameFolders().m_eMode, GAME_FOLDER_MODE_FOLDER);
    // Folder mode hands data paths back as they came: a leading "./" is neither added nor removed.
    EXPECT_EQ(dataFile("texs/sol.tga"), "texs/sol.tga");
    EXPECT_EQ(dataFile("./sounds/tut.wav"), "./sounds/tut.wav");
    EXPECT_EQ(playerFile("vorbix.save"), "vorbix.save");
    // Level names, unlike data paths, get "./levels/" in front, and a subfolder in the name is
    // kept. The folder list below has plain "levels".
    EXPECT_EQ(levelFileToRead("sub/beside"), "./levels/sub/beside");
    EXPECT_EQ(levelFileToWrite("mine"), "./levels/mine");
    EXPECT_EQ(levelFolders(), std::vector<std::string>{"levels"});
    EXPECT_TRUE(playerFilesWritable());
    EXPECT_EQ(gameFoldersDescription(), "Folder mode: game data and player files in the working directory\n");
}
