// Balls: fear steering, thrust, wandering, bounces and deaths.

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "entities/ball.h"
#include "entities/ghost_monster.h"
#include "entities/hero.h"
#include "entities/monster.h"
#include "tests/entities/entity_fixture.h"

namespace {

// Gives each test a world with a hero parked in a corner and helpers that put balls and monsters
// into the game's own lists. A test places the bodies, fixes the ball's heading, calls update()
// and compares heading, speed, position, hidden flag and sound with figures worked out by hand.
// Time stands still unless a test advances it, so the turn timer can be checked to the
// millisecond. The border cases run on the same fixture with a start position as parameter.
class BallTest : public EntityWorld {
protected:
    BallTest()
    {
        std::srand(1234);
        game().m_pHero = new CHero(&game(), &game().m_Balls);
        // About 2.83 from the origin. The fear weight in these tests is 1 - distance, so a ball at
        // the origin feels nothing until a test moves the hero closer.
        hero().m_Pos = CVertex(2, 2, 0.15);
    }

    CHero& hero() { return *game().m_pHero; }

    // The given heading replaces the ball's own, which makes the thrust predictable. The list
    // holds pointers, so the returned reference stays good when more balls are added.
    CBall& addBall(double x, double y, const CVertex& direction)
    {
        CBall* ball = new CBall(game().m_pHero, &game(), &game().m_Balls);
        ball->m_Pos = CVertex(x, y, 0.15);
        ball->m_Direction = direction;
        game().m_Balls.push_back(ball);
        return *ball;
    }

