// levelcheck is run as a program on real files. The tests run with the game
// directory (build/game) as working directory, so the tool is found at
// ../tools/levelcheck/levelcheck beside it in the build tree.

#include "level/level.h"
#include "level/level_limits.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

// Result of one tool run. The status is the raw value of std::system(), so the tests only compare
// it with 0, and the output holds standard output alone.
struct CRun {
    int m_iStatus;
    std::string m_Output;
};

class LevelcheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Made absolute before CTempDir changes the working directory; afterwards ".." would be
        // looked up from the temporary folder and the tool would not be found.
        m_Tool = fs::absolute(fs::current_path() / ".." / "tools" / "levelcheck" / "levelcheck");
        ASSERT_TRUE(fs::exists(m_Tool)) << m_Tool;
        m_pDir = std::make_unique<CTempDir>();
    }

    CRun run(const std::string& args) const
    {
        // The output file name is relative and lands in the temporary folder, where m_pDir reads
        // it back. args goes in unquoted so that one call can pass several files; a path that may
        // hold spaces must bring its own quotes.
        const std::string cmd = "\"" + m_Tool.string() + "\" " + args + " >levelcheck_out.txt 2>/dev/null";
        CRun r;
        r.m_iStatus = std::system(cmd.c_str());
        r.m_Output = m_pDir->read("levelcheck_out.txt");
        return r;
    }

    fs::path m_Tool;
    std::unique_ptr<CTempDir> m_pDir;
};

CVertex at(double x, double y) { return CVertex(x, y, 0); }

// A small playable arena: hero below, monster above, one ball on the right.
CLevel baseLevel()
{
    CLevel level;
    level.reset();
    level.m_PlayerStart = at(0, -1.5);
    // The monster is 3 units from the hero. The variant with the monster at (0, 1.0) leaves 2.5
    // and must pass, while the one at (0.5, 0.5) leaves about 2.06 and must fail.
    level.m_MonstersStart.assign(1, at(0, 1.5));
    level.m_BallsStart.assign(1, at(1, 0));
    return level;
}

// Appends four walls in a fixed order: the y0 side, the x1 side, the y1 side and last the x0 side.
// Callers that open a box on its left rely on the x0 wall being the fourth, so keep the order.
void box(std::vector<CBlock>& walls, double x0, double y0, double x1, double y1)
{
    walls.emplace_back(at(x0, y0), at(x1, y0));
    walls.emplace_back(at(x1, y0), at(x1, y1));
    walls.emplace_back(at(x1, y1), at(x0, y1));
    walls.emplace_back(at(x0, y1), at(x0, y0));
}

// The ball in a pen on the right whose left side is a gate bound to
// `trigger`.
void penBall(CLevel& level, int trigger)
{
    box(level.m_BlocksPos, 0.6, -0.4, 1.4, 0.4);
    // Drops the wall that box() added last, the left side from (0.6, 0.4) to (0.6, -0.4). The
    // fence below takes exactly its place, so the pen has no gap beside the gate.
    level.m_BlocksPos.erase(level.m_BlocksPos.begin() + static_cast<long>(level.m_BlocksPos.size()) - 1);
    level.m_Fences.emplace_back(at(0.6, 0.4), at(0.6, -0.4), trigger);
}

// A helper of its own because ASSERT_TRUE needs a function that returns void. The name is
// relative, so the level is written to the test's temporary folder.
void save(CLevel& level, const std::string& name) { ASSERT_TRUE(level.save(name)); }

// One level to try: m_Change edits a fresh baseLevel(), and m_szName serves both as the file name
// and as the prefix expected in the tool's output. Cases that must pass leave m_szMessage empty,
// as it is not looked at there.
struct CCase {
    const char* m_szName;
    std::function<void(CLevel&)> m_Change;
    const char* m_szMessage;  // part of the line the tool must print
};

