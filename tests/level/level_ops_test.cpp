// The game's operations on its current level, on a real game object.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/game.h"
#include "tests/support/temp_dir.h"

namespace {

CVertex v(double x, double y, double z = 0) { return CVertex(x, y, z); }

// The game object is data object 0 of the factory, made before any load, as
// at start-up; the start-up load of a missing save file then ends data mode.
struct GameLevel : ::testing::Test {
    CTempDir dir;
    std::unique_ptr<CGame> game;
    void SetUp() override
    {
        dir.write("levels/.keep", "");
        game = std::make_unique<CGame>();
        try {
            CPersistFactory::get()->load("vorbix.save");
        } catch (const CPersistException&) {
        }
    }
};

}  // namespace

TEST_F(GameLevel, NewGameHasTheEmptyArena)
{
    const CLevel& level = game->m_Level;
    EXPECT_EQ(level.m_dSceneSize, 2.5);
    EXPECT_EQ(level.m_PlayerStart, v(0, 0));
    ASSERT_EQ(level.m_MonstersStart.size(), 1u);
    EXPECT_EQ(level.m_MonstersStart[0], v(-1.5, 0));
    EXPECT_TRUE(level.m_bAutoBorders);
    EXPECT_EQ(level.m_Borders.size(), 8u);
    EXPECT_TRUE(level.m_BlocksPos.empty());
    // The level sits out of the tables: a null hole after the game's own entry.
    CPersistFactory* factory = CPersistFactory::get();
    ASSERT_EQ(factory->m_Datas.size(), 2u);
    EXPECT_EQ(factory->m_Datas[0], static_cast<IPersistObject*>(game.get()));
    EXPECT_EQ(factory->m_Datas[1], nullptr);
}

TEST_F(GameLevel, SavedLevelLoadsBackIntoTheGameWithTheTablesLeftRight)
{
    game->m_Level.m_BlocksPos.push_back(CBlock(v(0, 0), v(1, 1)));
    game->m_Level.m_Holes.push_back({v(0, 0), v(0, 1), v(0, 1), v(1, 1), v(0, 0)});
    game->m_Level.m_MonstersStart.clear();
    game->m_Level.m_MonsterStart = v(-1, 2);
    game->m_Editor.saveRequested = true;

    testing::internal::CaptureStderr();
    game->saveLevel("mine");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Saving level in ./levels/mine\n"), std::string::npos) << err;
    EXPECT_FALSE(game->m_Editor.saveRequested);
    EXPECT_EQ(game->m_LevelName, "mine");

    CPersistFactory* factory = CPersistFactory::get();
    EXPECT_TRUE(factory->m_Instances.empty());

    game->resetLevel();
    EXPECT_TRUE(game->m_Level.m_BlocksPos.empty());
    CLevel* loaded = dynamic_cast<CLevel*>(factory->loadInstance("./levels/mine"));
    ASSERT_NE(loaded, nullptr);
    factory->unregisterObject(loaded);
    game->prepareLoadedLevel(*loaded, "mine-again");
    delete loaded;

    EXPECT_EQ(game->m_LevelName, "mine-again");
    const CLevel& level = game->m_Level;
    ASSERT_EQ(level.m_BlocksPos.size(), 1u);
    EXPECT_EQ(level.m_BlocksPos[0].b, v(1, 1));
    ASSERT_EQ(level.m_Holes.size(), 1u);
    EXPECT_EQ(level.m_Holes[0], (CPolygon{v(0, 0), v(0, 1), v(1, 1)}));
    // Saved without monster starts, it has none: m_MonsterStart stands in
    // only for the files of old that have no list at all.
    EXPECT_TRUE(level.m_MonstersStart.empty());
    EXPECT_EQ(level.m_Borders.size(), 8u);

    // Copying took the content, not the loaded object's place in the tables.
    EXPECT_TRUE(factory->m_Instances.empty());
    ASSERT_EQ(factory->m_Datas.size(), 2u);
    EXPECT_EQ(factory->m_Datas[0], static_cast<IPersistObject*>(game.get()));
    EXPECT_EQ(factory->m_Datas[1], nullptr);
    EXPECT_THROW(game->m_Level.getId(), CPersistException);
}

TEST_F(GameLevel, AnOldFileWithoutMonsterStartsHasItsOneMonster)
{
    dir.write("levels/old", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<persist version=\"0.95\">\n"
                            "<persist_instances>\n  <instance type=\"CLevel\" id=\"0\">\n"
                            "    <member name=\"m_MonsterStart\">(-1,2,0)</member>\n"
                            "  </instance>\n</persist_instances>\n</persist>\n");
    CPersistFactory* factory = CPersistFactory::get();
    CLevel* loaded = dynamic_cast<CLevel*>(factory->loadInstance("./levels/old"));
    ASSERT_NE(loaded, nullptr);
    factory->unregisterObject(loaded);
    game->prepareLoadedLevel(*loaded, "old");
    delete loaded;
    ASSERT_EQ(game->m_Level.m_MonstersStart.size(), 1u);
    EXPECT_EQ(game->m_Level.m_MonstersStart[0], v(-1, 2));
}

TEST_F(GameLevel, BuiltInLevelIsNamedEmpty)
{
    game->buildEmptyLevel();
    EXPECT_EQ(game->m_LevelName, "empty");
    EXPECT_EQ(game->m_Level.m_BlocksPos.size(), 10u);
    EXPECT_EQ(game->m_Level.m_PillarPos.size(), 10u);
    EXPECT_EQ(game->m_Level.m_MonstersStart.size(), 2u);
}

TEST_F(GameLevel, FailedSaveIsReportedAndTheEditorGoesOn)
{
    game->m_Level.m_BlocksPos.push_back(CBlock(v(0, 0), v(1, 1)));
    testing::internal::CaptureStderr();
    game->saveLevel("no-such-folder/mine");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Error: CPersistFactory: file ./levels/no-such-folder/mine cannot be written !"),
              std::string::npos)
        << err;
    EXPECT_EQ(game->m_Level.m_BlocksPos.size(), 1u);
    EXPECT_TRUE(CPersistFactory::get()->m_Instances.empty());
}
