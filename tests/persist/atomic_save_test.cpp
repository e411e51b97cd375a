// A save either replaces the whole file or leaves the old one untouched,
// and never leaves a temporary file behind.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/persist/persist_test_types.h"

namespace {

// Makes saves fail in different ways and checks three things afterwards: the reported message, the
// content of the old file and the exact list of directory entries. The list is what reveals a
// forgotten temporary file. Both save(), which takes only a path, and saveInstance(), which takes
// the object to write, are covered.
const char* const kOld = "old content\n";

}  // namespace

TEST(PersistAtomicSave, WriterFailingHalfWayKeepsTheOldFile)
{
    // save() is given no object: having this node alive is enough for its members to end up in the
    // file.
    CTestNode game;
    CTestThrowing failing;
    CPersistTestDir dir;
    dir.write("vorbix.save", kOld);
    dir.write("level", kOld);
    CPersistFactory* factory = CPersistFactory::get();

    EXPECT_EQ(messageOf([&] { factory->save(dir.file("vorbix.save").c_str()); }), "CTestThrowing: disk gone");
    EXPECT_EQ(messageOf([&] { factory->saveInstance(&failing, dir.file("level").c_str()); }),
              "CTestThrowing: disk gone");
    EXPECT_EQ(dir.read("vorbix.save"), kOld);
    EXPECT_EQ(dir.read("level"), kOld);
    // Sorted so that the comparison does not depend on the order in which the directory is listed.
    std::vector<std::string> entries = dir.entries();
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"level", "vorbix.save"}));
    // The factory's current file name must be cleared after a failure too, not just after a
    // completed save.
    EXPECT_EQ(factory->m_szFileName[0], '\0');
}

TEST(PersistAtomicSave, SuccessfulSaveReplacesTheFileAndSparesAnUnrelatedTmpFile)
{
    CTestNode game;
    game.m_iCount = 77;
    CPersistTestDir dir;
    dir.write("vorbix.save", kOld);
    // Occupies an obvious temporary name; the save must neither overwrite nor remove it. The entry
    // count below then shows that no other file was left behind.
    dir.write("vorbix.save.tmp", "someone else's\n");
    CPersistFactory::get()->save(dir.file("vorbix.save").c_str());
    EXPECT_NE(dir.read("vorbix.save").find("<member name=\"m_iCount\">77</member>"), std::string::npos);
    EXPECT_EQ(dir.read("vorbix.save.tmp"), "someone else's\n");
    EXPECT_EQ(dir.entries().size(), 2u);
}

TEST(PersistAtomicSave, TargetThatCannotBeReplacedIsReported)
{
    CTestNode game;
    CPersistTestDir dir;
    // A directory with something in it stands where the file should go, so a regular file cannot
    // be put in its place.
    std::filesystem::create_directory(dir.file("taken"));
    dir.write("taken/inside", kOld);
    CPersistFactory* factory = CPersistFactory::get();
    const std::string target = dir.file("taken");
    EXPECT_EQ(messageOf([&] { factory->save(target.c_str()); }),
              "CPersistFactory: file " + target + " cannot be written ! (Is a directory)");
    EXPECT_EQ(messageOf([&] { factory->saveInstance(&game, target.c_str()); }),
              "CPersistFactory: file " + target + " cannot be written ! (Is a directory)");
    EXPECT_TRUE(std::filesystem::is_directory(target));
    EXPECT_EQ(dir.read("taken/inside"), kOld);
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"taken"}));
}

// A write that the system cuts short, whatever the rights of the user
// (root included): a file size limit far below the document.
TEST(PersistAtomicSave, WriteCutShortLeavesTheOldFileIntact)
{
    CTestNode game;
    // A name of 4000 characters pushes the document well past the 512 bytes allowed below.
    game.m_Name = std::string(4000, 'n');
    CPersistTestDir dir;
    dir.write("vorbix.save", kOld);
    const std::string target = dir.file("vorbix.save");
    // In a child, so that the limit and its signal stay there.
    const pid_t child = fork();
    if (child == 0) {
        // By default this signal would kill the process at the limit; when it is ignored, the
        // write fails with "File too large" and the save can report it.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit = {512, 512};
        setrlimit(RLIMIT_FSIZE, &limit);
        const std::string message = messageOf([&] { CPersistFactory::get()->save(target.c_str()); });
        // A failed expectation in the child would not reach the parent's test result, so the
        // outcome travels as the exit status. _exit() also skips the destructors and exit handlers
        // the child inherited from the parent.
        _exit(message == "CPersistFactory: file " + target + " cannot be written ! (File too large)" ? 0 : 1);
    }
    // Starting at -1 makes the check below fail if waitpid() never fills in a status, since -1
    // does not read as a normal exit.
    int status = -1;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save failed with its reason";
    EXPECT_EQ(dir.read("vorbix.save"), kOld);
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"vorbix.save"}));
}