TEST_F(LevelcheckTest, ShippedLevelsPass)
{
    // Three steps up from the program file: past the levelcheck folder, past tools, to the build
    // directory that also holds game. The working directory cannot be used here, as SetUp() has
    // already moved it.
    const fs::path gameDir = m_Tool.parent_path().parent_path().parent_path() / "game";
    for (int i = 0; i < 15; ++i) {
        const fs::path level = gameDir / "levels" / ("level" + std::to_string(i));
        ASSERT_TRUE(fs::exists(level)) << level;
        const CRun r = run("\"" + level.string() + "\"");
        EXPECT_EQ(0, r.m_iStatus) << r.m_Output;
        // The tool is expected to print the path just as it was given, so the search uses the same
        // string that went into the command.
        EXPECT_NE(std::string::npos, r.m_Output.find(level.string() + ": ok")) << r.m_Output;
        EXPECT_EQ(std::string::npos, r.m_Output.find("error")) << r.m_Output;
    }
}

TEST_F(LevelcheckTest, PlayableVariantsPass)
{
    const CCase cases[] = {
        {"plain", [](CLevel&) {}, ""},
        // Penned behind a gate whose switch line runs through the pen's wall:
        // the hero reaches it from outside and from inside.
        {"gate", [](CLevel& l) {
             // The pen's lower wall lies at y = -0.4, and the switch line runs from y = -0.8 to y
             // = -0.1 at x = 1, so it has a part on each side of that wall.
             penBall(l, 5);
             l.m_Triggers[5].type = 1;
             l.m_Triggers[5].a = at(1, -0.8);
             l.m_Triggers[5].b = at(1, -0.1);
         }, ""},
        // A pen whose gate opens by itself.
        {"timer_pen", [](CLevel& l) {
             // Type 0 is the timer here. It needs an onTime above 0: the fence_dead_timer case
             // below sets 0 and must be refused.
             penBall(l, 6);
             l.m_Triggers[6].type = 0;
             l.m_Triggers[6].onTime = 3000;
         }, ""},
        // The hero starts just far enough from the monster.
        {"monster_at_distance", [](CLevel& l) { l.m_MonstersStart.assign(1, at(0, 1.0)); }, ""},
        // Secret walls hold the ball in; the hero and the monsters pass them.
        {"vault", [](CLevel& l) { box(l.m_BlocksSecretPos, 0.6, -0.4, 1.4, 0.4); }, ""},
        // On an island inside a hole, joined to the floor by a bridge.
        {"bridge", [](CLevel& l) {
             // The two outlines run in opposite directions. The second covers the strip from y =
             // -0.2 to y = 0.2 across the full width of the first, so the ball at (1, 0) has floor
             // under it and a way off on both sides.
             l.m_Holes.push_back({at(0.5, 0.5), at(1.5, 0.5), at(1.5, -0.5), at(0.5, -0.5)});
             l.m_Holes.push_back({at(0.5, -0.2), at(1.5, -0.2), at(1.5, 0.2), at(0.5, 0.2)});
         }, ""},
    };
    for (const CCase& c : cases) {
        // Each case starts from a new base level, so no change carries over into the next one.
        CLevel level = baseLevel();
        c.m_Change(level);
        save(level, c.m_szName);
        const CRun r = run(c.m_szName);
        EXPECT_EQ(0, r.m_iStatus) << c.m_szName << ": " << r.m_Output;
        // The whole output is compared, so even a warning beside the ok line would fail the case.
        EXPECT_EQ(std::string(c.m_szName) + ": ok\n", r.m_Output) << c.m_szName;
    }
}