    // The order of calls matters: m_iFlashMonster is compared with a monster's index in this list.
    CMonster& addMonster(double x, double y)
    {
        CMonster* monster = new CMonster(&game());
        monster->m_Pos = CVertex(x, y, 0.2);
        game().m_Monsters.push_back(monster);
        return *monster;
    }
};

TEST_F(BallTest, ConstructionSetsTheBallUp)
{
    CBall& ball = addBall(0, 0, CVertex());
    EXPECT_EQ(ball.m_dRadius, 0.15);
    EXPECT_EQ(ball.m_dHeroFear, 0.002);
    EXPECT_EQ(ball.m_dMonsterFear, 0.003);
    EXPECT_TRUE(ball.m_bSecretBlocksSolid);
    EXPECT_EQ(ball.m_iCollideSound, -1);
    EXPECT_EQ(ball.m_iMasterType, 3);
    // The turn timer starts at construction, so a new ball keeps its heading for the first 3000
    // ms.
    EXPECT_EQ(ball.m_iLastTurn, TEST_START_TICKS);
    CBall& other = addBall(0, 0, CVertex());
    EXPECT_EQ(ball.m_pShader, other.m_pShader) << "one shader for all balls";
}

TEST_F(BallTest, PickedDirectionsLieInTheUnitSquare)
{
    CBall& ball = addBall(0, 0, CVertex());
    for (int i = 0; i < 200; ++i) {
        ball.pickDirection();
        EXPECT_GE(ball.m_Direction.x, -1.0);
        EXPECT_LE(ball.m_Direction.x, 1.0);
        EXPECT_GE(ball.m_Direction.y, -1.0);
        EXPECT_LE(ball.m_Direction.y, 1.0);
        EXPECT_EQ(ball.m_Direction.z, 0.0);
    }
}

TEST_F(BallTest, FarBallKeepsItsDirectionWithTheBaseThrust)
{
    CBall& ball = addBall(0, 0, CVertex(0.6, 0.8, 0));
    // At 1.5 the weight 1 - distance would be -0.5, a pull instead of a push, so this also checks
    // that fear is cut off. The repulsor below does the same with 1.0 - 1.5.
    addMonster(-1.5, 0);
    game().m_Level.m_Repuls.push_back(CVertex(0, 1.5, 1.0));  // radius 1, 1.5 away
    ball.update();
    EXPECT_EQ(ball.m_Direction, CVertex(0.6, 0.8, 0));
    EXPECT_NEAR(ball.m_Speed.x, 0.0006, 1e-15);
    EXPECT_NEAR(ball.m_Speed.y, 0.0008, 1e-15);
}

TEST_F(BallTest, BallHeadingAtANearHeroIsPushedBackwards)
{
    // Near enough to frighten but not to touch: the radii add up to 0.3. The push of 0.0012 beats
    // the thrust of 0.001, so the ball backs away while still facing the hero.
    hero().m_Pos = CVertex(0.4, 0, 0.15);
    CBall& ball = addBall(0, 0, CVertex(1, 0, 0));
    ball.update();
    EXPECT_EQ(ball.m_Direction, CVertex(1, 0, 0)) << "parallel: not turned";
    // 0.001 - 1 * 0.002 * (1 - 0.4)
    EXPECT_NEAR(ball.m_Speed.x, -0.0002, 1e-15);
}

TEST_F(BallTest, FearTurnsTheDirectionAwayFromTheHero)
{
    hero().m_Pos = CVertex(0.5, 0.5, 0.15);
    CBall& ball = addBall(0, 0, CVertex(1, 0, 0));
    ball.update();
    // The hero is to the left of the heading: the ball turns right.
    EXPECT_LT(ball.m_Direction.y, 0.0);
    // Thrust scales with the heading, so a turn that changed its length would also change the
    // ball's acceleration.
    EXPECT_NEAR(ball.m_Direction.length(), 1.0, 1e-12);
}

TEST_F(BallTest, RepulsorPushesWithinItsRadius)
{
    // The third coordinate of a repulsor is its radius, not a height. The push grows with the
    // depth inside it, here 0.8 - 0.5 = 0.3.
    game().m_Level.m_Repuls.push_back(CVertex(0.5, 0, 0.8));
    CBall& ball = addBall(0, 0, CVertex(1, 0, 0));
    ball.update();
    // 0.001 - 1 * (0.8 - 0.5) * 0.001
    EXPECT_NEAR(ball.m_Speed.x, 0.0007, 1e-15);
}

TEST_F(BallTest, NewDirectionAfter3000msOnlyWithoutAWallTouch)
{
    CBall& ball = addBall(0, 0, CVertex(1, 0, 0));
    ball.m_iLastTurn = TEST_START_TICKS - 3000;
    ball.update();
    EXPECT_EQ(ball.m_Direction, CVertex(1, 0, 0)) << "3000 ms are not more than 3000";

    ticks::advance(1);
    // Stands for a wall touch in the previous update; the flag is read before this update's own
    // move.
    ball.m_bCollided = true;
    ball.update();
    EXPECT_EQ(ball.m_Direction, CVertex(1, 0, 0)) << "the last update touched a wall";
    // A blocked turn leaves the timer alone, so the turn stays due and happens at the next update
    // without a touch.
    EXPECT_EQ(ball.m_iLastTurn, TEST_START_TICKS - 3000);

    ball.m_bCollided = false;
    ball.update();
    EXPECT_NE(ball.m_Direction, CVertex(1, 0, 0));
    EXPECT_EQ(ball.m_iLastTurn, TEST_START_TICKS + 1);
}

TEST_F(BallTest, TouchingBallsBounceAlongTheNormalKeepingTheirSpeed)
{
    // Zero headings mean no thrust, so the speed is exactly 0.05 until the bounce. At 0.25 apart
    // the balls already overlap, their radii adding up to 0.3.
    CBall& a = addBall(0, 0, CVertex());
    CBall& b = addBall(0.25, 0, CVertex());
    a.m_Speed = CVertex(0.05, 0, 0);
    a.update();
    EXPECT_NEAR(a.m_Speed.x, -0.05, 1e-12);
    EXPECT_NEAR(a.m_Speed.y, 0.0, 1e-12);
    // The last sub-step's move is undone: 0.05 of the 0.1 travelled remains.
    EXPECT_NEAR(a.m_Pos.x, 0.05, 1e-12);
    EXPECT_TRUE(isPlaying(a.m_iSoundSource)) << "collide.wav";
    EXPECT_NEAR(gainOf(a.m_iSoundSource), 1.0, 1e-6);
    EXPECT_FALSE(b.m_bHidden);
}

struct BorderCase {
    const char* name;
    // The ball's centre decides, not its rim: at 2.5 it reaches out to 2.65 and still lives. The
    // heading runs along the border, so x does not change during the update.
    double x;
    bool alive;
};

class BallBorderTest : public BallTest, public ::testing::WithParamInterface<BorderCase> {};

TEST_P(BallBorderTest, BallOnTheBorderLivesBeyondItDiesSilently)
{
    const BorderCase c = GetParam();
    CBall& ball = addBall(c.x, 0, CVertex(0, 1, 0));
    ball.update();
    EXPECT_EQ(ball.m_bHidden, !c.alive);
    EXPECT_FALSE(isPlaying(ball.m_iSoundSource));
    if (!c.alive) {
        EXPECT_EQ(ball.m_Speed, CVertex()) << "a dead ball does not move";
    }
}

INSTANTIATE_TEST_SUITE_P(Border, BallBorderTest,
                         ::testing::Values(BorderCase{"onRight", 2.5, true}, BorderCase{"onLeft", -2.5, true},
                                           BorderCase{"beyond", 2.5001, false},
                                           BorderCase{"beyondLeft", -2.5001, false}),
                         [](const ::testing::TestParamInfo<BorderCase>& info) { return info.param.name; });

TEST_F(BallTest, LocalMonsterKillsTheBallAndFlashes)
{
    // A distant monster takes index 0, so a flash index of 1 proves that the killer is reported
    // and not just the first in the list.
    addMonster(-2, -2);
    addMonster(0.3, 0);  // within 0.2 + 0.15
    CBall& ball = addBall(0, 0, CVertex(0, 1, 0));
    ball.update();
    EXPECT_TRUE(ball.m_bHidden);
    EXPECT_TRUE(game().m_bBallFlash);
    EXPECT_EQ(game().m_iFlashMonster, 1);
    EXPECT_TRUE(isPlaying(ball.m_iSoundSource)) << "kill_ball.wav";
    EXPECT_EQ(game().ballsLeft(), 0);
    const CVertex at = ball.m_Pos;
    ball.update();
    EXPECT_EQ(ball.m_Pos, at) << "dead balls stay where they died";
}

TEST_F(BallTest, RemoteMonsterKillsTheBallWithoutAFlash)
{
    CMonster source(&game());
    source.m_Pos = CVertex(0.3, 0, 0.2);
    std::vector<unsigned char> record(44);
    std::memcpy(record.data(), source.packState(), 44);
    CGhostMonster remote(&game(), 2, 9, record.data(), 44);
    // The replica takes its place with its first update; before that it waits below the floor, out
    // of the ball's reach.
    remote.onUpdate(record.data(), 44);
    game().m_GhostMonsters[1] = &remote;
    CBall& ball = addBall(0, 0, CVertex(0, 1, 0));
    ball.update();
    EXPECT_TRUE(ball.m_bHidden);
    EXPECT_FALSE(game().m_bBallFlash);
    // The replica is a local of this test, so its pointer must leave the map before the world
    // outlives it.
    game().m_GhostMonsters.clear();
}

TEST_F(BallTest, BallDoesNotKillThroughDistance)
{
    // Just outside the touching distance of 0.35, and fear pushes the ball further away.
    addMonster(0.36, 0);
    CBall& ball = addBall(0, 0, CVertex(0, 1, 0));
    ball.update();
    EXPECT_FALSE(ball.m_bHidden);
    EXPECT_EQ(ball.m_Pos.z, 0.15);
}

}  // namespace
