#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// A death test's child re-runs its test from the start in a new process (the
// thread-safe style): its folders must be the parent's, so that the parent
// finds what the child wrote. The parent names each of its folders, in the
// order it makes them, in the environment the child inherits.
bool isDeathTestChild() { return !GTEST_FLAG_GET(internal_run_death_test).empty(); }

std::string folderVariable(int index) { return "VORBIX_TEST_DIR_" + std::to_string(index); }

int s_iFoldersMade = 0;

}  // namespace

CTempDir::CTempDir(bool withGameData)
{
    m_OldCwd = fs::current_path().string();
    const std::string variable = folderVariable(s_iFoldersMade++);
    const char* inherited = std::getenv(variable.c_str());
    if (isDeathTestChild() && inherited && fs::is_directory(inherited)) {
        m_Path = inherited;
        m_bInherited = true;
        fs::current_path(m_Path);
        return;
    }
    std::string pattern = (fs::temp_directory_path() / "vorbix-test-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    if (!made) {
        ADD_FAILURE() << "mkdtemp failed";
        return;
    }
    m_Path = made;
    setenv(variable.c_str(), m_Path.c_str(), 1);
    if (withGameData) {
        // The test programs run with the game directory as working directory.
        for (const char* d : {"texs", "sounds"}) {
            const fs::path src = fs::path(m_OldCwd) / d;
            if (fs::exists(src))
                fs::create_directory_symlink(src, fs::path(m_Path) / d);
        }
        // The levels folder is the test's own (tests write levels into it);
        // the shipped levels are linked one by one.
        const fs::path levels = fs::path(m_OldCwd) / "levels";
        fs::create_directory(fs::path(m_Path) / "levels");
        if (fs::is_directory(levels))
            for (const fs::directory_entry& e : fs::directory_iterator(levels))
                fs::create_symlink(e.path(), fs::path(m_Path) / "levels" / e.path().filename());
    }
    fs::current_path(m_Path);
}

CTempDir::~CTempDir()
{
    std::error_code ec;
    fs::current_path(m_OldCwd, ec);
    if (!m_Path.empty() && !m_bInherited)
        fs::remove_all(m_Path, ec);
}

void CTempDir::write(const std::string& name, const std::string& content) const
{
    const fs::path p = fs::path(m_Path) / name;
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << content;
}

std::string CTempDir::read(const std::string& name) const
{
    std::ifstream in(fs::path(m_Path) / name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
