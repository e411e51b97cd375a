// The real game as the server of a network game (its transport listening in
// a network namespace of the test's own): what a restart does to the
// player's monster, and what a death writes.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "app/game.h"
#include "entities/hero.h"
#include "entities/monster.h"
#include "tests/net/net_test_support.h"
#include "tests/support/game_fixture.h"

namespace {

std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class GameServerTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(enterOwnNetworkNamespace());
        CNetwork::get()->startServer();
        ASSERT_TRUE(CNetwork::get()->isServer());
    }
    void TearDown() override { CNetwork::get()->shutdown(); }
};

TEST_F(GameServerTest, ThePlayersOneMonsterStartsAtItsStartAndAtRestEveryAttempt)
{
    // level4 holds several monster starts; a network player has one monster.
    CGameFixture fixture("level4");
    CGame& game = fixture.game();
    ASSERT_GT(game.m_Level.m_MonstersStart.size(), 1u);
    ASSERT_EQ(game.m_Monsters.size(), 1u);
    CMonster* monster = game.m_Monsters[0];
    const int id = monster->m_iMasterId;
    ASSERT_GE(id, 0) << "announced";
    const CVertex start = game.m_Level.m_MonstersStart[0];
    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_NEAR(monster->m_Pos.x, start.x, 1e-9) << attempt;
        EXPECT_NEAR(monster->m_Pos.y, start.y, 1e-9) << attempt;
        // The chase of this attempt, then a respawn.
        monster->m_Pos = CVertex(0.5, -0.5, monster->m_dRadius);
        monster->m_Speed = CVertex(0.03, 0.01, 0);
        game.m_bFirstStart = false;
        game.restartLevel();
        ASSERT_EQ(game.m_Monsters.size(), 1u);
        ASSERT_EQ(game.m_Monsters[0], monster) << "the same monster, kept and still announced";
        EXPECT_EQ(monster->m_iMasterId, id);
        EXPECT_EQ(monster->m_Speed.length(), 0.0);
    }
    EXPECT_EQ(game.m_Masters.size(), 2u) << "a hero and a monster, no more";
}

TEST_F(GameServerTest, ADeathInANetworkGameLeavesTheLastReplayAsItWas)
{
    CGameFixture fixture("level0");
    CGame& game = fixture.game();
    const std::string replay = fixture.dir().path() + "/replay.vorbix";
    {
        std::ofstream out(replay, std::ios::binary);
        out << "the replay of an earlier game";
    }
    game.m_iState = GAME_STATE_PLAYING;
    game.beginAttempt();
    fixture.frame();
    game.m_pHero->m_bDead = true;
    fixture.frame();
    EXPECT_FALSE(game.m_bLevelRunning) << "the attempt ended";
    EXPECT_EQ(fileText(replay), "the replay of an earlier game");
}

}  // namespace
