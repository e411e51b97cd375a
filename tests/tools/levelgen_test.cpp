// levelgen runs as a program: the shipped levels in the game directory (the
// build's copies of the repository's levels/) are exactly what it writes,
// and each carries its description in the file header's comment.

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

const int SHIPPED_LEVELS = 15;
// The goal card shows one line; the editor's entry takes this many.
const size_t DESCRIPTION_MAX = 160;

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

TEST(Levelgen, WritesTheShippedLevelsEachWithItsDescription)
{
    const fs::path tool = fs::absolute(fs::current_path() / ".." / "tools" / "levelgen" / "levelgen");
    const fs::path shipped = fs::absolute(fs::current_path() / "levels");
    ASSERT_TRUE(fs::exists(tool)) << tool;
    CTempDir dir(true);
    fs::create_directory("out");
    const std::string cmd = "ALSOFT_DRIVERS=null \"" + tool.string() + "\" out >/dev/null 2>&1";
    ASSERT_EQ(0, std::system(cmd.c_str()));
    for (int i = 0; i < SHIPPED_LEVELS; ++i) {
        const std::string name = "level" + std::to_string(i);
        const std::string text = readFile(fs::path("out") / name);
        EXPECT_TRUE(readFile(shipped / name) == text) << name << ": levels/ holds what levelgen writes";
        const size_t open = text.find("<comment>\n"), close = text.find("\n</comment>");
        ASSERT_NE(std::string::npos, open) << name;
        ASSERT_NE(std::string::npos, close) << name;
        const std::string description = text.substr(open + 10, close > open + 10 ? close - open - 10 : 0);
        EXPECT_GT(description.size(), 20u) << name << ": " << description;
        EXPECT_LE(description.size(), DESCRIPTION_MAX) << name;
        EXPECT_EQ(std::string::npos, description.find('\n')) << name << ": one line";
    }
    EXPECT_FALSE(fs::exists(fs::path("out") / ("level" + std::to_string(SHIPPED_LEVELS))));
}

}  // namespace
