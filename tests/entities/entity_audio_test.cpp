// What a wall hit sounds like at the speakers, through OpenAL's wave writer.

#include "entities/hero.h"
#include "tests/entities/entity_fixture.h"

namespace {

// OpenAL reads its settings at its first use: the capture comes first.
struct CaptureFirst {
    CAudioCapture m_Capture;
};

class EntityAudioTest : public CaptureFirst, public EntityWorld {
protected:
    EntityAudioTest() : EntityWorld(false)
    {
        addWall(1, -1, 1, 1);
        game().m_pHero = new CHero(&game(), &game().m_Balls);
        m_Capture.wait(100);
    }

    // Drives the hero into the wall at x = 1 at the speed limit.
    void hitTheWall()
    {
        CHero& hero = *game().m_pHero;
        hero.m_Pos = CVertex(0.82, 0, 0.15);
        hero.m_Speed = CVertex(0.1, 0, 0);
        hero.step();
        ASSERT_TRUE(hero.m_bCollided);
    }
};

TEST_F(EntityAudioTest, HeroHittingAWallIsHeard)
{
    m_Capture.mark();
    m_Capture.wait(200);
    EXPECT_EQ(m_Capture.peakSinceMark(), 0.0) << "the alarm loop is silent out of danger";

    m_Capture.mark();
    hitTheWall();
    m_Capture.wait(500);
    EXPECT_GT(m_Capture.framesSinceMark(), 44100 / 4);
    EXPECT_GT(m_Capture.peakSinceMark(), 0.05);
}

TEST_F(EntityAudioTest, NothingIsHeardWhileMuted)
{
    CSound::get()->setMute(true);
    m_Capture.mark();
    hitTheWall();
    m_Capture.wait(500);
    EXPECT_GT(m_Capture.framesSinceMark(), 44100 / 4);
    EXPECT_EQ(m_Capture.peakSinceMark(), 0.0);

    CSound::get()->setMute(false);
    m_Capture.mark();
    hitTheWall();
    m_Capture.wait(500);
    EXPECT_GT(m_Capture.peakSinceMark(), 0.05);
}

}  // namespace
