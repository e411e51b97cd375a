// The hero against monsters: death, adrenaline, protection, alarm, pushes.

#include "app/level_info.h"
#include "app/recorder.h"
#include "entities/ball.h"
#include "entities/hero.h"
#include "entities/monster.h"
#include "tests/entities/entity_fixture.h"

namespace {

class HeroTest : public EntityWorld {
protected:
    HeroTest()
    {
        game().m_pHero = new CHero(&game(), &game().m_Balls);
        hero().m_Pos = CVertex(0, 0, 0.15);
    }

    CHero& hero() { return *game().m_pHero; }

    // Appends to the game's monster list, so a monster's index is the order of the calls. Only
    // hero().update() runs in these tests, so a monster stays exactly where a test puts it.
    CMonster& addMonster(double x, double y)
    {
        CMonster* monster = new CMonster(&game());
        monster->m_Pos = CVertex(x, y, 0.2);
        monster->m_pHero = game().m_pHero;
        game().m_Monsters.push_back(monster);
        return *monster;
    }
};

TEST_F(HeroTest, ConstructionSetsTheHeroUp)
{
    EXPECT_EQ(hero().m_dRadius, 0.15);
    EXPECT_EQ(hero().m_iMasterType, 1);
    EXPECT_EQ(hero().m_iKiller, -1);
    EXPECT_EQ(hero().m_iSavedTime, -1);
    EXPECT_FALSE(hero().m_bSecretBlocksSolid);
    EXPECT_EQ(hero().m_iCollideSound, CSound::get()->loadSound("metal_collide.wav"));
    // The alarm source plays from construction on with gain 0. Danger later changes only its gain,
    // so silence has to be checked by gain and not by isPlaying.
    EXPECT_TRUE(isPlaying(hero().m_iAlarmSource)) << "the alarm loops for the hero's whole life";
    EXPECT_EQ(gainOf(hero().m_iAlarmSource), 0.0f);
}

struct AdrenalineCase {
    int points;
    bool saved;
};

class HeroContactTest : public HeroTest, public ::testing::WithParamInterface<AdrenalineCase> {};

TEST_P(HeroContactTest, FiftyPointsSaveTheHeroFortyNineDoNot)
{
    const AdrenalineCase c = GetParam();
    // A far monster takes index 0, so the m_iFlashMonster check below proves that the touching
    // monster at index 1 was picked and not just a default of 0.
    addMonster(5, 5);
    addMonster(0.3, 0);  // touching: 0.3 < 0.15 + 0.2
    hero().m_iAdrenaline = c.points;
    hero().update();
    EXPECT_EQ(hero().m_bDead, !c.saved);
    EXPECT_EQ(hero().m_iAdrenalineState, CHero::ADRENALINE_IDLE);
    // A save costs 50 points: 50 leaves 0 and 100 leaves 50. It also records the current tick,
    // from which the protection is measured.
    if (c.saved) {
        EXPECT_EQ(hero().m_iAdrenaline, c.points - 50);
        EXPECT_EQ(hero().m_iSavedTime, TEST_START_TICKS);
        EXPECT_EQ(game().m_CurrentInfo.m_iAdrenalineUsed, 1);
        EXPECT_FALSE(game().m_bDeathFlash);
        // Pushed away from the monster, in the next frame's physics.
        EXPECT_NEAR(hero().m_Force.x, -0.02, 1e-12);
        EXPECT_NEAR(hero().m_Force.y, 0.0, 1e-12);
    } else {
        // A death by a monster names no killer, so m_iKiller keeps its constructed -1 and the
        // death counts as a suicide.
        EXPECT_EQ(hero().m_iKiller, -1);
        EXPECT_TRUE(game().m_bDeathFlash);
        EXPECT_EQ(game().m_iFlashMonster, 1);
        EXPECT_EQ(game().m_NetScore.suicides, 1);
        EXPECT_TRUE(isPlaying(hero().m_iVoiceSource)) << "kill_hero.wav";
        // A dead hero no longer moves.
        hero().m_Speed = CVertex(0.05, 0, 0);
        const CVertex at = hero().m_Pos;
        hero().update();
        EXPECT_EQ(hero().m_Pos, at);
        EXPECT_EQ(game().m_NetScore.suicides, 1) << "killed once";
    }
}

INSTANTIATE_TEST_SUITE_P(Points, HeroContactTest,
                         ::testing::Values(AdrenalineCase{50, true}, AdrenalineCase{49, false},
                                           AdrenalineCase{100, true}));

// The limit is inclusive: 2000 ms after the save the contact is still ignored, and at 2001 ms it
// kills. The save spent all 50 points, so no second save can hide the end of the protection.
TEST_F(HeroTest, AfterASaveMonstersAreIgnoredFor2000ms)
{
    CMonster& monster = addMonster(0.3, 0);
    hero().m_iAdrenaline = 50;
    hero().update();
    ASSERT_FALSE(hero().m_bDead);
    // The save left a push in m_Force, which the next update would turn into movement away from
    // the monster.
    hero().m_Force = CVertex();

    ticks::advance(2000);
    hero().update();
    EXPECT_FALSE(hero().m_bDead);
    EXPECT_FALSE(hero().m_bInDanger) << "no alarm either";
    // -1 means that no monster was considered at all, so protection skips the distance search as
    // well as the contact.
    EXPECT_EQ(hero().m_dNearestMonster, -1.0);

    ticks::advance(1);
    // Both bodies are put back to a distance of 0.3, below the touching limit of 0.35, so only the
    // elapsed time differs from the previous check.
    monster.m_Pos = CVertex(0.3, 0, 0.2);
    hero().m_Pos = CVertex(0, 0, 0.15);
    hero().update();
    EXPECT_TRUE(hero().m_bDead);
}

TEST_F(HeroTest, HeroBlinksWhileProtected)
{
    // Blinking is seen as the hero's draw leaving the frame black on odd tenths.
    hero().m_iSavedTime = TEST_START_TICKS;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-0.3, 0.3, -0.3, 0.3, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    hero().m_Pos = CVertex(0, 0, 0);
    hero().setAmbient(CVertex(1, 1, 1));
    // Clears the frame before drawing, so a lit centre pixel can only come from this draw call and
    // not from an earlier one.
    auto centreLit = [&] {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        hero().draw();
        const std::vector<unsigned char> p = m_pWindow->readPixel(64, 64);
        return p[0] + p[1] + p[2] > 0;
    };
    ticks::setManual(TEST_START_TICKS + 100);  // 1001: odd
    EXPECT_FALSE(centreLit());
    ticks::setManual(TEST_START_TICKS + 200);
    EXPECT_TRUE(centreLit());
    // 2100 ms gives tenth 1021, which is odd like 1001, yet the hero is drawn: the blinking
    // depends on the protection and not on the clock alone.
    ticks::setManual(TEST_START_TICKS + 2100);  // protection over
    EXPECT_TRUE(centreLit());
}

struct ArmCase {
    const char* name;
    bool wall;
    bool arms;
};

class HeroArmTest : public HeroTest, public ::testing::WithParamInterface<ArmCase> {};

// Adrenaline takes two steps: a monster within 0.55 in clear view arms it, and the monster's
// leaving that range starts the rush and pays 50 points. The wall at x = 0.25 stands between the
// bodies without touching the hero, whose radius is 0.15.
TEST_P(HeroArmTest, CloseMonsterArmsOnlyWithAClearLine)
{
    const ArmCase c = GetParam();
    if (c.wall)
        addWall(0.25, -1, 0.25, 1);
    // Not touching (0.35), within 0.35 + 0.2.
    CMonster& monster = addMonster(0.45, 0);
    hero().update();
    EXPECT_EQ(hero().m_iAdrenalineState, c.arms ? CHero::ADRENALINE_ARMED : CHero::ADRENALINE_IDLE);
    // Danger and the nearest distance ignore walls, so both cases expect the same values. The
    // distance is stored squared: 0.45 becomes 0.2025.
    EXPECT_TRUE(hero().m_bInDanger);
    EXPECT_NEAR(hero().m_dNearestMonster, 0.45 * 0.45, 1e-12);

    // 0.6 lies beyond 0.55, so an armed hero goes into the rush. An idle one stays idle and gains
    // nothing.
    monster.m_Pos = CVertex(0.6, 0, 0.2);
    hero().m_Pos = CVertex(0, 0, 0.15);
    hero().update();
    EXPECT_EQ(hero().m_iAdrenalineState, c.arms ? CHero::ADRENALINE_RUSH : CHero::ADRENALINE_IDLE);
    EXPECT_EQ(hero().m_iAdrenaline, c.arms ? 50 : 0);
    EXPECT_EQ(game().m_CurrentInfo.m_iAdrenalineGained, c.arms ? 1 : 0);
}

// The case names become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Line, HeroArmTest,
                         ::testing::Values(ArmCase{"clear", false, true}, ArmCase{"behindWall", true, false}),
                         [](const ::testing::TestParamInfo<ArmCase>& info) { return info.param.name; });

