/*
 * Fills a real temporary folder with files, folders and links, reads it with listDirectory and
 * checks which entries levelNames and replayNames keep, and in which order. The fixture gives each
 * test a new folder and removes it afterwards, so a test creates its entries first and then calls
 * list().
 */
#include "launcher/file_lists.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

// A braced list of this type needs parentheses inside EXPECT_EQ, or the preprocessor splits it at
// the commas.
typedef std::vector<std::string> Names;

class FileLists : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_sDir = (std::filesystem::temp_directory_path() /
                  ("launcher-files-" + std::to_string(std::random_device()())))
                     .string();
        // create_directory returns false for a folder that already exists, so a clash of random
        // names fails here instead of mixing two sets of files.
        ASSERT_TRUE(std::filesystem::create_directory(m_sDir));
    }
    void TearDown() override { std::filesystem::remove_all(m_sDir); }

    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is listed.
    void file(const std::string& name) { std::ofstream(m_sDir + "/" + name) << "x"; }
    void folder(const std::string& name) { std::filesystem::create_directory(m_sDir + "/" + name); }

    std::vector<CDirEntry> list()
    {
        std::vector<CDirEntry> entries;
        EXPECT_TRUE(listDirectory(m_sDir, entries));
        return entries;
    }

    std::string m_sDir;
};

}  // namespace

TEST_F(FileLists, LevelsAreTheFilesSorted)
{
    file("zeta");
    file("alpha");
    file("with space");
    folder("sub");
    folder("a.vorbix");
    EXPECT_EQ(levelNames(list()), (Names{"alpha", "with space", "zeta"}));
}

TEST_F(FileLists, LevelsOnlyWhatTheGameAccepts)
{
    file("good");
    // Linux allows a colon, a backslash and a tab in a file name, so these files really exist and
    // levelNames has to drop them.
    file("bad:name");
    file("back\\slash");
    file("tab\there");
    EXPECT_EQ(levelNames(list()), (Names{"good"}));
}

TEST_F(FileLists, ReplaysAreTheVorbixFiles)
{
    file("replay.vorbix");
    file("b.vorbix");
    file("replay.vorbix.bak");
    file("vorbix");
    file("notes.txt");
    folder("dir.vorbix");
    EXPECT_EQ(replayNames(list()), (Names{"b.vorbix", "replay.vorbix"}));
}

TEST_F(FileLists, EmptyAndMissingFolders)
{
    EXPECT_TRUE(levelNames(list()).empty());
    EXPECT_TRUE(replayNames(list()).empty());
    // The stale entry shows that a failed listing empties the vector.
    std::vector<CDirEntry> entries = {CDirEntry{"stale", false}};
    EXPECT_FALSE(listDirectory(m_sDir + "/missing", entries));
    EXPECT_TRUE(entries.empty());
}

TEST_F(FileLists, LinksCountAsWhatTheyPointTo)
{
    file("target");
    folder("realdir");
    std::filesystem::create_symlink(m_sDir + "/target", m_sDir + "/link.vorbix");
    std::filesystem::create_directory_symlink(m_sDir + "/realdir", m_sDir + "/dirlink.vorbix");
    EXPECT_EQ(replayNames(list()), (Names{"link.vorbix"}));
}
