#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/game.h"
#include "persist/persist.h"
#include "tests/support/temp_dir.h"

namespace {

const char* const HEADER =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
    "<!DOCTYPE persist SYSTEM \"persist.dtd\">\n"
    "<persist version=\"0.95\">\n"
    "<application>\n"
    "<version>Vorbix v1.1.00r</version>\n"
    "<comment>\n"
    "</comment>\n"
    "<type>CGame</type>\n"
    "<type>CLevel</type>\n"
    "</application>\n";

const char* const FOOTER =
    "    <custom></custom>\n"
    "  </data>\n"
    "</persist_datas>\n"
    "<persist_objects>\n"
    "</persist_objects>\n"
    "</persist>\n";

// The game as the entry makes it: the data object 0 of the factory, its own
// level leaving the null hole at data index 1.
class SaveFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        game = new CGame();
        CPersistFactory::get()->setApplicationVersion("Vorbix v1.1.00r");
    }
    CTempDir dir;
    CGame* game = nullptr;
};

TEST_F(SaveFileTest, DefaultProgressText)
{
    game->saveProgress();
    EXPECT_EQ(dir.read("vorbix.save"), std::string(HEADER) +
                                           "<persist_datas size=\"2\">\n"
                                           "  <data type=\"CGame\" id=\"0\">\n"
                                           "    <sequence name=\"m_LevelInfos\" size=\"0\">\n"
                                           "    </sequence>\n"
                                           "    <sequence name=\"m_LevelFiles\" size=\"0\">\n"
                                           "    </sequence>\n"
                                           "    <member name=\"m_iCurrentLevel\">0</member>\n"
                                           "    <member name=\"m_PlayerName\"></member>\n" +
                                           FOOTER);
}

TEST_F(SaveFileTest, ResetProgressWritesTheDefaultProgression)
{
    CLevelInfo info;
    info.m_Name = "somewhere";
    game->m_LevelInfos.push_back(info);
    game->m_iCurrentLevel = 3;
    game->resetProgress();
    EXPECT_EQ(dir.read("vorbix.save"), std::string(HEADER) +
                                           "<persist_datas size=\"2\">\n"
                                           "  <data type=\"CGame\" id=\"0\">\n"
                                           "    <sequence name=\"m_LevelInfos\" size=\"0\">\n"
                                           "    </sequence>\n"
                                           "    <sequence name=\"m_LevelFiles\" size=\"5\">\n"
                                           "      <element>level0</element>\n"
                                           "      <element>level1</element>\n"
                                           "      <element>level2</element>\n"
                                           "      <element>level3</element>\n"
                                           "      <element>level4</element>\n"
                                           "    </sequence>\n"
                                           "    <member name=\"m_iCurrentLevel\">0</member>\n"
                                           "    <member name=\"m_PlayerName\">Player</member>\n" +
                                           FOOTER);
}

TEST_F(SaveFileTest, RecordsRoundTripWithTheirElementText)
{
    CLevelInfo a;
    a.m_iAdrenalineGained = 3;
    a.m_iAdrenalineUsed = 1;
    a.m_iDeaths = 4;
    a.m_iVictories = 2;
    a.m_iBestTime = 40000;
    a.m_Name = "level2";
    game->m_LevelInfos.push_back(a);
    game->m_LevelFiles = {"level2", "bonus"};
    game->m_iCurrentLevel = 1;
    game->m_PlayerName = "bob7";
    game->saveProgress();
    const std::string text = dir.read("vorbix.save");
    EXPECT_NE(text.find("      <element>3 1 4 2 40000 level2</element>\n"), std::string::npos) << text;

    game->m_LevelInfos.clear();
    game->m_LevelFiles.clear();
    game->m_PlayerName.clear();
    game->m_iCurrentLevel = 0;
    CPersistFactory::get()->load("vorbix.save");
    ASSERT_EQ(game->m_LevelInfos.size(), 1u);
    const CLevelInfo& b = game->m_LevelInfos[0];
    EXPECT_EQ(b.m_iIndex, -1);
    EXPECT_EQ(b.m_iAdrenalineGained, 3);
    EXPECT_EQ(b.m_iAdrenalineUsed, 1);
    EXPECT_EQ(b.m_iDeaths, 4);
    EXPECT_EQ(b.m_iVictories, 2);
    EXPECT_EQ(b.m_iBestTime, 40000);
    EXPECT_EQ(b.m_Name, "level2");
    EXPECT_EQ(game->m_LevelFiles, (std::vector<std::string>{"level2", "bonus"}));
    EXPECT_EQ(game->m_iCurrentLevel, 1);
    EXPECT_EQ(game->m_PlayerName, "bob7");
}

TEST_F(SaveFileTest, ARecordNameWithASpaceReadsBackAsItsFirstWord)
{
    CLevelInfo info;
    persistReadValue("1 2 3 4 5 my level", info);
    EXPECT_EQ(info.m_Name, "my");
    EXPECT_EQ(info.m_iAdrenalineGained, 1);
    EXPECT_EQ(info.m_iBestTime, 5);
    EXPECT_THROW(persistReadValue("1 2 x", info), CPersistException);
}

TEST_F(SaveFileTest, MissingOrBrokenSaveFileCostsOnlyTheProgress)
{
    for (const char* content : {static_cast<const char*>(nullptr), "<persist><data id=\"0\"", "not xml at all"}) {
        if (content)
            dir.write("vorbix.save", content);
        testing::internal::CaptureStderr();
        PERSIST_TRY_LOAD("vorbix.save");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "PERSIST_TRY_LOAD: No data.\n");
        EXPECT_TRUE(game->m_LevelFiles.empty());
    }
    EXPECT_TRUE(game->saveProgress()) << "a failed parse leaves saving possible";
}

TEST_F(SaveFileTest, SaveThatCannotBeWrittenIsReportedAndTheOldFileKept)
{
    std::filesystem::create_directory("vorbix.save");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(game->saveProgress());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Error: CPersistFactory: file vorbix.save cannot be written !"), std::string::npos) << err;
    EXPECT_TRUE(std::filesystem::is_directory("vorbix.save"));
}

}  // namespace
