// Reading game files as regular files only, on real files: a FIFO without a
// writer, a folder and a device are refused at once with the one reason, a
// missing file with the system's; the whole-file read stops at its cap; the
// copy of a file keeps the file's own permissions and replaces a link in its
// place instead of writing through it.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/file_sync.h"
#include "platform/regular_file.h"
#include "tests/support/temp_dir.h"

namespace {

mode_t modeOf(const char* path)
{
    struct stat st;
    return ::lstat(path, &st) == 0 ? st.st_mode : 0;
}

TEST(RegularFile, OnlyARegularFileOpensAndNothingElseBlocks)
{
    CTempDir dir;
    dir.write("file", "content");
    ASSERT_EQ(::mkfifo("fifo", 0600), 0);
    std::filesystem::create_directory("folder");
    ASSERT_EQ(::symlink("file", "link"), 0);
    ASSERT_EQ(::symlink("fifo", "fifo-link"), 0);
    const struct {
        const char* path;
        bool opens;
        const char* reason;
    } cases[] = {
        {"file", true, ""},
        {"link", true, ""},
        {"fifo", false, NOT_A_REGULAR_FILE},
        {"fifo-link", false, NOT_A_REGULAR_FILE},
        {"folder", false, NOT_A_REGULAR_FILE},
        {"/dev/null", false, NOT_A_REGULAR_FILE},
        {"missing", false, "No such file or directory"},
    };
    for (const auto& c : cases) {
        std::string error;
        std::FILE* f = openRegularFile(c.path, error);
        EXPECT_EQ(f != nullptr, c.opens) << c.path;
        if (f) {
            char text[16] = {};
            EXPECT_EQ(std::fread(text, 1, sizeof(text) - 1, f), 7u) << c.path;
            EXPECT_STREQ(text, "content");
            std::fclose(f);
        } else {
            EXPECT_EQ(error, c.reason) << c.path;
        }
        std::string bytes = "kept";
        EXPECT_EQ(readRegularFile(c.path, bytes, error, 100), c.opens) << c.path;
        EXPECT_EQ(bytes, c.opens ? "content" : "kept") << c.path;
    }
}

TEST(RegularFile, AWholeReadStopsAtItsCap)
{
    CTempDir dir;
    dir.write("big", std::string(200000, 'x'));
    std::string bytes, error;
    EXPECT_FALSE(readRegularFile("big", bytes, error, 199999));
    EXPECT_EQ(error, "larger than 199999 bytes");
    EXPECT_TRUE(bytes.empty());
    EXPECT_TRUE(readRegularFile("big", bytes, error, 200000)) << error;
    EXPECT_EQ(bytes.size(), 200000u);
}

TEST(RegularFile, ACopyIsAsPrivateAsItsSourceAndNeverWritesThroughALink)
{
    CTempDir dir;
    // The source is reached through a link, as a save in another folder is.
    dir.write("private", "secret");
    ASSERT_EQ(::chmod("private", 0600), 0);
    ASSERT_EQ(::symlink("private", "save"), 0);
    // A link where the copy goes must not lead the text elsewhere.
    dir.write("elsewhere", "untouched");
    ASSERT_EQ(::chmod("elsewhere", 0644), 0);
    ASSERT_EQ(::symlink("elsewhere", "save.bad"), 0);
    const mode_t oldMask = ::umask(0);
    std::string error;
    const bool copied = copyFileAtomically("save", "save.bad", error);
    ::umask(oldMask);
    ASSERT_TRUE(copied) << error;
    EXPECT_TRUE(S_ISREG(modeOf("save.bad")));
    EXPECT_EQ(modeOf("save.bad") & 07777, 0600u);
    EXPECT_EQ(dir.read("save.bad"), "secret");
    EXPECT_EQ(dir.read("elsewhere"), "untouched");
    EXPECT_EQ(modeOf("elsewhere") & 07777, 0644u);
    // A readable source gives a readable copy, whatever was there before.
    ASSERT_EQ(::chmod("private", 0644), 0);
    ASSERT_TRUE(copyFileAtomically("save", "save.bad", error)) << error;
    EXPECT_EQ(modeOf("save.bad") & 07777, 0644u);
    ASSERT_EQ(::mkfifo("pipe", 0600), 0);
    EXPECT_FALSE(copyFileAtomically("pipe", "pipe.bad", error));
    EXPECT_EQ(error, NOT_A_REGULAR_FILE);
    EXPECT_FALSE(std::filesystem::exists("pipe.bad"));
}

}  // namespace
