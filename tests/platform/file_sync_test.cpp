// The crash-safe file replacement on real files: permissions kept, a write
// that fails half-way (a file size limit, which holds for root too) leaves
// the old file and no temporary, and the clean-up of stale temporaries
// touches nothing but those of dead processes.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_sync.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> entries()
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator("."))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A pid that no process has: a child that has ended and been reaped.
long deadPid()
{
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

TEST(FileSync, ReplacesKeepingThePermissions)
{
    CTempDir dir;
    dir.write("f", "old");
    chmod("f", 0640);
    std::string error;
    ASSERT_TRUE(replaceFileAtomically("f", "new content", error)) << error;
    EXPECT_EQ(dir.read("f"), "new content");
    struct stat st;
    ASSERT_EQ(stat("f", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    ASSERT_TRUE(replaceFileAtomically("g", "fresh", error)) << error;
    EXPECT_EQ(dir.read("g"), "fresh");
    EXPECT_EQ(entries(), (std::vector<std::string>{"f", "g"}));
}

TEST(FileSync, AWriteCutShortLeavesTheOldFileAndNoTemporary)
{
    CTempDir dir;
    dir.write("f", "old");
    // In a child: the limit and its signal stay there.
    const pid_t child = fork();
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit = {100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string error;
        const bool ok = replaceFileAtomically("f", std::string(1000, 'x'), error);
        _exit(!ok && error == "File too large" ? 0 : 1);
    }
    int status = -1;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the write failed with its reason";
    EXPECT_EQ(dir.read("f"), "old");
    EXPECT_EQ(entries(), (std::vector<std::string>{"f"}));
}

TEST(FileSync, ATargetThatIsAFolderIsReported)
{
    CTempDir dir;
    fs::create_directory("d");
    std::string error;
    EXPECT_FALSE(replaceFileAtomically("d", "x", error));
    EXPECT_EQ(error, "Is a directory");
    EXPECT_FALSE(replaceFileAtomically("no/such/f", "x", error));
    EXPECT_EQ(error, "No such file or directory");
    EXPECT_EQ(entries(), (std::vector<std::string>{"d"}));
}

TEST(FileSync, StaleTemporariesOfDeadProcessesOnly)
{
    CTempDir dir;
    const std::string dead = std::to_string(deadPid());
    const std::string live = std::to_string(static_cast<long>(getppid()));
    const std::string own = std::to_string(static_cast<long>(getpid()));
    const std::vector<std::string> kept = {
        "vorbix.save",
        "vorbix.save.tmp",                 // someone else's name
        "vorbix.save.tmp." + live + ".0",  // a game that still runs
        "vorbix.save.tmp." + own + ".3",   // this process's own
        "vorbix.save.tmp." + dead + ".x",  // not of the form
        "vorbix.save.tmp." + dead + ".",
        "other.tmp." + dead + ".0",        // another target's
        "vorbix.save.bad",
    };
    for (const std::string& name : kept)
        dir.write(name, "keep");
    dir.write("vorbix.save.tmp." + dead + ".0", "stale");
    dir.write("vorbix.save.tmp." + dead + ".17", "stale");
    fs::create_directory("vorbix.save.tmp." + dead + ".2");  // not a file
    EXPECT_EQ(removeStaleTemporaries("vorbix.save"), 2);
    std::vector<std::string> expected = kept;
    expected.push_back("vorbix.save.tmp." + dead + ".2");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entries(), expected);
    EXPECT_EQ(removeStaleTemporaries("./vorbix.save"), 0);
}

TEST(FileSync, RegularFilesOnly)
{
    CTempDir dir;
    dir.write("f", "x");
    fs::create_directory("d");
    ASSERT_EQ(mkfifo("p", 0600), 0);
    EXPECT_TRUE(isRegularFile("f"));
    EXPECT_FALSE(isRegularFile("d"));
    EXPECT_FALSE(isRegularFile("p"));
    EXPECT_FALSE(isRegularFile("missing"));
}

}  // namespace
