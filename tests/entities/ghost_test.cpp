// Replicas of other players' heroes and monsters between their records.

#include <algorithm>
#include <cstring>
#include <vector>

#include "entities/ghost_hero.h"
#include "entities/ghost_monster.h"
#include "entities/hero.h"
#include "entities/player_colour.h"
#include "tests/entities/entity_fixture.h"

namespace {

class GhostTest : public EntityWorld {
protected:
    // Packs a plain entity and copies the 44 bytes while it still exists, so the caller owns its
    // record. The height in pos is lost, because the record has none.
    std::vector<unsigned char> recordOf(const CVertex& pos, const CVertex& speed)
    {
        CEntity master(&game());
        master.m_Pos = pos;
        master.m_Speed = speed;
        master.m_dRadius = 0.15;
        const unsigned char* bytes = static_cast<const unsigned char*>(master.packState());
        return std::vector<unsigned char>(bytes, bytes + 44);
    }
};

TEST_F(GhostTest, ReplicaKeepsMovingWithItsLastVelocityAndStopsAtWalls)
{
    addWall(1, -1, 1, 1);
    const std::vector<unsigned char> record = recordOf(CVertex(0.3, 0, 0), CVertex(0.05, 0, 0));
    CGhostHero ghost(&game(), 1, 12, record.data(), 44);
    EXPECT_EQ(ghost.m_iMasterType, -1);
    EXPECT_FALSE(ghost.m_bAway);
    EXPECT_EQ(ghost.m_Colour, CVertex(1, 1, 1));
    ghost.onUpdate(record.data(), 44);
    ghost.step();
    // One step is two sub-steps, 0.3 + 2 * 0.05, without another record arriving.
    EXPECT_NEAR(ghost.m_Pos.x, 0.4, 1e-7) << "0.05 per sub-step of 30 ms";
    double furthest = 0;
    for (int i = 0; i < 20; ++i) {
        ghost.step();
        // The position is sampled after whole steps, so a push back from the wall in the second
        // sub-step is already included. The lower bound of 0.82 leaves room for it.
        furthest = std::max(furthest, ghost.m_Pos.x);
    }
    // Radius 0.15: the wall is touched within 0.17 of it.
    EXPECT_LE(furthest, 0.83 + 1e-9) << "stopped at the wall";
    EXPECT_GT(furthest, 0.82);
    EXPECT_LE(ghost.m_Speed.x, 0.0) << "the normal speed is gone";
    // Far more than the 100 ms after which a registered entity would be marked for sending again.
    ticks::advance(500);
    ghost.step();
    EXPECT_FALSE(ghost.m_bSendNow) << "replicas never send";
}

TEST_F(GhostTest, GhostMonsterTakesTheMastersRadiusFromItsFirstUpdate)
{
    std::vector<unsigned char> record = recordOf(CVertex(0.5, 0.5, 0), CVertex());
    // The master's radius 0.2 in float32, little-endian.
    const unsigned char radius[4] = {0xCD, 0xCC, 0x4C, 0x3E};
    // The radius is the float at offset 36 of the record, after position, velocity, orientation
    // and mass.
    std::memcpy(record.data() + 36, radius, 4);
    CGhostMonster ghost(&game(), 2, 13, record.data(), 44);
    // The record says 0.2 here, so the constructor keeps the ghost's own 0.15, unlike a plain
    // CEntity replica.
    EXPECT_EQ(ghost.m_dRadius, 0.15);
    EXPECT_EQ(ghost.m_Pos, CVertex(0, 0, -1000));
    ghost.onUpdate(record.data(), 44);
    EXPECT_NEAR(ghost.m_dRadius, 0.2, 1e-7);
    EXPECT_NEAR(ghost.m_Pos.z, 0.2, 1e-7);
}

TEST(PlayerColourTest, SevenColoursByClientIdWithTheServerAsZero)
{
    // The server's id 254 needs its own rule, as 254 modulo 7 is 2 and not 0.
    EXPECT_EQ(playerColour(254), playerColour(0));
    // Ids repeat after seven colours: 8 modulo 7 is 1.
    EXPECT_EQ(playerColour(8), playerColour(1));
    EXPECT_EQ(playerColour(0), CVertex(1.0, 0.4, 0.4));
    EXPECT_EQ(playerColour(6), CVertex(0.4, 1.0, 1.0));
}

}  // namespace
