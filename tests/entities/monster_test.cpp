// Monsters: the pull towards the hero and the pushes between monsters.

#include <cstring>
#include <vector>

#include "entities/ghost_monster.h"
#include "entities/hero.h"
#include "entities/monster.h"
#include "tests/entities/entity_fixture.h"

namespace {

class MonsterTest : public EntityWorld {
protected:
    MonsterTest()
    {
        // Must come before addMonster, which copies this pointer into each monster.
        game().m_pHero = new CHero(&game(), &game().m_Balls);
        game().m_Level.m_dSceneSize = 10;
    }

    CMonster& addMonster(double x, double y)
    {
        CMonster* monster = new CMonster(&game());
        monster->m_Pos = CVertex(x, y, 0.2);
        monster->m_pHero = game().m_pHero;
        game().m_Monsters.push_back(monster);
        return *monster;
    }
};

TEST_F(MonsterTest, ConstructionSetsTheMonsterUp)
{
    CMonster& monster = addMonster(0, 0);
    EXPECT_EQ(monster.m_dRadius, 0.2);
    EXPECT_EQ(monster.m_iMasterType, 2);
    EXPECT_EQ(monster.m_Colour, CVertex(1, 1, 1));
    EXPECT_EQ(monster.m_iCollideSound, CSound::get()->loadSound("big_collide.wav"));
    EXPECT_NE(monster.m_pShader, nullptr);
    EXPECT_NE(monster.m_pCoverShader, nullptr);
    // Body and cover need separate shader objects, since they are drawn as two shells.
    EXPECT_NE(monster.m_pShader, monster.m_pCoverShader);
}

struct PullCase {
    double distance;
    bool pulled;
};

class MonsterPullTest : public MonsterTest, public ::testing::WithParamInterface<PullCase> {};

// The pull adds 0.0006 times the distance to the speed, so it grows with distance up to the strict
// limit of 4, where it stops. At distance 1 the speed becomes 0.0006 and the monster ends at
// 0.0012, because one update moves it twice.
TEST_P(MonsterPullTest, PulledOnlyWhenCloserThanFour)
{
    const PullCase c = GetParam();
    CMonster& monster = addMonster(0, 0);
    // Same height as the monster's centre, so the distance is exactly the given one.
    game().m_pHero->m_Pos = CVertex(c.distance, 0, 0.2);
    monster.update();
    const double pull = c.pulled ? 0.0006 * c.distance : 0.0;
    EXPECT_NEAR(monster.m_Speed.x, pull, 1e-15);
    EXPECT_EQ(monster.m_Speed.y, 0.0);
    EXPECT_NEAR(monster.m_Pos.x, 2 * pull, 1e-15);
    EXPECT_EQ(monster.m_Pos.z, 0.2);
}

INSTANTIATE_TEST_SUITE_P(Distances, MonsterPullTest,
                         ::testing::Values(PullCase{4.0, false}, PullCase{3.999999, true}, PullCase{1.0, true},
                                           PullCase{6.0, false}));

TEST_F(MonsterTest, PullUsesTheThreeDimensionalDistance)
{
    CMonster& monster = addMonster(0, 0);
    game().m_pHero->m_Pos = CVertex(3.999, 0, 0.15);
    monster.update();
    EXPECT_NEAR(monster.m_Speed.x, 0.0006 * 3.999, 1e-15);
    // The hero's centre is 0.05 lower, so the pull has a downward part of -0.00003. The speed
    // keeps it while the floor restores the height.
    EXPECT_NEAR(monster.m_Speed.z, 0.0006 * -0.05, 1e-15);
    EXPECT_EQ(monster.m_Pos.z, 0.2) << "back on the floor";
}

// The hero is within pulling range and off to the side in y, so a y speed of exactly 0 proves that
// contact suppresses the pull.
TEST_F(MonsterTest, MonstersInContactPushApartAndAreNotPulled)
{
    CMonster& left = addMonster(0, 0);
    CMonster& right = addMonster(0.3, 0);
    game().m_pHero->m_Pos = CVertex(0.15, 1, 0.2);
    // Fakes a last move of 0.01 that ended at x = 0.01. The update takes it back to 0, then the
    // push of -0.01 moves the monster twice, to -0.02; without the undoing it would end at -0.01.
    left.m_Move = CVertex(0.01, 0, 0);
    left.m_Pos.x += 0.01;
    left.update();
    // Left has already moved to -0.02, but the distance of 0.32 is still below 0.4, so right finds
    // the contact too.
    right.update();
    EXPECT_NEAR(left.m_Speed.x, -0.01, 1e-12);
    EXPECT_EQ(left.m_Speed.y, 0.0);
    EXPECT_NEAR(right.m_Speed.x, 0.01, 1e-12);
    EXPECT_EQ(right.m_Speed.y, 0.0);
    // The last move of the previous frame is undone before the push moves it.
    EXPECT_NEAR(left.m_Pos.x, -0.02, 1e-12);
}

TEST_F(MonsterTest, RemoteMonstersPushTwiceAsHard)
{
    CMonster& monster = addMonster(0, 0);
    // A local monster serves only to pack a valid 44-byte state, from which the remote one takes
    // its position 0.3 away.
    CMonster source(&game());
    source.m_Pos = CVertex(0, 0.3, 0.2);
    std::vector<unsigned char> record(44);
    std::memcpy(record.data(), source.packState(), 44);
    CGhostMonster remote(&game(), 2, 40, record.data(), 44);
    remote.onUpdate(record.data(), 44);
    game().m_GhostMonsters[3] = &remote;
    game().m_pHero->m_Pos = CVertex(2, 0, 0.2);
    monster.update();
    // Twice the 0.01 that a local monster gives in the test above.
    EXPECT_NEAR(monster.m_Speed.y, -0.02, 1e-12);
    EXPECT_EQ(monster.m_Speed.x, 0.0) << "not pulled while touching";
    // The game holds a pointer to a local object, so the entry must go before remote is destroyed
    // at the end of the test.
    game().m_GhostMonsters.clear();
}

TEST_F(MonsterTest, DiffuseColourIsTintedByThePlayerColour)
{
    // Seen in the picture: a red-only player colour leaves no green.
    CMonster& monster = addMonster(0, 0);
    monster.m_Pos = CVertex(0, 0, 0);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-0.3, 0.3, -0.3, 0.3, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Without ambient light the centre pixel depends on the diffuse light, which shines from the
    // viewer's side.
    monster.setAmbient(CVertex(0, 0, 0));
    monster.setLightPosition(CVertex(0, 0, 10));
    auto centre = [&](const CVertex& tint) {
        monster.m_Colour = tint;
        monster.setDiffuse(CVertex(1, 1, 1));
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        monster.draw();
        return m_pWindow->readPixel(64, 64);
    };
    const std::vector<unsigned char> white = centre(CVertex(1, 1, 1));
    const std::vector<unsigned char> red = centre(CVertex(1, 0, 0));
    // Guards the comparison below, which a black picture would pass. With a white green value of
    // 100, the red tint may leave at most 50.
    EXPECT_GT(white[1], 10);
    EXPECT_LT(red[1], white[1] / 2 + 1);
}

}  // namespace
