// The hero's timed states after a long uptime: SDL's tick count is negative
// after 2^31 ms and wraps to 0 after 2^32 ms.

#include <climits>

#include "entities/hero.h"
#include "entities/monster.h"
#include "tests/entities/entity_fixture.h"

namespace {

class HeroUptimeTest : public EntityWorld, public ::testing::WithParamInterface<int> {};

TEST_P(HeroUptimeTest, ASaveByAdrenalineProtectsForTwoSecondsWhateverTheTickCount)
{
    ticks::setManual(GetParam());
    setFrameStep(30);
    game().m_pHero = new CHero(&game(), &game().m_Balls);
    CHero& hero = *game().m_pHero;
    hero.m_Pos = CVertex(0, 0, 0.15);
    CMonster* monster = new CMonster(&game());
    monster->m_Pos = CVertex(0.3, 0, 0.2);  // touching
    monster->m_pHero = &hero;
    game().m_Monsters.push_back(monster);

    hero.m_iAdrenaline = 50;
    hero.update();
    ASSERT_FALSE(hero.m_bDead);
    ASSERT_EQ(hero.m_iSavedTime, GetParam());
    for (const int step : {600, 600, 600}) {  // 1800 ms later, across the wrap for some starts
        ticks::advance(step);
        monster->m_Pos = CVertex(0.3, 0, 0.2);
        hero.m_Pos = CVertex(0, 0, 0.15);
        hero.update();
        EXPECT_FALSE(hero.m_bDead) << "protected " << ticks::elapsed(GetParam(), ticks::now()) << " ms after";
    }
    ticks::advance(300);
    monster->m_Pos = CVertex(0.3, 0, 0.2);
    hero.m_Pos = CVertex(0, 0, 0.15);
    hero.update();
    EXPECT_TRUE(hero.m_bDead) << "the protection ends after 2000 ms";
}

// Before 2^31 ms, just before it (the protection crosses it), after it, and
// just before 2^32 ms (the protection crosses the return to 0).
INSTANTIATE_TEST_SUITE_P(Ticks, HeroUptimeTest, ::testing::Values(100000, INT_MAX - 1000, -100000, -1000));

}  // namespace