TEST_F(HeroTest, RushEndsAfterASecondAndAdrenalineNeverExceeds100)
{
    CMonster& monster = addMonster(0.45, 0);
    hero().m_iAdrenaline = 80;
    hero().update();
    ASSERT_EQ(hero().m_iAdrenalineState, CHero::ADRENALINE_ARMED);
    monster.m_Pos = CVertex(0.6, 0, 0.2);
    hero().update();
    // 80 + 50 would be 130; the gain is capped at 100.
    EXPECT_EQ(hero().m_iAdrenaline, 100);
    EXPECT_EQ(hero().m_iAdrenalineState, CHero::ADRENALINE_RUSH);
    EXPECT_TRUE(isPlaying(hero().m_iVoiceSource)) << "Pulsar.wav";

    // The rush still holds at exactly 1000 ms and ends at 1001 ms. The monster waits at 0.6
    // meanwhile, out of arming range, so the state can fall back to idle.
    ticks::advance(1000);
    hero().update();
    EXPECT_EQ(hero().m_iAdrenalineState, CHero::ADRENALINE_RUSH);
    ticks::advance(1);
    hero().update();
    EXPECT_EQ(hero().m_iAdrenalineState, CHero::ADRENALINE_IDLE);

    // A second rush at 100 stays at 100.
    monster.m_Pos = CVertex(0.45, 0, 0.2);
    hero().update();
    monster.m_Pos = CVertex(0.6, 0, 0.2);
    hero().update();
    EXPECT_EQ(hero().m_iAdrenaline, 100);
    // This counts rushes and not points, so the second one counts although it added nothing.
    EXPECT_EQ(game().m_CurrentInfo.m_iAdrenalineGained, 2);
}