TEST_F(LevelcheckTest, BrokenLevelsFailWithTheirMessage)
{
    const CCase cases[] = {
        {"ball_in_wall", [](CLevel& l) { l.m_BlocksPos.emplace_back(at(0.95, -0.5), at(0.95, 0.5)); },
         "error: m_BallsStart[0] (1, 0): inside m_BlocksPos[0]"},
        {"ball_over_hole", [](CLevel& l) {
             // Unlike in the bridge case both outlines run the same way round, so the inner one is
             // no island, and the message must name it as the hole under the ball.
             l.m_Holes.push_back({at(0, 2), at(2, 2), at(2, -2), at(0, -2)});
             l.m_Holes.push_back({at(0.5, 0.5), at(1.5, 0.5), at(1.5, -0.5), at(0.5, -0.5)});
         }, "error: m_BallsStart[0] (1, 0): over a hole (m_Holes[1])"},
        {"ball_walled_in", [](CLevel& l) { box(l.m_BlocksPos, 0.6, -0.4, 1.4, 0.4); },
         "error: m_BallsStart[0] (1, 0): the hero cannot reach it"},
        // The only way in is a gate whose switch line is itself walled in.
        {"switch_walled_in", [](CLevel& l) {
             box(l.m_BlocksPos, 0.6, -0.4, 1.4, 0.4);
             // The base level has no walls of its own, so index 3 is the left side of the box just
             // added. It must go before the second box is appended.
             l.m_BlocksPos.erase(l.m_BlocksPos.begin() + 3);
             l.m_Fences.emplace_back(at(0.6, 0.4), at(0.6, -0.4), 0);
             l.m_Triggers[0].type = 1;
             l.m_Triggers[0].a = at(-1.2, 0.9);
             l.m_Triggers[0].b = at(-0.8, 0.9);
             // Closes off x from -1.5 to -0.5 and y from 0.6 to 1.2, which holds the whole switch
             // line at y = 0.9.
             box(l.m_BlocksPos, -1.5, 0.6, -0.5, 1.2);
         }, "error: m_Fences[0]: bound to m_Triggers[0], a switch whose line (-1.2, 0.9)-(-0.8, 0.9) the hero "
            "cannot reach"},
        {"fence_trigger_17", [](CLevel& l) { l.m_Fences.emplace_back(at(-2, 1), at(-1.5, 1), 17); },
         "error: m_Fences[0]: bound to trigger 17, outside 0-15"},
        {"fence_switch_without_line", [](CLevel& l) {
             // Only the type is set. The line's ends keep their values from reset(), which the
             // expected message describes as equal.
             l.m_Fences.emplace_back(at(-2, 1), at(-1.5, 1), 2);
             l.m_Triggers[2].type = 1;
         }, "error: m_Fences[0]: bound to m_Triggers[2], a switch without a line (a = b), so the gate never opens"},
        {"fence_dead_timer", [](CLevel& l) {
             l.m_Fences.emplace_back(at(-2, 1), at(-1.5, 1), 4);
             l.m_Triggers[4].onTime = 0;
         }, "error: m_Fences[0]: bound to m_Triggers[4], a timer whose onTime is 0"},
        {"monster_outside", [](CLevel& l) { l.m_MonstersStart.assign(1, at(3, 0)); },
         "error: m_MonstersStart[0] (3, 0): outside the arena (scene size 2.5)"},
        {"huge_arena", [](CLevel& l) { l.m_dSceneSize = 50; }, "error: m_dSceneSize 50: larger than the checker"},
        {"player_in_border", [](CLevel& l) { l.m_PlayerStart = at(0, -2.4); },
         "error: m_PlayerStart (0, -2.4): inside border[1]"},
        // The switch outside opens the pen, nothing inside does: a hero
        // shut in by the gate stays there, and no monster ever comes.
        {"pen_trap", [](CLevel& l) {
             // The switch line lies at y = -1, left of the pen, so a hero inside the pen has no
             // way to work the gate.
             penBall(l, 5);
             l.m_Triggers[5].type = 1;
             l.m_Triggers[5].a = at(-1, -1);
             l.m_Triggers[5].b = at(-0.5, -1);
         }, "error: m_Fences[0]: can shut the hero in at (0.83, 0)"},
        // A toggle inside, but of another pen's gate.
        {"pen_trap_wrong_toggle", [](CLevel& l) {
             penBall(l, 5);
             l.m_Triggers[5].type = 4;
             l.m_Triggers[5].a = at(-1, -1);
             l.m_Triggers[5].b = at(-0.5, -1);
             // A second fence, far from the pen, is the one bound to trigger 6. That trigger's
             // line crosses the pen at x = 1, but working it from inside leaves the pen's own gate
             // shut.
             l.m_Fences.emplace_back(at(-2, 1), at(-1.5, 1), 6);
             l.m_Triggers[6].type = 4;
             l.m_Triggers[6].a = at(1, -0.2);
             l.m_Triggers[6].b = at(1, 0.2);
         }, "error: m_Fences[0]: can shut the hero in"},
        {"monster_too_close", [](CLevel& l) { l.m_MonstersStart.assign(1, at(0.5, 0.5)); },
         "error: m_MonstersStart[0] (0.5, 0.5): only 2.06 from m_PlayerStart (0, -1.5)"},
        // Held in by secret walls inside a pen whose door is too narrow for a
        // monster but not for the hero.
        {"ball_out_of_monster_reach", [](CLevel& l) {
             // The secret walls keep the ball in while hero and monsters can pass them. The outer
             // pen's left side is then built in two pieces, leaving a door from y = -0.2 to y =
             // 0.2, which is 0.4 wide.
             box(l.m_BlocksSecretPos, 0.7, -0.3, 1.3, 0.3);
             l.m_BlocksPos.emplace_back(at(0.4, 0.6), at(1.6, 0.6));
             l.m_BlocksPos.emplace_back(at(1.6, 0.6), at(1.6, -0.6));
             l.m_BlocksPos.emplace_back(at(1.6, -0.6), at(0.4, -0.6));
             l.m_BlocksPos.emplace_back(at(0.4, -0.6), at(0.4, -0.2));
             l.m_BlocksPos.emplace_back(at(0.4, 0.2), at(0.4, 0.6));
         }, "error: m_BallsStart[0] (1, 0): no monster can ever get to it"},
    };
    for (const CCase& c : cases) {
        CLevel level = baseLevel();
        c.m_Change(level);
        save(level, c.m_szName);
        const CRun r = run(c.m_szName);
        EXPECT_NE(0, r.m_iStatus) << c.m_szName << ": " << r.m_Output;
        // A search for part of the text, so an expected message may stop early, as those for
        // huge_arena and pen_trap_wrong_toggle do, and other lines may stand beside it.
        EXPECT_NE(std::string::npos, r.m_Output.find(std::string(c.m_szName) + ": " + c.m_szMessage))
            << c.m_szName << ": " << r.m_Output;
        EXPECT_EQ(std::string::npos, r.m_Output.find(": ok")) << c.m_szName << ": " << r.m_Output;
    }
}

