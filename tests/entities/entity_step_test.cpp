// The entity step in the situations where a wrong line goes unseen in the
// common cases: the exact edges of the push bands, a free fraction away from
// the first midpoint, two successive rolls, the floor memory of a frame that
// hit a wall, playback, and every field of the state record.

#include <cmath>
#include <cstring>
#include <vector>

#include "app/recorder.h"
#include "entities/entity.h"
#include "entities/hero.h"
#include "entities/monster.h"
#include "tests/entities/entity_fixture.h"

namespace {

const double PI = 3.14159265358979323846;
// The entities of these tests have radius 0.1 and walls keep them 0.02
// further: the centre touches the wall x = 1 beyond x = 0.88.
const double TOUCH_X = 0.88;

class EntityStepTest : public EntityWorld {
protected:
    std::unique_ptr<CEntity> makeEntity(double x, double y, const CVertex& speed)
    {
        std::unique_ptr<CEntity> e(new CEntity(&game()));
        e->m_dRadius = 0.1;
        e->m_Pos = CVertex(x, y, 0.1);
        e->m_Speed = speed;
        return e;
    }
};

struct BandCase {
    const char* name;
    double vx, vy;  // vx towards the wall, vy along it
    double push;
};

class EntityPushBandTest : public EntityStepTest, public ::testing::WithParamInterface<BandCase> {};

// The band is chosen by the squared speed before the slide; a speed whose
// square is exactly a band's edge belongs to the band below it.
TEST_P(EntityPushBandTest, PushAtTheEdgesOfTheSpeedBands)
{
    const BandCase c = GetParam();
    addWall(1, -1, 1, 1);
    auto e = makeEntity(TOUCH_X - c.vx / 2, 0, CVertex(c.vx, c.vy, 0));
    const double s = e->m_Speed.length2();
    if (std::strcmp(c.name, "exactly0005") == 0) {
        ASSERT_EQ(s, 0.005);
    }
    if (std::strcmp(c.name, "exactly0001") == 0) {
        ASSERT_EQ(s, 0.001);
    }
    e->update();
    ASSERT_TRUE(e->m_bCollided);
    EXPECT_NEAR(e->m_Speed.x, -c.push, 1e-12) << "squared speed " << s;
    EXPECT_NEAR(e->m_Speed.y, c.vy, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Edges, EntityPushBandTest,
                         ::testing::Values(
                             // 0.07071067811865475^2 is 0.005 in double precision.
                             BandCase{"exactly0005", 0.07071067811865475, 0, 0.004},
                             BandCase{"above0005", 0.0708, 0, 0.01},
                             // 0.03^2 + 0.01^2 is 0.001 in double precision.
                             BandCase{"exactly0001", 0.03, 0.01, 0.002},
                             BandCase{"above0001", 0.0301, 0.01, 0.004}),
                         [](const ::testing::TestParamInfo<BandCase>& info) { return info.param.name; });

struct FractionCase {
    double fraction;  // of the first sub-step's move that is free
};

class EntityFreeFractionTest : public EntityStepTest, public ::testing::WithParamInterface<FractionCase> {};

// The move is cut to the last free position found by the bisection: never
// into the wall, and within 0.0001 of the move short of it.
TEST_P(EntityFreeFractionTest, MoveIsCutToTheLastFreePosition)
{
    const FractionCase c = GetParam();
    addWall(1, -1, 1, 1);
    const double vx = 0.05;
    const double x0 = TOUCH_X - c.fraction * vx;
    auto e = makeEntity(x0, 0, CVertex(vx, 0, 0));
    e->update();
    ASSERT_TRUE(e->m_bCollided);
    // 0.05^2 = 0.0025: the push is 0.004 and moves it back in the second sub-step.
    const double travelled = e->m_Pos.x + 0.004 - x0;
    EXPECT_LE(travelled, c.fraction * vx + 1e-12) << "into the wall";
    EXPECT_GE(travelled, (c.fraction - 0.0001) * vx - 1e-12) << "short of the last free position";
}

INSTANTIATE_TEST_SUITE_P(Fractions, EntityFreeFractionTest,
                         ::testing::Values(FractionCase{0.3}, FractionCase{0.7123}, FractionCase{0.05},
                                           FractionCase{0.9871}));

// Rolls are composed in the order they happen: the second turns the sphere
// as it is after the first. A point on top that rolled forward along +x and
// then along +y ends where the two world turns take it in that order.
TEST_F(EntityStepTest, TwoRollsTurnTheSphereInTheOrderOfTheMoves)
{
    auto e = makeEntity(0, 0, CVertex(0.05, 0, 0));
    e->update();
    e->m_Speed = CVertex(0, 0.05, 0);
    e->update();
    const double a = 2 * PI * 0.08 * 0.1 / 0.1;  // each roll covers 0.1
    double m[16];
    e->orientationMatrix(m);
    // Top (0, 0, 1) after the first roll: (sin a, 0, cos a); the second roll
    // tips z towards +y and keeps x.
    EXPECT_NEAR(m[8], std::sin(a), 1e-9);
    EXPECT_NEAR(m[9], std::cos(a) * std::sin(a), 1e-9);
    EXPECT_NEAR(m[10], std::cos(a) * std::cos(a), 1e-9);
    // The point in front (1, 0, 0) went under by the first roll and then
    // turned with the second.
    EXPECT_NEAR(m[0], std::cos(a), 1e-9);
    EXPECT_NEAR(m[1], -std::sin(a) * std::sin(a), 1e-9);
    EXPECT_NEAR(m[2], -std::sin(a) * std::cos(a), 1e-9);
}

// A frame that touched a wall is not a position to come back to.
TEST_F(EntityStepTest, FrameWithAWallHitKeepsThePreviousGoodPosition)
{
    addWall(1, -1, 1, 1);
    auto e = makeEntity(0.7, 0, CVertex(0.03, 0, 0));
    e->step();
    ASSERT_FALSE(e->m_bCollided);
    const CVertex good = e->m_Pos;
    ASSERT_EQ(e->m_LastGoodPos, good);
    e->m_Pos.x = 0.86;
    e->step();
    ASSERT_TRUE(e->m_bCollided);
    EXPECT_NE(e->m_Pos, good);
    EXPECT_EQ(e->m_LastGoodPos, good);

    // Falling off the floor after it brings the entity back to before the hit.
    e->m_Pos.x = 2.49;
    e->m_Speed = CVertex(0.05, 0, 0);
    e->step();
    EXPECT_EQ(e->m_Pos, good);
    EXPECT_EQ(e->m_Speed, CVertex());
}

// While a replay plays back, the records drive the entities: a monster near
// its hero is not pulled, it only coasts with its speed.
TEST_F(EntityStepTest, PlaybackRunsOnlyTheBasePhysics)
{
    CMonster* monster = new CMonster(&game());
    game().m_Monsters.push_back(monster);
    game().m_pHero = new CHero(&game(), &game().m_Balls);
    game().m_pHero->m_Pos = CVertex(1, 0, 0.2);
    monster->m_pHero = game().m_pHero;
    monster->m_Pos = CVertex(0, 0, 0.7);
    monster->m_Speed = CVertex(0, 0.01, 0);

    game().m_pRecorder->m_iMode = RECORDER_PLAYING;
    monster->step();
    EXPECT_EQ(monster->m_Speed, CVertex(0, 0.01, 0)) << "no pull during playback";
    EXPECT_NEAR(monster->m_Pos.y, 0.02, 1e-12);
    EXPECT_EQ(monster->m_Pos.z, 0.2) << "on the floor";

    game().m_pRecorder->m_iMode = RECORDER_IDLE;
    monster->step();
    EXPECT_NEAR(monster->m_Speed.x, 0.0006, 1e-12) << "pulled again in play";
}

TEST_F(EntityStepTest, UnpackedRecordKeepsEachOrientationComponentInItsPlace)
{
    auto source = makeEntity(0, 0, CVertex());
    source->m_Orientation = CQuaternion(0.125, 0.25, 0.5, 0.75);
    std::vector<unsigned char> record(44);
    std::memcpy(record.data(), source->packState(), 44);
    CEntity target(&game());
    target.unpackState(record.data(), 44);
    EXPECT_EQ(target.m_Orientation.w, 0.125);
    EXPECT_EQ(target.m_Orientation.x, 0.25);
    EXPECT_EQ(target.m_Orientation.y, 0.5);
    EXPECT_EQ(target.m_Orientation.z, 0.75);
}

}  // namespace
