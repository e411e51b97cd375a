// Balls among other bodies: both sides of a bounce, the bump sound's gain
// when the normals cancel, the weight of the fear of monsters, and the kill
// sound that nothing later cuts.

#include <AL/al.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "entities/ball.h"
#include "entities/hero.h"
#include "entities/monster.h"
#include "tests/entities/entity_fixture.h"

namespace {

class BallContactTest : public EntityWorld {
protected:
    BallContactTest()
    {
        std::srand(99);
        game().m_pHero = new CHero(&game(), &game().m_Balls);
        game().m_pHero->m_Pos = CVertex(2, 2, 0.15);
    }

    // A ball without thrust (its wander direction is zero).
    CBall& addBall(double x, double y, const CVertex& speed)
    {
        CBall* ball = new CBall(game().m_pHero, &game(), &game().m_Balls);
        ball->m_Pos = CVertex(x, y, 0.15);
        ball->m_Direction = CVertex();
        ball->m_Speed = speed;
        game().m_Balls.push_back(ball);
        return *ball;
    }

    static unsigned int bufferOn(int source)
    {
        ALint buffer = 0;
        alGetSourcei(CSound::get()->sourceName(source), AL_BUFFER, &buffer);
        return static_cast<unsigned int>(buffer);
    }
};

TEST_F(BallContactTest, BothBallsOfATouchBounceAwayFromEachOther)
{
    CBall& a = addBall(0, 0, CVertex(0.05, 0, 0));
    CBall& b = addBall(0.25, 0, CVertex(0, 0.02, 0));
    a.update();
    b.update();
    // a ends 0.05 from where it started; b, moved 0.04 up, still touches it
    // and leaves along the normal from a at its own former speed.
    EXPECT_NEAR(a.m_Speed.x, -0.05, 1e-12);
    const CVertex n = CVertex(0.25 - 0.05, 0.04, 0) / CVertex(0.2, 0.04, 0).length();
    EXPECT_NEAR(b.m_Speed.x, n.x * 0.02, 1e-12);
    EXPECT_NEAR(b.m_Speed.y, n.y * 0.02, 1e-12);
    EXPECT_NEAR(b.m_Pos.y, 0.02, 1e-12) << "the last sub-step is undone";
    EXPECT_TRUE(isPlaying(b.m_iSoundSource));
}

// A ball squeezed between two balls hears the sum of the two normals: almost
// opposite, they nearly cancel and the bump is soft.
TEST_F(BallContactTest, BumpGainGrowsWithTheSummedNormal)
{
    struct Case {
        double dy;  // offset of the right-hand neighbour
    } cases[] = {{0.005}, {0.01}, {0.2}};
    for (const Case& c : cases) {
        for (CBall* ball : game().m_Balls)
            delete ball;
        game().m_Balls.clear();
        CBall& middle = addBall(0, 0, CVertex());
        addBall(-0.25, 0, CVertex());
        addBall(0.2, c.dy, CVertex());
        CSound::get()->setGain(middle.m_iSoundSource, 0.5);
        middle.update();
        const CVertex fromRight = CVertex(-0.2, -c.dy, 0) / CVertex(0.2, c.dy, 0).length();
        const CVertex sum = CVertex(1, 0, 0) + fromRight;
        EXPECT_NEAR(gainOf(middle.m_iSoundSource), std::min(1.0, sum.length2() * 100), 1e-6) << c.dy;
        EXPECT_TRUE(isPlaying(middle.m_iSoundSource));
    }
}

TEST_F(BallContactTest, MonsterFearHasItsOwnWeight)
{
    CMonster* monster = new CMonster(&game());
    monster->m_Pos = CVertex(0.5, 0, 0.2);
    game().m_Monsters.push_back(monster);
    CBall& ball = addBall(0, 0, CVertex());
    ball.m_Direction = CVertex(1, 0, 0);
    ball.update();
    EXPECT_EQ(ball.m_Direction, CVertex(1, 0, 0)) << "heading straight at it: not turned";
    // 0.001 - 1 * 0.003 * (1 - 0.5)
    EXPECT_NEAR(ball.m_Speed.x, -0.0005, 1e-15);

    ball.m_dMonsterFear = 0.001;
    ball.m_Speed = CVertex();
    ball.m_Pos = CVertex(0, 0, 0.15);
    ball.update();
    EXPECT_NEAR(ball.m_Speed.x, 0.0005, 1e-15);
}

TEST_F(BallContactTest, KillSoundIsNotCutByALaterBump)
{
    CMonster* monster = new CMonster(&game());
    monster->m_Pos = CVertex(0.3, 0, 0.2);
    game().m_Monsters.push_back(monster);
    CBall& ball = addBall(0, 0, CVertex());
    ball.update();
    ASSERT_TRUE(ball.m_bHidden);
    const unsigned int kill = CSound::get()->bufferName(ball.m_iKillSound);
    ASSERT_EQ(bufferOn(ball.m_iSoundSource), kill);
    CSound::get()->play(ball.m_iSoundSource, ball.m_iBumpSound, 0);
    EXPECT_EQ(bufferOn(ball.m_iSoundSource), kill);
    EXPECT_TRUE(isPlaying(ball.m_iSoundSource));
}

}  // namespace
