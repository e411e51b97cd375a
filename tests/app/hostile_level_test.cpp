// Level files from elsewhere through the game's own load path: a file that
// breaks the rules is refused with a clear message and changes nothing of
// the game; a good one still loads.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/game.h"
#include "level/level_limits.h"
#include "persist/persist.h"
#include "tests/support/game_fixture.h"

namespace {

// Leaves the persist element open, so each text built on it has to add its own closing tag.
const char* const HEAD =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<persist version=\"0.95\">\n";

// Gives only the CLevel instance, without header or section, so that a case can put it in twice,
// nest it or place it under another section. Both values go in as text, unchanged, which lets a
// case write "inf" or "1e400", forms that no finite double would print.
std::string levelBody(const std::string& sceneSize, const std::string& ballStart = "(1,1,0)")
{
    return "  <instance type=\"CLevel\" id=\"0\">\n"
           "    <sequence name=\"m_BallsStart\" size=\"1\">\n      <element>" + ballStart + "</element>\n"
           "    </sequence>\n"
           "    <member name=\"m_dSceneSize\">" + sceneSize + "</member>\n"
           "  </instance>\n";
}

// Wraps one levelBody in the single persist_instances section of a complete file. With "2.5" and
// the default ball start this is a level that loads, so a case that changes one value is refused
// for that value alone.
std::string levelFile(const std::string& sceneSize, const std::string& ballStart = "(1,1,0)")
{
    return std::string(HEAD) + "<persist_instances>\n" + levelBody(sceneSize, ballStart) +
           "</persist_instances>\n</persist>\n";
}

// What a level file once used to rewrite the player's progress: data for
// the game object (data id 0).
const std::string GAME_DATA =
    "<persist_datas size=\"2\">\n  <data type=\"CGame\" id=\"0\">\n"
    "    <member name=\"m_PlayerName\">-pwned</member>\n"
    "    <sequence name=\"m_LevelFiles\" size=\"1\">\n      <element>../../outside</element>\n    </sequence>\n"
    "    <member name=\"m_iCurrentLevel\">7</member>\n"
    "  </data>\n</persist_datas>\n";

// Each test gets a game of its own with known progress values. A test passes text to load(), which
// writes the file, runs the game's loader and hands back the error output; the test then compares
// the game's fields with the values from SetUp.
class HostileLevelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The refusal's message box closes at once.
        setenv("VORBIX_MESSAGE_BOX_TIMEOUT_MS", "1", 1);
        fixture = new CGameFixture();
        // These three values differ from the ones in GAME_DATA (level 1 here, 7 there), so data
        // that got through would show as a changed field.
        game().m_PlayerName = "Player";
        game().m_LevelFiles = {"level0", "level1"};
        game().m_iCurrentLevel = 1;
        // In the editor a failed load keeps the program running.
        game().m_iState = GAME_STATE_EDITOR;
    }
    void TearDown() override { delete fixture; }
    CGame& game() { return fixture->game(); }

    // Loads the file as "levels/case"; returns what went to standard error.
    std::string load(const std::string& text, const char* name = "case")
    {
        fixture->dir().write(std::string("levels/") + name, text);
        // The capture encloses just the loader call. It has to be ended by GetCapturedStderr
        // before the next one starts, because gtest allows one stderr capture at a time.
        testing::internal::CaptureStderr();
        game().loadLevel(name, true);
        return testing::internal::GetCapturedStderr();
    }

    CGameFixture* fixture = nullptr;
};

