/*
 * Builds replicas through the game's createGhost from the packed state records of masters made on
 * the spot. The first argument, the client id, is the key in the hero and monster maps and picks
 * the colour; the second is the type, and an unknown type gives null and a line on standard error.
 */
#include <gtest/gtest.h>
#include <cstring>

#include "app/game.h"
#include "entities/ball.h"
#include "entities/ghost_hero.h"
#include "entities/ghost_monster.h"
#include "entities/hero.h"
#include "entities/monster.h"
#include "entities/player_colour.h"
#include "tests/support/game_fixture.h"

namespace {

TEST(GhostFactory, BuildsTheReplicaOfEachTypeAndRefusesOthers)
{
    CGameFixture fixture;
    CGame& game = fixture.game();
    // A master's creation data: its 44-byte state record.
    CHero master(&game, &game.m_Balls);
    master.m_Pos = CVertex(1, 2, 0);
    const void* record = master.packState();
    unsigned char data[44];
    // Copied at once, so the test does not depend on how long the memory behind packState's
    // pointer keeps this record.
    std::memcpy(data, record, 44);
    CMonster monsterMaster(&game);
    unsigned char monsterData[44];
    std::memcpy(monsterData, monsterMaster.packState(), 44);

    testing::internal::CaptureStderr();
    IGhost* hero = game.createGhost(3, 1, 100, data, 44);
    IGhost* monster = game.createGhost(8, 2, 101, monsterData, 44);
    // Counted just before the ball is requested, so the check holds however many balls the start
    // level brings.
    const size_t balls = game.m_Balls.size();
    // Balls are the server's.
    IGhost* ball = game.createGhost(0, 3, 102, data, 44);
    IGhost* unknown = game.createGhost(2, 7, 103, data, 44);
    const std::string err = testing::internal::GetCapturedStderr();

    // The pointer comes first: a null replica ends the test here.
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(game.m_GhostHeroes.at(3), hero);
    EXPECT_EQ(game.m_GhostHeroes.at(3)->m_Colour, playerColour(3));
    EXPECT_EQ(game.m_GhostHeroes.at(3)->m_Pos.z, -1000) << "invisible until its first update";
    ASSERT_NE(monster, nullptr);
    EXPECT_EQ(game.m_GhostMonsters.at(8), monster);
    EXPECT_EQ(game.m_GhostMonsters.at(8)->m_Colour, playerColour(1)) << "8 mod 7";
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(game.m_Balls.size(), balls + 1);
    EXPECT_EQ(unknown, nullptr);
    EXPECT_NE(err.find("Building ghost, type 1 client id = 3\n"), std::string::npos) << err;
    EXPECT_NE(err.find("Building ghost, type 7 client id = 2\nUnknown ghost type !\n"), std::string::npos) << err;
}

}  // namespace