TEST_F(LevelcheckTest, FilesThatDoNotLoadFail)
{
    struct CFileCase {
        const char* m_szName;
        const char* m_szLine;  // what follows "NAME: error: "
    };
    const CFileCase cases[] = {
        {"malformed", "not a level file: not an XML document"},
        {"picture", "not a level file: not an XML document"},
        {"vorbix.save", "not a level file: PERSIST: not a CLevel file: vorbix.save (one CLevel and nothing else; "
                        "found the element persist_datas) !"},
        {"folder", "not a level file: not a regular file"},
        {"fifo", "not a level file: not a regular file"},
        {"bad_vertex", "does not load: PERSIST: member m_PlayerStart - CVertex::>> syntax error !"},
        {"huge", "m_dSceneSize 1e+07: the arena's half-size must be above 0 and at most 100"},
        {"crowded", "m_BallsStart: 501 balls, more than the 500 a level may hold"},
        {"bulky", "the file holds 16777217 bytes, more than the 16777216 a level file may hold"},
        {"missing", "unable to open: No such file or directory"},
    };
    // Cut off inside the instance element, with no closing tags, so it cannot be parsed as XML.
    m_pDir->write("malformed", "<?xml version=\"1.0\"?>\n<persist version=\"0.95\">\n<persist_instances>\n"
                               "  <instance type=\"CLevel\" id=\"0\">\n");
    // The length is given because the data holds zero bytes: built from the bare literal, the
    // string would end after the first 8 bytes.
    m_pDir->write("picture", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    m_pDir->write("vorbix.save", "<?xml version=\"1.0\"?>\n<persist version=\"0.95\">\n"
                                 "<persist_datas size=\"2\">\n  <data type=\"CGame\" id=\"0\">\n  </data>\n"
                                 "</persist_datas>\n<persist_objects>\n</persist_objects>\n</persist>\n");
    fs::create_directory(fs::path(m_pDir->path()) / "folder");
    m_pDir->write("bad_vertex", "<?xml version=\"1.0\"?>\n<persist version=\"0.95\">\n<persist_instances>\n"
                                "  <instance type=\"CLevel\" id=\"0\">\n"
                                "    <member name=\"m_PlayerStart\">(1,2</member>\n"
                                "  </instance>\n</persist_instances>\n</persist>\n");
    CLevel huge = baseLevel();
    // Prints as 1e+07 in the expected line.
    huge.m_dSceneSize = 1e7;
    save(huge, "huge");
    CLevel crowded = baseLevel();
    // One more than the cap. The expected line spells out 501 and 500, so it must change together
    // with the cap.
    crowded.m_BallsStart.assign(levelElementCap(LEVEL_BALLS).cap + 1, at(0.5, 0.5));
    save(crowded, "crowded");
    // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here.
    // The tool has to look at the file type first, or this test would hang.
    ASSERT_EQ(::mkfifo((fs::path(m_pDir->path()) / "fifo").c_str(), 0600), 0);
    // One byte over the limit: 16777216 + 1 = 16777217. The content is only spaces, so the size
    // alone must be the reason given.
    m_pDir->write("bulky", std::string(size_t(LEVEL_MAX_FILE_BYTES) + 1, ' '));
    // No file is written for the case named missing, so the tool meets a path that does not exist.
    for (const CFileCase& c : cases) {
        const CRun r = run(c.m_szName);
        EXPECT_NE(0, r.m_iStatus) << c.m_szName << ": " << r.m_Output;
        EXPECT_EQ(std::string(c.m_szName) + ": error: " + c.m_szLine + "\n", r.m_Output);
    }
}

TEST_F(LevelcheckTest, OpensNoSoundDevice)
{
    CLevel level = baseLevel();
    save(level, "good");
    // With no usable sound driver, a tool that tried to open the device
    // would say so on standard error.
    const std::string cmd = "ALSOFT_DRIVERS=nosuchdriver \"" + m_Tool.string() + "\" good >out.txt 2>err.txt";
    // Runs the command directly because run() throws standard error away, and that is the stream
    // this test must read.
    EXPECT_EQ(0, std::system(cmd.c_str()));
    EXPECT_EQ("good: ok\n", m_pDir->read("out.txt"));
    const std::string err = m_pDir->read("err.txt");
    EXPECT_EQ(std::string::npos, err.find("sound")) << err;
    EXPECT_EQ(std::string::npos, err.find("AL lib")) << err;
}

TEST_F(LevelcheckTest, OneFaultyFileFailsTheRunAndEveryFileIsReported)
{
    CLevel good = baseLevel();
    save(good, "good");
    CLevel bad = baseLevel();
    // The base level's ball has index 0, so this one is reported as m_BallsStart[1].
    bad.m_BallsStart.push_back(at(9, 9));
    save(bad, "bad");
    // The good file comes again after the bad one, to show that the tool goes on past an error and
    // reports in the order of its arguments.
    const CRun r = run("good bad good");
    EXPECT_NE(0, r.m_iStatus);
    EXPECT_EQ("good: ok\nbad: error: m_BallsStart[1] (9, 9): outside the arena (scene size 2.5)\ngood: ok\n",
              r.m_Output);
}

TEST_F(LevelcheckTest, WarningsDoNotFail)
{
    CLevel level = baseLevel();
    // The switch gets a proper line, but no fence is bound to trigger 7, which earns a warning and
    // must still leave the exit status at 0.
    level.m_Triggers[7].type = 1;
    level.m_Triggers[7].a = at(-1, 1);
    level.m_Triggers[7].b = at(-0.5, 1);
    save(level, "close");
    const CRun r = run("close");
    EXPECT_EQ(0, r.m_iStatus) << r.m_Output;
    EXPECT_NE(std::string::npos, r.m_Output.find("close: warning: m_Triggers[7]: has a line but no gate uses it"))
        << r.m_Output;
    EXPECT_NE(std::string::npos, r.m_Output.find("close: ok")) << r.m_Output;
}

TEST_F(LevelcheckTest, NoArgumentIsAUsageError)
{
    const CRun r = run("");
    EXPECT_NE(0, r.m_iStatus);
    // Nothing may go to standard output here; text on standard error is dropped by run() and not
    // checked.
    EXPECT_EQ("", r.m_Output);
}

}  // namespace