TEST_F(HeroTest, NoArmingWithin4000msOfASave)
{
    CMonster& monster = addMonster(0.45, 0);
    // Sets the time of a save directly. At 4000 ms the 2000 ms protection is long over, so only
    // the longer ban on arming can keep the state idle; it lifts at 4001 ms.
    hero().m_iSavedTime = TEST_START_TICKS - 4000;
    hero().update();
    EXPECT_EQ(hero().m_iAdrenalineState, CHero::ADRENALINE_IDLE);
    ticks::advance(1);
    monster.m_Pos = CVertex(0.45, 0, 0.2);
    hero().update();
    EXPECT_EQ(hero().m_iAdrenalineState, CHero::ADRENALINE_ARMED);
}

TEST_F(HeroTest, AlarmGrowsAsTheMonsterApproaches)
{
    CMonster& monster = addMonster(1.1, 0);  // beyond 0.35 + 0.7
    hero().update();
    EXPECT_FALSE(hero().m_bInDanger);
    EXPECT_EQ(gainOf(hero().m_iAlarmSource), 0.0f);
    monster.m_Pos = CVertex(0.7, 0, 0.2);
    hero().update();
    EXPECT_TRUE(hero().m_bInDanger);
    // Danger rises linearly from 0 at the alarm's reach of 1.05 towards the hero: at 0.7 it is 1 -
    // 0.7 / 1.05, about 0.333. The gain equals it, compared more loosely because it is a float.
    EXPECT_NEAR(hero().m_dDanger, 1 - 0.7 / 1.05, 1e-12);
    EXPECT_NEAR(gainOf(hero().m_iAlarmSource), 1 - 0.7 / 1.05, 1e-6);
    hero().m_bFinished = true;
    hero().update();
    EXPECT_EQ(gainOf(hero().m_iAlarmSource), 0.0f);
}

TEST_F(HeroTest, FinishedHeroCannotBeKilled)
{
    // At 0.1 the bodies overlap deeply, so nothing but m_bFinished can prevent the death and the
    // push.
    addMonster(0.1, 0);
    hero().m_bFinished = true;
    hero().update();
    EXPECT_FALSE(hero().m_bDead);
    EXPECT_EQ(hero().m_Force, CVertex()) << "no contact once finished";
}

TEST_F(HeroTest, BallsPushTheHeroAndUndoItsLastMove)
{
    CBall* ball = new CBall(game().m_pHero, &game(), &game().m_Balls);
    // The centres are 0.25 apart, less than the two radii of 0.15 together, and stay in contact
    // while the hero slides sideways.
    ball->m_Pos = CVertex(0, 0.25, 0.15);
    game().m_Balls.push_back(ball);
    hero().m_Speed = CVertex(0.01, 0, 0);
    hero().update();
    // The physics moved it by 0.01 twice; the touch undid the second move.
    EXPECT_NEAR(hero().m_Pos.x, 0.01, 1e-12);
    EXPECT_EQ(hero().m_Move, CVertex());
    // The hero is slightly beside the ball by now, so the push is not exactly along y; hence the
    // wider tolerance.
    EXPECT_NEAR(hero().m_Force.y, -0.01, 1e-4);

    ball->m_bHidden = true;
    hero().m_Force = CVertex();
    hero().update();
    EXPECT_EQ(hero().m_Force, CVertex()) << "hidden balls do not touch";
}

TEST_F(HeroTest, ResetClearsTheAttemptButNotTheHero)
{
    hero().m_iAdrenaline = 70;
    hero().m_iSavedTime = 5;
    hero().m_Speed = CVertex(0.1, 0, 0);
    hero().m_iAdrenalineState = CHero::ADRENALINE_RUSH;
    // Kept before reset() replaces the source. The two must differ, or the last check would be
    // asking about the new loop.
    const int oldAlarm = hero().m_iAlarmSource;
    hero().reset();
    EXPECT_EQ(hero().m_iAdrenaline, 0);
    EXPECT_EQ(hero().m_iSavedTime, -1);
    EXPECT_EQ(hero().m_Speed, CVertex());
    EXPECT_EQ(hero().m_iAdrenalineState, CHero::ADRENALINE_IDLE);
    EXPECT_TRUE(isPlaying(hero().m_iAlarmSource));
    ASSERT_NE(oldAlarm, hero().m_iAlarmSource);
    EXPECT_FALSE(isPlaying(oldAlarm)) << "the old alarm loop is stopped";
}

}  // namespace
