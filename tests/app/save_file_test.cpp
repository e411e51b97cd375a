/*
 * Checks the text the game saves its progress as, and what it takes back from whole, old, damaged
 * and missing files. A test fills the fixture's game or writes a file by hand, runs a save or a
 * load, then looks at the game's fields, the bytes in the temporary directory and the messages on
 * stderr. A load is given no game pointer: the factory fills the object it knows as data 0, so the
 * game must exist first. Hand-written files are put together from HEADER, the fields under test
 * and FOOTER.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>

#include "app/game.h"
#include "persist/persist.h"
#include "tests/support/temp_dir.h"

namespace {

// Compared byte for byte with the game's output, so spaces and line ends count. It stops before
// the persist_datas element, which the tests open themselves together with the data element of the
// game.
const char* const HEADER =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
    "<!DOCTYPE persist SYSTEM \"persist.dtd\">\n"
    "<persist version=\"0.95\">\n"
    "<application>\n"
    "<version>Vorbix v1.1.00r</version>\n"
    "<comment>\n"
    "</comment>\n"
    "<type>CGame</type>\n"
    "<type>CLevel</type>\n"
    "</application>\n";

// Starts inside the data element: after the empty custom part it closes the data and persist_datas
// elements that the text before it opened. The object section is empty because the game saves data
// only.
const char* const FOOTER =
    "    <custom></custom>\n"
    "  </data>\n"
    "</persist_datas>\n"
    "<persist_objects>\n"
    "</persist_objects>\n"
    "</persist>\n";

// The game as the entry makes it: the data object 0 of the factory, its own
// level leaving the null hole at data index 1.
class SaveFileTest : public ::testing::Test {
protected:
    // Runs after the members are constructed, so the temporary directory is in place before the
    // game is made.
    void SetUp() override
    {
        game = new CGame();
        // Must be the same string as in the version line of HEADER, or the comparisons of the
        // whole text fail.
        CPersistFactory::get()->setApplicationVersion("Vorbix v1.1.00r");
    }
    // The game saves under the bare name vorbix.save and the tests read it back through this
    // object, so both have to mean the same directory.
    CTempDir dir;
    CGame* game = nullptr;
};

// Saves a game that was neither loaded nor reset. Both lists and the player name are still empty
// here; the fifteen levels and the name "Player" come from resetProgress, as the next test shows.
TEST_F(SaveFileTest, DefaultProgressText)
{
    game->saveProgress();
    EXPECT_EQ(dir.read("vorbix.save"), std::string(HEADER) +
                                           "<persist_datas size=\"2\">\n"
                                           "  <data type=\"CGame\" id=\"0\">\n"
                                           "    <sequence name=\"m_LevelInfos\" size=\"0\">\n"
                                           "    </sequence>\n"
                                           "    <sequence name=\"m_LevelFiles\" size=\"0\">\n"
                                           "    </sequence>\n"
                                           "    <member name=\"m_iCurrentLevel\">0</member>\n"
                                           "    <member name=\"m_PlayerName\"></member>\n" +
                                           FOOTER);
}

// The record and the index 3 are set first so that the reset has something to throw away. There is
// no call of saveProgress: resetProgress writes the file itself.
TEST_F(SaveFileTest, ResetProgressWritesTheDefaultProgression)
{
    CLevelInfo info;
    info.m_Name = "somewhere";
    game->m_LevelInfos.push_back(info);
    game->m_iCurrentLevel = 3;
    game->resetProgress();
    EXPECT_EQ(dir.read("vorbix.save"), std::string(HEADER) +
                                           "<persist_datas size=\"2\">\n"
                                           "  <data type=\"CGame\" id=\"0\">\n"
                                           "    <sequence name=\"m_LevelInfos\" size=\"0\">\n"
                                           "    </sequence>\n"
                                           "    <sequence name=\"m_LevelFiles\" size=\"15\">\n"
                                           "      <element>level0</element>\n"
                                           "      <element>level1</element>\n"
                                           "      <element>level2</element>\n"
                                           "      <element>level3</element>\n"
                                           "      <element>level4</element>\n"
                                           "      <element>level5</element>\n"
                                           "      <element>level6</element>\n"
                                           "      <element>level7</element>\n"
                                           "      <element>level8</element>\n"
                                           "      <element>level9</element>\n"
                                           "      <element>level10</element>\n"
                                           "      <element>level11</element>\n"
                                           "      <element>level12</element>\n"
                                           "      <element>level13</element>\n"
                                           "      <element>level14</element>\n"
                                           "    </sequence>\n"
                                           "    <member name=\"m_iCurrentLevel\">0</member>\n"
                                           "    <member name=\"m_PlayerName\">Player</member>\n" +
                                           FOOTER);
}

// Saves one record, empties the game and loads it again. The five numbers are all different, so
// two fields swapped in writing or reading would show.
TEST_F(SaveFileTest, RecordsRoundTripWithTheirElementText)
{
    CLevelInfo a;
    a.m_iAdrenalineGained = 3;
    a.m_iAdrenalineUsed = 1;
    a.m_iDeaths = 4;
    a.m_iVictories = 2;
    a.m_iBestTime = 40000;
    a.m_Name = "level2";
    game->m_LevelInfos.push_back(a);
    game->m_LevelFiles = {"level2", "bonus"};
    game->m_iCurrentLevel = 1;
    game->m_PlayerName = "bob7";
    game->saveProgress();
    const std::string text = dir.read("vorbix.save");
    // The order in the element is adrenaline gained, adrenaline used, deaths, victories, best
    // time, name. The name comes last, behind the numbers, with single spaces between.
    EXPECT_NE(text.find("      <element>3 1 4 2 40000 level2</element>\n"), std::string::npos) << text;

    // Without this clearing, a load that did nothing would pass, because the game would still hold
    // the values it saved.
    game->m_LevelInfos.clear();
    game->m_LevelFiles.clear();
    game->m_PlayerName.clear();
    game->m_iCurrentLevel = 0;
    CPersistFactory::get()->load("vorbix.save");
    // An ASSERT, since the reference below must not be taken into an empty list.
    ASSERT_EQ(game->m_LevelInfos.size(), 1u);
    const CLevelInfo& b = game->m_LevelInfos[0];
    // The index is not part of the element text, so a loaded record has -1 here whatever its place
    // in the list.
    EXPECT_EQ(b.m_iIndex, -1);
    EXPECT_EQ(b.m_iAdrenalineGained, 3);
    EXPECT_EQ(b.m_iAdrenalineUsed, 1);
    EXPECT_EQ(b.m_iDeaths, 4);
    EXPECT_EQ(b.m_iVictories, 2);
    EXPECT_EQ(b.m_iBestTime, 40000);
    EXPECT_EQ(b.m_Name, "level2");
    EXPECT_EQ(game->m_LevelFiles, (std::vector<std::string>{"level2", "bonus"}));
    EXPECT_EQ(game->m_iCurrentLevel, 1);
    EXPECT_EQ(game->m_PlayerName, "bob7");
}

// The fields of a record are separated by spaces, so the name ends at the first one: "my level"
// comes back as "my" and the rest is dropped without an error. A word where a number belongs, the
// x in third place, throws instead.
TEST_F(SaveFileTest, ARecordNameWithASpaceReadsBackAsItsFirstWord)
{
    CLevelInfo info;
    persistReadValue("1 2 3 4 5 my level", info);
    EXPECT_EQ(info.m_Name, "my");
    EXPECT_EQ(info.m_iAdrenalineGained, 1);
    EXPECT_EQ(info.m_iBestTime, 5);
    EXPECT_THROW(persistReadValue("1 2 x", info), CPersistException);
}

// The null entry stands for no file at all. It has to come first, because the later rounds leave a
// file behind. The cast gives the list one element type, which a bare nullptr beside string
// literals would prevent.
TEST_F(SaveFileTest, MissingOrBrokenSaveFileCostsOnlyTheProgress)
{
    for (const char* content : {static_cast<const char*>(nullptr), "<persist><data id=\"0\"", "not xml at all"}) {
        if (content)
            dir.write("vorbix.save", content);
        testing::internal::CaptureStderr();
        // The macro turns a failed load into one line on stderr, so no exception reaches the test.
        // The text is compared whole: the missing file and the two broken ones give the same
        // message.
        PERSIST_TRY_LOAD("vorbix.save");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "PERSIST_TRY_LOAD: No data.\n");
        EXPECT_TRUE(game->m_LevelFiles.empty());
    }
    EXPECT_TRUE(game->saveProgress()) << "a failed parse leaves saving possible";
}

// A directory with the name of the save file stands in the way, so no file can be written there.
// The failure comes back as false with a message on stderr, and what stood under that name stays.
TEST_F(SaveFileTest, SaveThatCannotBeWrittenIsReportedAndTheOldFileKept)
{
    std::filesystem::create_directory("vorbix.save");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(game->saveProgress());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Error: CPersistFactory: file vorbix.save cannot be written !"), std::string::npos) << err;
    EXPECT_TRUE(std::filesystem::is_directory("vorbix.save"));
}

// Every byte 1..255 in every string member: the file the game writes is
// always well-formed and loads again, with the values the format can carry
// (the string form's '~'/'$' for '<'/'>', '?' for the control bytes that no
// XML 1.0 document can hold).
TEST_F(SaveFileTest, EveryStringMemberWithEveryByteLoadsAgain)
{
    // Two strings are needed because a record's name is read as one word: word leaves out the
    // white space that every contains. The counter is an int, since a char could not count up to
    // 255 on every platform.
    std::string every, word;
    for (int c = 1; c < 256; ++c) {
        every += static_cast<char>(c);
        if (!std::isspace(c))
            word += static_cast<char>(c);
    }
    // Works out what a string looks like after one save and load. With stringForm, used for the
    // player name and the level files, "a~b$" becomes "a<b>"; without it, used for a record's
    // name, '~' and '$' stay. Byte 1 becomes '?' in both, while tab, line feed and carriage return
    // are kept.
    auto carried = [](std::string text, bool stringForm) {
        for (char& c : text) {
            // Compared as unsigned: where char is signed, the bytes from 0x80 up would be negative
            // and count as control bytes.
            const unsigned char u = static_cast<unsigned char>(c);
            if (u < 0x20 && c != '\t' && c != '\n' && c != '\r')
                c = '?';
            else if (stringForm && c == '~')
                c = '<';
            else if (stringForm && c == '$')
                c = '>';
        }
        return text;
    };
    CLevelInfo record;
    record.m_iVictories = 3;
    record.m_Name = word;
    game->m_LevelInfos = {record};
    game->m_LevelFiles = {every, "level0"};
    game->m_PlayerName = every;
    game->m_iCurrentLevel = 1;
    ASSERT_TRUE(game->saveProgress());
    const std::string first = dir.read("vorbix.save");

    game->m_LevelInfos.clear();
    game->m_LevelFiles.clear();
    game->m_PlayerName.clear();
    game->m_iCurrentLevel = 0;
    CPersistFactory::get()->load("vorbix.save");
    // Nothing was skipped, so the checks below look at a complete load and not at what was left of
    // one.
    EXPECT_TRUE(CPersistFactory::get()->m_Skipped.empty());
    ASSERT_EQ(game->m_LevelInfos.size(), 1u);
    EXPECT_EQ(game->m_LevelInfos[0].m_Name, carried(word, false));
    EXPECT_EQ(game->m_LevelInfos[0].m_iVictories, 3);
    EXPECT_EQ(game->m_LevelFiles, (std::vector<std::string>{carried(every, true), "level0"}));
    EXPECT_EQ(game->m_PlayerName, carried(every, true));
    EXPECT_EQ(game->m_iCurrentLevel, 1);
    // And what was loaded is written the same way again.
    game->m_LevelFiles[0] = carried(every, false);
    // The loaded strings hold '<' and '>' where '~' and '$' were, so the strings are set again
    // with only the control bytes replaced. Equal files then show that '?' is what the first save
    // had already written for those bytes.
    game->m_PlayerName = carried(every, false);
    ASSERT_TRUE(game->saveProgress());
    EXPECT_EQ(dir.read("vorbix.save"), first);
}

// A level named with '&' once turned the save into a file that is no XML,
// and the next start replaced the progress with empty defaults.
TEST_F(SaveFileTest, ALevelNameWithMarkupCharactersKeepsTheProgress)
{
    // Markup stands in both places a level name is saved: inside a record, next to the numbers,
    // and as a plain element of the file list.
    CLevelInfo record;
    record.m_Name = "amp&name<b>";
    record.m_iDeaths = 2;
    game->m_LevelInfos = {record};
    game->m_LevelFiles = {"level0", "amp&name"};
    game->m_PlayerName = "bob";
    ASSERT_TRUE(game->saveProgress());
    game->m_LevelInfos.clear();
    game->m_LevelFiles.clear();
    game->m_PlayerName.clear();
    testing::internal::CaptureStderr();
    game->loadProgress();
    const std::string err = testing::internal::GetCapturedStderr();
    // Silence matters as much as the values: loadProgress reports skipped records and default
    // progressions on stderr, and keeps a copy named vorbix.save.bad when it finds damage.
    EXPECT_EQ(err, "");
    ASSERT_EQ(game->m_LevelInfos.size(), 1u);
    EXPECT_EQ(game->m_LevelInfos[0].m_Name, "amp&name<b>");
    EXPECT_EQ(game->m_LevelInfos[0].m_iDeaths, 2);
    EXPECT_EQ(game->m_LevelFiles, (std::vector<std::string>{"level0", "amp&name"}));
    EXPECT_EQ(game->m_PlayerName, "bob");
    EXPECT_FALSE(std::filesystem::exists("vorbix.save.bad"));
}

// The three parts go in unchanged and in this order, so each must be whole lines of valid text,
// unless the test wants a fault. An empty part leaves its field out of the file.
std::string saveWith(const std::string& infos, const std::string& files, const std::string& rest)
{
    return std::string(HEADER) + "<persist_datas size=\"2\">\n  <data type=\"CGame\" id=\"0\">\n" + infos + files +
           rest + FOOTER;
}

// Writes the true element count as size. Names are not escaped, so they must hold no markup
// characters.
std::string filesSequence(const std::vector<std::string>& files)
{
    std::string text = "    <sequence name=\"m_LevelFiles\" size=\"" + std::to_string(files.size()) + "\">\n";
    for (const std::string& f : files)
        text += "      <element>" + f + "</element>\n";
    return text + "    </sequence>\n";
}

// Counts from zero: shippedLevels(3) is level0, level1, level2. With 15 it is the list that
// resetProgress writes.
std::vector<std::string> shippedLevels(int count)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back("level" + std::to_string(i));
    return names;
}

// A save of the days of five levels, and saves whose list is the player's
// own: the first gets the levels shipped since appended, with the index and
// the statistics kept; the others are loaded as they are.
TEST_F(SaveFileTest, AnOlderProgressionGetsTheNewLevelsAppended)
{
    // Of these lists, the one that is exactly level0 to level4 grows to fifteen. Two shipped names
    // alone stay two, and five names with "bonus" in the last place stay five, so neither the
    // length nor a matching start is enough.
    const std::vector<std::string> all = shippedLevels(15);
    struct SCase {
        const char* m_szName;
        std::vector<std::string> m_Saved;
        std::vector<std::string> m_Loaded;
    } cases[] = {
        {"five levels", shippedLevels(5), all},
        {"the first two only", shippedLevels(2), shippedLevels(2)},
        {"five, one of them the player's own", {"level0", "level1", "level2", "level3", "bonus"},
         {"level0", "level1", "level2", "level3", "bonus"}},
        {"all fifteen", all, all},
        {"a level of the player's own", {"level0", "level1", "bonus"}, {"level0", "level1", "bonus"}},
        {"another order", {"level1", "level0"}, {"level1", "level0"}},
        {"longer than the shipped list", [] {
             // One more than the shipped list, to show that a longer list is not cut back to
             // fifteen.
             std::vector<std::string> v = shippedLevels(15);
             v.push_back("level15");
             return v;
         }(), [] {
             std::vector<std::string> v = shippedLevels(15);
             v.push_back("level15");
             return v;
         }()},
    };
    for (const SCase& c : cases) {
        // The current level is 1 because the shortest lists have two entries, so the index is
        // valid in each case. The records name level2 and bonus, which some of the lists do not
        // contain; they must be kept all the same.
        dir.write("vorbix.save", saveWith("    <sequence name=\"m_LevelInfos\" size=\"2\">\n"
                                          "      <element>3 1 4 2 40000 level2</element>\n"
                                          "      <element>0 0 1 0 0 bonus</element>\n"
                                          "    </sequence>\n",
                                          filesSequence(c.m_Saved),
                                          "    <member name=\"m_iCurrentLevel\">1</member>\n"
                                          "    <member name=\"m_PlayerName\">bob</member>\n"));
        // One game serves all the cases, so what the last round loaded is removed first.
        game->m_LevelInfos.clear();
        game->m_LevelFiles.clear();
        game->m_PlayerName.clear();
        testing::internal::CaptureStderr();
        game->loadProgress();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.m_szName;
        EXPECT_EQ(game->m_LevelFiles, c.m_Loaded) << c.m_szName;
        EXPECT_EQ(game->m_iCurrentLevel, 1) << c.m_szName;
        EXPECT_EQ(game->m_PlayerName, "bob") << c.m_szName;
        ASSERT_EQ(game->m_LevelInfos.size(), 2u) << c.m_szName;
        EXPECT_EQ(game->m_LevelInfos[0].m_Name, "level2");
        EXPECT_EQ(game->m_LevelInfos[0].m_iDeaths, 4);
        EXPECT_EQ(game->m_LevelInfos[0].m_iVictories, 2);
        EXPECT_EQ(game->m_LevelInfos[0].m_iBestTime, 40000);
        EXPECT_EQ(game->m_LevelInfos[1].m_Name, "bonus");
    }
}

TEST_F(SaveFileTest, DamagedRecordsAreSkippedReportedAndTheFileKept)
{
    // Three entries must go: the record with x for its deaths, and the two level names that lead
    // out of levels/, one through the parent directory and one as an absolute path. A name in a
    // subdirectory, sub/beside, is allowed.
    const std::string text = saveWith(
        "    <sequence name=\"m_LevelInfos\" size=\"3\">\n"
        "      <element>1 0 2 1 30000 level0</element>\n"
        "      <element>1 0 x 1 30000 level1</element>\n"
        "      <element>0 0 1 0 0 level2</element>\n"
        "    </sequence>\n",
        "    <sequence name=\"m_LevelFiles\" size=\"5\">\n"
        "      <element>level0</element>\n      <element>../../home/outside</element>\n"
        "      <element>/etc/passwd</element>\n      <element>level1</element>\n"
        "      <element>sub/beside</element>\n"
        "    </sequence>\n",
        "    <member name=\"m_iCurrentLevel\">3</member>\n"
        "    <member name=\"m_PlayerName\">bob</member>\n");
    dir.write("vorbix.save", text);
    testing::internal::CaptureStderr();
    game->loadProgress();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Warning: vorbix.save: damaged record skipped: m_LevelInfos (1 0 x 1 30000 level1)"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("skipped: m_LevelFiles (../../home/outside): not a level name inside levels/"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("skipped: m_LevelFiles (/etc/passwd)"), std::string::npos) << err;
    EXPECT_NE(err.find("Warning: the damaged save file is kept as vorbix.save.bad"), std::string::npos) << err;
    // Skipping single records is not a failed load, so the message for that must not appear.
    EXPECT_EQ(err.find("No data"), std::string::npos) << err;

    ASSERT_EQ(game->m_LevelInfos.size(), 2u);
    EXPECT_EQ(game->m_LevelInfos[0].m_Name, "level0");
    EXPECT_EQ(game->m_LevelInfos[0].m_iDeaths, 2);
    EXPECT_EQ(game->m_LevelInfos[1].m_Name, "level2");
    EXPECT_EQ(game->m_LevelFiles, (std::vector<std::string>{"level0", "level1", "sub/beside"}));
    // The file says 3, which is level1 in the saved list. Two entries before it are dropped, so
    // the index moves to 3 - 2 = 1 and still means the same level.
    EXPECT_EQ(game->m_iCurrentLevel, 1) << "still the level that was current: level1";
    EXPECT_EQ(game->m_PlayerName, "bob");
    // The copy holds the file as it was found, damaged entries included, so a later save cannot
    // destroy them.
    EXPECT_EQ(dir.read("vorbix.save.bad"), text);

    // The quit saves normally, and that file loads whole.
    ASSERT_TRUE(game->saveProgress());
    game->m_LevelInfos.clear();
    game->m_LevelFiles.clear();
    testing::internal::CaptureStderr();
    game->loadProgress();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(game->m_LevelInfos.size(), 2u);
    EXPECT_EQ(game->m_LevelFiles.size(), 3u);
}

// A fault that is no damaged value (a node the reader does not know) in the
// middle of the file: nothing of the file is taken, rather than the part
// before the fault; the player is told and a new game's progression starts.
TEST_F(SaveFileTest, AFaultInTheMiddleLoadsNothingAndKeepsTheFile)
{
    const std::string text =
        saveWith("    <sequence name=\"m_LevelInfos\" size=\"1\">\n      <element>1 0 2 1 30000 level0</element>\n"
                 "    </sequence>\n",
                 "    <bogus></bogus>\n", "    <member name=\"m_PlayerName\">bob</member>\n");
    dir.write("vorbix.save", text);
    // Set to a third value so that the outcomes can be told apart: "before" would mean untouched,
    // "bob" a partial load, "Player" the default progression.
    game->m_PlayerName = "before";
    testing::internal::CaptureStderr();
    game->loadProgress();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("PERSIST_TRY_LOAD: No data."), std::string::npos) << err;
    EXPECT_NE(err.find("damaged record skipped: the whole file: PERSIST::xmlLoadLoop - Unknown XML node (bogus) !"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("Warning: vorbix.save is damaged: the default progression starts\n"), std::string::npos)
        << err;
    // The record stood before the unknown node and was valid by itself; that it is gone shows that
    // nothing was kept from the part already read.
    EXPECT_TRUE(game->m_LevelInfos.empty());
    EXPECT_EQ(game->m_PlayerName, "Player");
    EXPECT_EQ(game->m_LevelFiles, shippedLevels(15));
    EXPECT_EQ(game->m_iCurrentLevel, 0);
    EXPECT_EQ(dir.read("vorbix.save.bad"), text);
    EXPECT_TRUE(game->saveProgress()) << "a failed load never locks the save";
}

// A save file of the game never holds objects; any that an edited file
// makes are dropped and reported, never left registered.
TEST_F(SaveFileTest, ObjectsInASaveFileAreNotKept)
{
    std::string text = saveWith("", "", "    <member name=\"m_PlayerName\">bob</member>\n");
    const std::string empty = "<persist_objects>\n</persist_objects>\n";
    // The searched text must match the object section of FOOTER exactly. If it were not found,
    // replace would throw std::out_of_range.
    text.replace(text.find(empty), empty.size(),
                 "<persist_objects>\n  <instance type=\"CLevel\" id=\"0\">\n  </instance>\n</persist_objects>\n");
    dir.write("vorbix.save", text);
    testing::internal::CaptureStderr();
    game->loadProgress();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("damaged record skipped: 1 object(s) that no save of the game holds"), std::string::npos)
        << err << text;
    // The object is dropped but the data beside it still counts: the player name is loaded, and
    // the missing sequences do not stop that.
    EXPECT_TRUE(CPersistFactory::get()->m_Instances.empty());
    EXPECT_EQ(game->m_PlayerName, "bob");
}

}  // namespace
