/*
 * Starts real shell commands through CChildProcess and checks what reaches the child and what
 * comes back. A child goes from none to running to ended, and poll() is what moves it on: it
 * reports the end once, and the exit code is read after that.
 */
#include "platform/process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Polls up to 500 times with 10 ms between, about five seconds, so a hanging child fails the test
// instead of blocking it. The end is returned at once, because the next poll() would already say
// CHILD_NONE.
CChildProcess::EState waitForEnd(CChildProcess& child)
{
    for (int i = 0; i < 500; ++i) {
        const CChildProcess::EState s = child.poll();
        if (s != CChildProcess::CHILD_RUNNING)
            return s;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return CChildProcess::CHILD_RUNNING;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(ChildProcess, ArgumentsArriveUnchangedAndTheExitCodeIsSeen)
{
    // The path does two jobs. After "-c" and the script, sh takes the next word as $0, so the
    // script writes to this file and also prints its name as the first line.
    const std::string out =
        (std::filesystem::temp_directory_path() / ("launcher-args-" + std::to_string(std::random_device()()))).string();
    CChildProcess child;
    EXPECT_EQ(child.poll(), CChildProcess::CHILD_NONE);
    // Each argument on a line of its own: spaces, quotes and shell words
    // stay inside one argument.
    ASSERT_TRUE(child.start("/bin/sh", {"-c", "printf '%s\\n' \"$0\" \"$@\" > \"$0\"; exit 3", out, "my level",
                                        "a\"b", "$(false)", "; rm x"}));
    EXPECT_GT(child.id(), 0);
    EXPECT_EQ(waitForEnd(child), CChildProcess::CHILD_ENDED);
    EXPECT_EQ(child.exitCode(), 3);
    EXPECT_EQ(child.poll(), CChildProcess::CHILD_NONE);
    // "$(false)" and "; rm x" come back as plain text, which shows that no shell interpreted the
    // arguments on the way.
    EXPECT_EQ(readFile(out), out + "\nmy level\na\"b\n$(false)\n; rm x\n");
    std::filesystem::remove(out);
}

TEST(ChildProcess, OnlyTheStandardStreamsAreInherited)
{
    const std::string out =
        (std::filesystem::temp_directory_path() / ("launcher-fds-" + std::to_string(std::random_device()()))).string();
    // A descriptor without close-on-exec, as a toolkit or a socket library
    // may leave one.
    const int open = ::open("/dev/null", O_RDONLY);
    // A number below 3 would pass for a standard stream, and the count below could not notice it
    // being inherited.
    ASSERT_GE(open, 3);
    CChildProcess child;
    ASSERT_TRUE(child.start("/bin/sh", {"-c", "ls /proc/self/fd > \"$0\"", out}));
    EXPECT_EQ(waitForEnd(child), CChildProcess::CHILD_ENDED);
    ::close(open);
    // 0, 1, 2 and the one ls reads the listing through, nothing more.
    std::istringstream listing(readFile(out));
    int fd = 0, beyondStandard = 0;
    while (listing >> fd)
        beyondStandard += fd > 2 ? 1 : 0;
    // A result of 2 or more means that a descriptor of this process, such as the one opened above,
    // reached the child.
    EXPECT_EQ(beyondStandard, 1) << readFile(out);
    std::filesystem::remove(out);
}

TEST(ChildProcess, StillRunningThenEnded)
{
    CChildProcess child;
    ASSERT_TRUE(child.start("/bin/sh", {"-c", "sleep 0.3"}));
    // The child sleeps 0.3 seconds so that this first poll() comes well before its end.
    EXPECT_EQ(child.poll(), CChildProcess::CHILD_RUNNING);
    EXPECT_EQ(waitForEnd(child), CChildProcess::CHILD_ENDED);
    EXPECT_EQ(child.exitCode(), 0);
}

TEST(ChildProcess, AMissingProgramFailsToStart)
{
    CChildProcess child;
    // The failure has to come from start() itself, not later as an exit code, and leaves no child
    // to poll.
    EXPECT_FALSE(child.start("/nonexistent/vorbix", {"-size", "1024", "768"}));
    EXPECT_EQ(child.poll(), CChildProcess::CHILD_NONE);
    // A file that is not a program fails the same way.
    EXPECT_FALSE(child.start("/etc/hostname", {}));
}

TEST(ChildProcess, ExecutableDirectoryHoldsThisProgram)
{
    const std::string dir = executableDirectory();
    ASSERT_FALSE(dir.empty());
    // Relies on the test program being built under the name test_launcher.
    EXPECT_TRUE(std::filesystem::exists(dir + "/test_launcher")) << dir;
}
