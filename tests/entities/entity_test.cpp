// The physics step shared by every entity: speed limit, wall response, push,
// collision sound, floor check, rolling, and the state record.

#include <cmath>
#include <cstring>
#include <vector>

#include "entities/entity.h"
#include "tests/entities/entity_fixture.h"

namespace {

const double PI = 3.14159265358979323846;

// The fixture's 30 ms frame gives dt = 1, and update() moves an entity in two sub-steps, so a free
// entity travels twice its speed per call. The tests for the floor, the sending and the sound
// source call step() instead of update().
class EntityTest : public EntityWorld {
protected:
    // A bare entity of radius 0.1 resting on the floor at (x, y).
    std::unique_ptr<CEntity> makeEntity(double x, double y, const CVertex& speed)
    {
        // The entity is built on the fixture's game, so walls or holes added to that game's level
        // before a move act on it.
        std::unique_ptr<CEntity> e(new CEntity(&game()));
        e->m_dRadius = 0.1;
        e->m_Pos = CVertex(x, y, 0.1);
        e->m_Speed = speed;
        return e;
    }
};

// The transport is chosen while the entity is constructed, so m_bTcpOnly has to be set before the
// second entity is made.
TEST_F(EntityTest, NewEntityWaitsBelowTheFloorWithDefaults)
{
    CEntity e(&game());
    EXPECT_EQ(e.m_Pos, CVertex(0, 0, -1000));
    EXPECT_EQ(e.m_dMass, 1.0);
    EXPECT_EQ(e.m_dRadius, 0.0);
    EXPECT_EQ(e.m_iCollideSound, -1);
    EXPECT_FALSE(e.m_bHidden);
    EXPECT_EQ(e.m_Orientation.w, 1.0);
    EXPECT_EQ(e.m_iMasterType, 0);
    EXPECT_EQ(e.m_iTransport, IGhostMaster::TRANSPORT_UDP);
    game().m_bTcpOnly = true;
    CEntity tcp(&game());
    EXPECT_EQ(tcp.m_iTransport, IGhostMaster::TRANSPORT_TCP);
}

TEST_F(EntityTest, FreeEntityKeepsItsSpeedAndIsCutToTheLimitInTheFirstSubStep)
{
    // Its length is 0.05, under the limit of 0.1, so both components survive and the position is
    // simply twice the speed.
    auto slow = makeEntity(0, 0, CVertex(0.03, 0.04, 0));
    slow->update();
    EXPECT_NEAR(slow->m_Speed.x, 0.03, 1e-12);
    EXPECT_NEAR(slow->m_Speed.y, 0.04, 1e-12);
    EXPECT_NEAR(slow->m_Pos.x, 0.06, 1e-12);
    EXPECT_NEAR(slow->m_Pos.y, 0.08, 1e-12);

    // 0.2 is cut to 0.1 before the first move: two sub-steps of 0.1 each.
    auto fast = makeEntity(0, 0, CVertex(0.2, 0, 0));
    fast->update();
    EXPECT_NEAR(fast->m_Speed.length(), 0.1, 1e-12);
    // This tells when the cut happens: a first move at the uncut speed would end at 0.3 and no cut
    // at all at 0.4.
    EXPECT_NEAR(fast->m_Pos.x, 0.2, 1e-12);
    EXPECT_FALSE(fast->m_bCollided);
}

TEST_F(EntityTest, ForceActsInTheFirstSubStepOnlyAndScalesWithTheFrame)
{
    setFrameStep(45);  // dt = 1.5
    auto e = makeEntity(0, 0, CVertex());
    e->m_Force = CVertex(0.002, 0, 0);
    e->update();
    // 0.002 * 1.5 = 0.003. A force applied again in the second sub-step would give 0.006.
    EXPECT_NEAR(e->m_Speed.x, 0.003, 1e-12);
    // Both sub-steps move with the new speed, 0.0045 each, so the entity ends at 0.009.
    EXPECT_NEAR(e->m_Pos.x, 2 * 0.003 * 1.5, 1e-12);
    EXPECT_EQ(e->m_Force, CVertex());
}

// vx points into the wall and vy along it; push is the speed away from the wall that should
// replace vx. The squared length of the whole velocity, not vx alone, selects it.
struct WallCase {
    double vx, vy;
    double push;
};

class EntityWallTest : public EntityTest, public ::testing::WithParamInterface<WallCase> {};

// A wall at x = 1; a disc of radius 0.1 touches it when its centre is
// within 0.12, so every move below starts 0.88 - vx/2 away and is free for
// exactly half of its first sub-step.
TEST_P(EntityWallTest, MoveIntoWallStopsAtTheWallSlidesAndIsPushedBack)
{
    const WallCase c = GetParam();
    addWall(1, -1, 1, 1);
    const double x0 = 0.88 - c.vx / 2;
    auto e = makeEntity(x0, 0, CVertex(c.vx, c.vy, 0));
    e->update();
    EXPECT_TRUE(e->m_bCollided);
    // The normal speed is gone; the push-off of the first sub-step moved the
    // entity back in the second; the tangential speed is kept.
    EXPECT_NEAR(e->m_Speed.x, -c.push, 1e-12);
    EXPECT_NEAR(e->m_Speed.y, c.vy, 1e-12);
    // Adding the push back cancels the second sub-step and leaves only the first move. For vx =
    // 0.06 the entity starts at 0.85, stops at 0.88 and ends at 0.876, so (0.876 + 0.004 - 0.85) /
    // 0.06 = 0.5.
    const double fraction = (e->m_Pos.x + c.push - x0) / c.vx;
    EXPECT_NEAR(fraction, 0.5, 0.0001);
    // The search for the free part of the move may end slightly short but must not end inside the
    // wall, so the upper bound is much tighter than the tolerance of 0.0001 above.
    EXPECT_LE(fraction, 0.5 + 1e-9);
    // The first sub-step is cut as a whole, along the wall too, and the second runs in full: with
    // vy = 0.02 that is 0.01 + 0.02 = 0.03.
    EXPECT_NEAR(e->m_Pos.y, c.vy * fraction + c.vy, 1e-4 * c.vy + 1e-12);
}

INSTANTIATE_TEST_SUITE_P(BySpeed, EntityWallTest,
                         ::testing::Values(WallCase{0.02, 0.01, 0.002},    // |v|^2 = 0.0005
                                           WallCase{0.06, 0.02, 0.004},    // 0.004
                                           WallCase{0.09, 0.03, 0.01}));   // 0.009

TEST_F(EntityTest, MoveStartingInsideAWallGetsOutByThePush)
{
    addWall(1, -1, 1, 1);
    // At 0.95 the centre is already past the touching limit of 0.88, so no part of the move is
    // free.
    auto e = makeEntity(0.95, 0, CVertex(0.01, 0, 0));
    e->update();
    EXPECT_TRUE(e->m_bCollided);
    // The entity may creep deeper by no more than the search's resolution, 0.0001 of the 0.01
    // move.
    EXPECT_LE(e->m_Pos.x, 0.95 + 0.0001 * 0.01 + 1e-12);
    // m_bCollided tells about the latest update only, so the loop ends with the first one that
    // touches nothing. The cap of 100 turns an entity that stays stuck into a failed check instead
    // of an endless loop.
    for (int i = 0; i < 100 && e->m_bCollided; ++i)
        e->update();
    EXPECT_FALSE(e->m_bCollided);
    EXPECT_LE(e->m_Pos.x, 0.88 + 1e-9);
}

// gain counts only when heard is true; a silent case is checked against the gain set before the
// impact.
struct SoundCase {
    double normalSpeed;
    bool heard;
    double gain;
};

class EntitySoundTest : public EntityTest, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(EntitySoundTest, CollisionSoundOnlyAboveNormalSpeedOfOneHundredth)
{
    const SoundCase c = GetParam();
    addWall(1, -1, 1, 1);
    auto e = makeEntity(0.88 - c.normalSpeed / 2, 0, CVertex(c.normalSpeed, 0, 0));
    e->m_iCollideSound = CSound::get()->loadSound("metal_collide.wav");
    // 0.5 is a marker that no case expects from an impact, so finding it afterwards shows that a
    // silent hit left the source's gain alone.
    CSound::get()->setGain(e->m_iSoundSource, 0.5);
    e->update();
    ASSERT_TRUE(e->m_bCollided);
    EXPECT_EQ(isPlaying(e->m_iSoundSource), c.heard);
    EXPECT_NEAR(gainOf(e->m_iSoundSource), c.heard ? c.gain : 0.5, 1e-5);
}

// The expected gains follow 100 * v^2 - 0.01, which is zero at the threshold of 0.01: a speed of
// 0.02 gives 0.04 - 0.01 = 0.03, and 0.1, the speed limit, gives 0.99.
INSTANTIATE_TEST_SUITE_P(ByImpact, EntitySoundTest,
                         ::testing::Values(SoundCase{0.009, false, 0}, SoundCase{0.0101, true, 0.000201},
                                           SoundCase{0.02, true, 0.03}, SoundCase{0.1, true, 0.99}));

TEST_F(EntityTest, WithoutACollisionSoundNothingPlays)
{
    addWall(1, -1, 1, 1);
    // This is the loudest impact of the table above, so the silence can only come from
    // m_iCollideSound still being -1.
    auto e = makeEntity(0.83, 0, CVertex(0.1, 0, 0));
    e->update();
    ASSERT_TRUE(e->m_bCollided);
    EXPECT_FALSE(isPlaying(e->m_iSoundSource));
}

struct FloorCase {
    const char* name;
    double x;
    bool hole;
};

class EntityFloorTest : public EntityTest, public ::testing::WithParamInterface<FloorCase> {};

TEST_P(EntityFloorTest, StepEndingOffTheFloorGoesBackToTheLastGoodPosition)
{
    const FloorCase c = GetParam();
    if (c.hole) {
        // Clockwise: a hole from x = 0.3 to 0.7.
        game().m_Level.m_Holes.push_back(
            {CVertex(0.3, -1, 0), CVertex(0.3, 1, 0), CVertex(0.7, 1, 0), CVertex(0.7, -1, 0)});
    }
    auto e = makeEntity(c.x, 0, CVertex(0.03, 0, 0));
    // The first step ends at 0.26 or 2.48. The disc of radius 0.1 already reaches over the edge
    // there, yet the position counts as good because the floor is checked under the centre.
    e->step();
    const CVertex good = e->m_Pos;
    EXPECT_NEAR(good.x, c.x + 0.06, 1e-12);
    EXPECT_EQ(e->m_LastGoodPos, good);
    // The second step would end at 0.32, in the hole, or at 2.54, beyond the scene size of 2.5.
    // The entity is put back and loses its speed.
    e->step();
    EXPECT_EQ(e->m_Pos, good);
    EXPECT_EQ(e->m_Speed, CVertex());
}

INSTANTIATE_TEST_SUITE_P(Cases, EntityFloorTest,
                         ::testing::Values(FloorCase{"hole", 0.2, true}, FloorCase{"outside", 2.42, false}),
                         [](const ::testing::TestParamInfo<FloorCase>& info) { return info.param.name; });

TEST_F(EntityTest, StepMarksTheStateForSendingAtMostEvery100ms)
{
    auto e = makeEntity(0, 0, CVertex());
    e->step();
    EXPECT_FALSE(e->m_bSendNow) << "an unregistered entity is not replicated";
    e->m_iMasterId = 7;
    e->step();
    EXPECT_TRUE(e->m_bSendNow);
    e->m_bSendNow = false;
    // The manual clock moves only here, so exactly 100 ms have passed since the marked step. That
    // is not enough: the interval must be exceeded, which the extra millisecond below does.
    ticks::advance(100);
    e->step();
    EXPECT_FALSE(e->m_bSendNow);
    ticks::advance(1);
    e->step();
    EXPECT_TRUE(e->m_bSendNow);
    e->m_iMasterId = -1;  // never registered with the ghost layer
}

TEST_F(EntityTest, SoundSourceFollowsTheEntity)
{
    auto e = makeEntity(0.5, -0.25, CVertex(0.01, 0.02, 0));
    e->step();
    ALfloat p[3], v[3];
    alGetSourcefv(CSound::get()->sourceName(e->m_iSoundSource), AL_POSITION, p);
    alGetSourcefv(CSound::get()->sourceName(e->m_iSoundSource), AL_VELOCITY, v);
    // The source gets the position after the move, 0.5 + 2 * 0.01, not the one the step began
    // with. The tolerance allows for OpenAL's single-precision values.
    EXPECT_NEAR(p[0], 0.52, 1e-6);
    EXPECT_NEAR(p[1], -0.21, 1e-6);
    EXPECT_NEAR(v[0], 0.01, 1e-6);
    EXPECT_NEAR(v[1], 0.02, 1e-6);
}

TEST_F(EntityTest, RollingFollowsTheMotionAndStandsStillWithoutIt)
{
    // Only motion in the floor plane rolls the sphere. The exact comparisons show that a purely
    // vertical speed leaves the orientation untouched.
    auto still = makeEntity(0, 0, CVertex(0, 0, 0.05));
    still->update();
    EXPECT_EQ(still->m_Orientation.w, 1.0);
    EXPECT_EQ(still->m_Orientation.x, 0.0);
    EXPECT_EQ(still->m_Orientation.y, 0.0);
    EXPECT_EQ(still->m_Orientation.z, 0.0);

    // Rolling along +x by d turns the drawn top of the sphere forward by
    // 2*pi*0.08*d / r about the axis (0, 0, 1) x direction.
    auto rolling = makeEntity(0, 0, CVertex(0.05, 0, 0));
    rolling->update();
    // Two sub-steps of 0.05 make d = 0.1 and the radius is 0.1, so the angle is about 0.503
    // radians.
    const double angle = 2 * PI * 0.08 * 0.1 / 0.1;
    double m[16];
    rolling->orientationMatrix(m);
    // Column 2 of the column-major matrix: where the top (0, 0, 1) goes.
    EXPECT_NEAR(m[8], std::sin(angle), 1e-9);
    EXPECT_NEAR(m[9], 0, 1e-9);
    EXPECT_NEAR(m[10], std::cos(angle), 1e-9);
}

TEST_F(EntityTest, StateRecordIsFortyFourLittleEndianBytes)
{
    auto e = makeEntity(1.5, -2.25, CVertex(0.125, -0.0625, 0.5));
    // Neither this height nor the vertical speed of 0.5 has a place in the record, which carries
    // only x and y of both vectors.
    e->m_Pos.z = 9;
    // The constructor takes w first, while the record stores x, y, z and then w.
    e->m_Orientation = CQuaternion(0.5, 0.5, -0.5, 0.5);
    e->m_dMass = 1.0;
    e->m_dRadius = 0.15;
    e->m_bHidden = true;
    ASSERT_EQ(e->stateSize(), 44);
    const unsigned char expected[44] = {
        0x00, 0x00, 0xC0, 0x3F,  0x00, 0x00, 0x10, 0xC0,  // position 1.5, -2.25
        0x00, 0x00, 0x00, 0x3E,  0x00, 0x00, 0x80, 0xBD,  // velocity 0.125, -0.0625
        0x00, 0x00, 0x00, 0x3F,  0x00, 0x00, 0x00, 0xBF,  // orientation x 0.5, y -0.5
        0x00, 0x00, 0x00, 0x3F,  0x00, 0x00, 0x00, 0x3F,  // orientation z 0.5, w 0.5
        0x00, 0x00, 0x80, 0x3F,  0x9A, 0x99, 0x19, 0x3E,  // mass 1, radius 0.15f
        0x23, 0x00, 0x00, 0x00};                           // '#': hidden
    const unsigned char* record = static_cast<const unsigned char*>(e->packState());
    EXPECT_EQ(std::vector<unsigned char>(record, record + 44), std::vector<unsigned char>(expected, expected + 44));

    e->m_bHidden = false;
    // The state has to be packed again, since the record shows the entity as it was when
    // packState() ran.
    record = static_cast<const unsigned char*>(e->packState());
    EXPECT_EQ(record[40], 0);
}

TEST_F(EntityTest, UnpackedRecordRestsOnTheFloorWithFloatPrecision)
{
    auto source = makeEntity(0.1, 0.2, CVertex(0.3, -0.4, 0.7));
    source->m_Orientation = quatFromAxisAngle(CVertex(1, 2, 3), 0.7);
    // The source's height stays 0.1, so a target at 0.2 must have taken its z from the radius.
    source->m_dRadius = 0.2;
    source->m_bHidden = true;
    std::vector<unsigned char> record(44);
    std::memcpy(record.data(), source->packState(), 44);

    CEntity target(&game());
    target.unpackState(record.data(), 44);
    EXPECT_NEAR(target.m_Pos.x, 0.1, 1e-7);
    EXPECT_NE(target.m_Pos.x, 0.1) << "float32 precision";
    EXPECT_NEAR(target.m_Pos.y, 0.2, 1e-7);
    EXPECT_NEAR(target.m_Pos.z, 0.2, 1e-7) << "z = radius";
    EXPECT_NEAR(target.m_Speed.x, 0.3, 1e-7);
    EXPECT_EQ(target.m_Speed.z, 0.0);
    EXPECT_NEAR(target.m_Orientation.w, source->m_Orientation.w, 1e-7);
    EXPECT_NEAR(target.m_Orientation.z, source->m_Orientation.z, 1e-7);
    EXPECT_TRUE(target.m_bHidden);

    // A record cut short changes nothing.
    const CVertex before = target.m_Pos;
    // This alters the lowest byte of x, so the short record differs from the one already applied.
    record[0] = 0x7F;
    target.unpackState(record.data(), 43);
    EXPECT_EQ(target.m_Pos, before);
}

TEST_F(EntityTest, ReplicaWaitsBelowTheFloorUntilItsFirstUpdate)
{
    auto master = makeEntity(0.5, 0.5, CVertex(0.05, 0, 0));
    master->m_dRadius = 0.2;
    std::vector<unsigned char> record(44);
    std::memcpy(record.data(), master->packState(), 44);
    // The constructor already reads the radius from the record but leaves the position alone, so
    // the replica stays out of sight until onUpdate() places it.
    CEntity replica(&game(), 2, 17, record.data(), 44);
    EXPECT_EQ(replica.m_Pos, CVertex(0, 0, -1000));
    EXPECT_NEAR(replica.m_dRadius, 0.2, 1e-7);
    EXPECT_EQ(replica.m_iGhostId, 17);
    replica.onUpdate(record.data(), 44);
    EXPECT_NEAR(replica.m_Pos.x, 0.5, 1e-7);
    EXPECT_NEAR(replica.m_Pos.z, 0.2, 1e-7);
}

}  // namespace