// All cases run on the same game, one after the other, so a refusal that left something behind
// could also disturb the cases after it. The good file at the end shows that loading still works
// after all the refusals.
TEST_F(HostileLevelTest, RefusedFilesChangeNothingAndLeaveNothingBehind)
{
    struct Case {
        const char* what;
        std::string text;
        const char* message;  // part of the error line
    };
    const std::string good = levelBody("2.5");
    // Well-formed, and refused before it is read.
    const std::string padded = levelFile("2.5") + std::string(size_t(LEVEL_MAX_FILE_BYTES), ' ');
    // Has to be a named string that outlives the table below: Case::message is a plain pointer,
    // and the last case points into this text.
    const std::string tooLarge = "the file holds " + std::to_string(padded.size()) + " bytes, more than the " +
                                 std::to_string(LEVEL_MAX_FILE_BYTES) + " a level file may hold";
    // The number cases stop at different stages. "1e7" parses, so the range check reports it as
    // printed from the double, 1e+07. "1e400" is beyond the largest double, about 1.8e308, and is
    // reported as written. "1e308" still fits a double and is stopped as a coordinate instead.
    // With an arena of 2.5 a coordinate of 13 is refused, while 12.5 loads at the end of this
    // test.
    const Case cases[] = {
        {"data for the game object beside the level",
         std::string(HEAD) + GAME_DATA + "<persist_instances>\n" + good + "</persist_instances>\n</persist>\n",
         "not a CLevel file"},
        {"data for the game object alone", std::string(HEAD) + GAME_DATA + "</persist>\n", "not a CLevel file"},
        {"an instance of the game's own class",
         std::string(HEAD) + "<persist_instances>\n  <instance type=\"CGame\" id=\"0\">\n"
                             "    <member name=\"m_PlayerName\">x</member>\n  </instance>\n"
                             "</persist_instances>\n</persist>\n",
         "found an instance of type CGame"},
        {"two levels in one file", std::string(HEAD) + "<persist_instances>\n" + good + good +
                                       "</persist_instances>\n</persist>\n",
         "found a second instance"},
        {"two sections", std::string(HEAD) + "<persist_instances>\n" + good + "</persist_instances>\n" +
                             "<persist_instances>\n" + good + "</persist_instances>\n</persist>\n",
         "found a second persist_instances section"},
        {"a level nested in the level",
         std::string(HEAD) + "<persist_instances>\n  <instance type=\"CLevel\" id=\"0\">\n" +
             "<persist_instances>\n" + good + "</persist_instances>\n  </instance>\n</persist_instances>\n</persist>\n",
         "found a nested persist_instances"},
        {"an object section", std::string(HEAD) + "<persist_objects>\n" + good + "</persist_objects>\n</persist>\n",
         "found the element persist_objects"},
        {"a pointer to the game object",
         std::string(HEAD) + "<persist_instances>\n  <instance type=\"CLevel\" id=\"0\">\n"
                             "    <ptr name=\"m_pGame\" id=\"0\" mem=\"data\"></ptr>\n  </instance>\n"
                             "</persist_instances>\n</persist>\n",
         "found a pointer"},
        {"huge arena", levelFile("1e7"), "m_dSceneSize 1e+07"},
        {"arena beyond any loop", levelFile("3e15"), "m_dSceneSize 3e+15"},
        {"infinite arena", levelFile("inf"), "invalid number (inf)"},
        {"overflowing arena", levelFile("1e400"), "invalid number (1e400)"},
        {"not a number", levelFile("nan"), "invalid number (nan)"},
        {"zero arena", levelFile("0"), "m_dSceneSize 0"},
        {"negative arena", levelFile("-2"), "m_dSceneSize -2"},
        {"coordinate 1e308", levelFile("2.5", "(1e308,0,0)"), "m_BallsStart[0]: a coordinate lies far outside"},
        {"infinite coordinate", levelFile("2.5", "(0,inf,0)"), "CVertex::>> syntax error"},
        {"coordinate far out", levelFile("2.5", "(0,0,13)"), "m_BallsStart[0]: a coordinate lies far outside"},
        {"a good level padded beyond the size cap", padded, tooLarge.c_str()},
    };
    for (const Case& c : cases) {
        const std::string err = load(c.text);
        EXPECT_NE(err.find("Error: "), std::string::npos) << c.what << "\n" << err;
        // The message is matched as a part of the output, so the wording around it is free to
        // change.
        EXPECT_NE(err.find(c.message), std::string::npos) << c.what << "\n" << err;
        EXPECT_EQ(game().m_PlayerName, "Player") << c.what;
        EXPECT_EQ(game().m_LevelFiles, (std::vector<std::string>{"level0", "level1"})) << c.what;
        EXPECT_EQ(game().m_iCurrentLevel, 1) << c.what;
        // The factory is reached through get() and outlives a single load, so a leftover instance
        // or a loading flag still set would carry over into the next case.
        EXPECT_TRUE(CPersistFactory::get()->m_Instances.empty()) << c.what;
        EXPECT_FALSE(CPersistFactory::get()->m_bLoading) << c.what;
        EXPECT_TRUE(game().m_Level.m_BallsStart.empty()) << c.what << ": the level stays reset";
    }
    // The same arena within the limits loads.
    const std::string err = load(levelFile("2.5", "(0,0,12.5)"));
    EXPECT_EQ(err.find("Error: "), std::string::npos) << err;
    EXPECT_EQ(game().m_Level.m_BallsStart.size(), 1u);
    EXPECT_EQ(game().m_LevelName, "case");
}

TEST_F(HostileLevelTest, LimitsAtTheirEdges)
{
    const double cap = LEVEL_MAX_SCENE_SIZE;
    // The coordinate limit grows with the arena, so it is worked out here for the size 2.5 that
    // the last two cases use.
    const double reach = 2.5 * (1 + LEVEL_COORDINATE_REACH);
    struct Case {
        // Sizes are kept as text because std::to_string writes six decimals: 1e-9 would become
        // 0.000000, a zero arena, which is refused. The factor 1.001 moves a value much further
        // than that rounding does. The negative coordinate checks the limit on the other side of
        // the origin.
        std::string size;
        std::string ball;
        bool loads;
    } cases[] = {
        {std::to_string(cap), "(0,0,0)", true},
        {std::to_string(cap * 1.001), "(0,0,0)", false},
        {"1e-9", "(0,0,0)", true},
        {"2.5", "(" + std::to_string(reach) + ",0,0)", true},
        {"2.5", "(" + std::to_string(-reach * 1.001) + ",0,0)", false},
    };
    for (const Case& c : cases) {
        const std::string err = load(levelFile(c.size, c.ball));
        // Only whether an error appears is compared here; the wording of the messages is checked
        // in RefusedFilesChangeNothingAndLeaveNothingBehind.
        EXPECT_EQ(err.find("Error: ") == std::string::npos, c.loads) << c.size << " " << c.ball << "\n" << err;
    }
}

TEST_F(HostileLevelTest, NamesOutsideTheLevelsFolderAreRefusedUnread)
{
    // A valid level beside the levels folder, just where "../outside" leads. If the name were let
    // through, the file would be there to load, so the refusal can't come from a missing file.
    fixture->dir().write("outside", levelFile("2.5"));
    for (const char* name : {"../outside", "/etc/passwd", "a\\b", "c:x", ""}) {
        // Calls the loader directly, since load() would first write a file under the very name
        // being tested.
        testing::internal::CaptureStderr();
        game().loadLevel(name, true);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("invalid level name"), std::string::npos) << name << "\n" << err;
        EXPECT_TRUE(game().m_Level.m_BallsStart.empty()) << name;
    }
    // A sub-folder is inside.
    fixture->dir().write("levels/sub/beside", levelFile("2.5"));
    testing::internal::CaptureStderr();
    game().loadLevel("sub/beside", true);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("Error: "), std::string::npos) << err;
    // The level keeps its sub-folder as part of its name.
    EXPECT_EQ(game().m_LevelName, "sub/beside");
}

}  // namespace
