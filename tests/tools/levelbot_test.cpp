// levelbot runs as a program in a copy of the game directory, on the test
// display. A few short attempts: the sweeps of hundreds of attempts are run
// by hand (docs/LEVELBOT.md).

#include "level/level.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct CRow {
    std::string m_Level;
    int m_iAttempts = -1, m_iWon = -1, m_iSoftLocks = -1, m_iLostBeforeGo = -1, m_iDisplaced = -1, m_iMoved = -1;
};

class LevelbotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Tool = fs::absolute(fs::current_path() / ".." / "tools" / "levelbot" / "levelbot");
        ASSERT_TRUE(fs::exists(m_Tool)) << m_Tool;
        m_pDir = std::make_unique<CTempDir>(true);
    }

    // The table row of `level` from a run, or an empty row.
    CRow run(const std::string& args, const std::string& level, int& status) const
    {
        const std::string cmd =
            "ALSOFT_DRIVERS=null \"" + m_Tool.string() + "\" " + args + " >levelbot_out.txt 2>/dev/null";
        status = std::system(cmd.c_str());
        std::istringstream out(m_pDir->read("levelbot_out.txt"));
        std::string line;
        CRow row;
        while (std::getline(out, line)) {
            std::istringstream fields(line);
            std::string name, rate, median, unit, early;
            fields >> name;
            if (name != level)
                continue;
            fields >> row.m_iAttempts >> row.m_iWon >> rate >> median;
            if (median != "-")
                fields >> unit;
            fields >> early >> row.m_iSoftLocks >> row.m_iLostBeforeGo >> row.m_iDisplaced >> row.m_iMoved;
            if (fields)
                row.m_Level = name;
        }
        return row;
    }

    fs::path m_Tool;
    std::unique_ptr<CTempDir> m_pDir;
};

TEST_F(LevelbotTest, PlaysTheFirstLevelAndReportsIt)
{
    int status = 0;
    const CRow row = run("-attempts 3 -limit 30 level0", "level0", status);
    EXPECT_EQ(0, status);
    ASSERT_EQ("level0", row.m_Level);
    EXPECT_EQ(3, row.m_iAttempts);
    EXPECT_GE(row.m_iWon, 0);
    EXPECT_LE(row.m_iWon + row.m_iSoftLocks, 3);
    // The first level loses no ball while the player waits for GO.
    EXPECT_EQ(0, row.m_iLostBeforeGo);
}

TEST_F(LevelbotTest, CountsBallsLostBeforeGoAndSoftLocks)
{
    // A ball on the monster dies in the countdown; the other ball sits
    // behind walls out of everyone's reach, so the attempt can only end at
    // the time limit, unless the monster catches the hero.
    CLevel level;
    level.reset();
    level.m_PlayerStart = CVertex(0, -1.5, 0);
    level.m_MonstersStart.assign(1, CVertex(1.8, 1.8, 0));
    level.m_BallsStart.assign(1, CVertex(1.8, 1.55, 0));
    level.m_BallsStart.push_back(CVertex(-1.8, 1.8, 0));
    const double x0 = -2.2, y0 = 1.4, x1 = -1.4, y1 = 2.2;
    level.m_BlocksPos.emplace_back(CVertex(x0, y0, 0), CVertex(x1, y0, 0));
    level.m_BlocksPos.emplace_back(CVertex(x1, y0, 0), CVertex(x1, y1, 0));
    level.m_BlocksPos.emplace_back(CVertex(x1, y1, 0), CVertex(x0, y1, 0));
    level.m_BlocksPos.emplace_back(CVertex(x0, y1, 0), CVertex(x0, y0, 0));
    ASSERT_TRUE(level.save("levels/boxed"));
    int status = 0;
    const CRow row = run("-attempts 2 -limit 8 boxed", "boxed", status);
    EXPECT_EQ(0, status);
    ASSERT_EQ("boxed", row.m_Level);
    EXPECT_EQ(0, row.m_iWon);
    EXPECT_EQ(2, row.m_iLostBeforeGo);
    EXPECT_GE(row.m_iSoftLocks, 1);
}

// The hero starts touching a wall: the wall pushes it off in the first frame,
// and the bot reports every attempt as not starting at rest.
TEST_F(LevelbotTest, CountsAttemptsWhoseHeroDoesNotStartAtRest)
{
    CLevel level;
    level.reset();
    level.m_PlayerStart = CVertex(0, -1.5, 0);
    level.m_BlocksPos.emplace_back(CVertex(-1, -1.4, 0), CVertex(1, -1.4, 0));
    level.m_MonstersStart.assign(1, CVertex(1.8, 1.8, 0));
    level.m_BallsStart.assign(1, CVertex(-1.8, 1.8, 0));
    ASSERT_TRUE(level.save("levels/pressed"));
    int status = 0;
    const CRow row = run("-attempts 2 -limit 1 pressed", "pressed", status);
    EXPECT_EQ(0, status);
    ASSERT_EQ("pressed", row.m_Level);
    EXPECT_EQ(2, row.m_iDisplaced);
    EXPECT_EQ(2, row.m_iMoved);
}

// Attempts in a row on the first level, some lost with a key held and a ball
// touching the hero in the frame of its death (seed 103 follows such a
// death): every attempt starts with the hero at rest at its start, whatever
// happened in the one before.
TEST_F(LevelbotTest, EveryAttemptStartsAtRestWhateverCameBefore)
{
    int status = 0;
    const CRow row = run("-attempts 10 -seed 95 -limit 60 level0", "level0", status);
    EXPECT_EQ(0, status);
    ASSERT_EQ("level0", row.m_Level);
    EXPECT_LT(row.m_iWon, 10) << "some attempts must end in deaths";
    EXPECT_EQ(0, row.m_iDisplaced);
}

TEST_F(LevelbotTest, BadCommandLineIsAUsageError)
{
    int status = 0;
    for (const char* args : {"", "-attempts 0 level0", "-limit x level0", "-bogus level0"}) {
        run(args, "level0", status);
        EXPECT_NE(0, status) << args;
    }
}

}  // namespace
