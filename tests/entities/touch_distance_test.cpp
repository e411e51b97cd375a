// Every "strictly closer than" rule of the entities and the triggers, just
// inside and just outside its distance: a rule that is off by a radius, uses
// <= or compares against the wrong sum shows on one side of the line.

#include <cctype>
#include <ostream>
#include <string>

#include "entities/ball.h"
#include "entities/hero.h"
#include "entities/monster.h"
#include "tests/entities/entity_fixture.h"

namespace {

const double HERO_R = 0.15, MONSTER_R = 0.2, BALL_R = 0.15;
const double MARGIN = 1e-6;

struct TouchCase {
    const char* rule;
    double distance;  // the rule's limit between the two centres (or hero and line)
    // Places the other body `d` away from the hero (or the ball) and runs the
    // rule's update; true when the rule fired.
    bool (*fires)(CGame& game, double d);
};

CMonster& addMonster(CGame& game, double x)
{
    CMonster* monster = new CMonster(&game);
    monster->m_Pos = CVertex(x, 0, MONSTER_R);
    monster->m_pHero = game.m_pHero;
    game.m_Monsters.push_back(monster);
    return *monster;
}

CBall& addBall(CGame& game, double x)
{
    CBall* ball = new CBall(game.m_pHero, &game, &game.m_Balls);
    ball->m_Pos = CVertex(x, 0, BALL_R);
    ball->m_Direction = CVertex();  // no thrust: the ball stays where it is put
    ball->m_dHeroFear = 0;
    ball->m_dMonsterFear = 0;
    ball->m_iLastTurn = ticks::now();
    game.m_Balls.push_back(ball);
    return *ball;
}

bool monsterKillsHero(CGame& game, double d)
{
    addMonster(game, d);
    game.m_pHero->update();
    return game.m_pHero->m_bDead;
}

bool monsterAlarmsHero(CGame& game, double d)
{
    addMonster(game, d);
    game.m_pHero->update();
    return game.m_pHero->m_bInDanger;
}

bool monsterArmsAdrenaline(CGame& game, double d)
{
    addMonster(game, d);
    game.m_pHero->update();
    return game.m_pHero->m_iAdrenalineState == CHero::ADRENALINE_ARMED;
}

bool ballPushesHero(CGame& game, double d)
{
    addBall(game, d);
    game.m_pHero->update();
    return game.m_pHero->m_Force.length() > 0;  // the push-off waits for the next update
}

bool monsterKillsBall(CGame& game, double d)
{
    // The ball at the origin (the hero far away), the monster d from it.
    game.m_pHero->m_Pos = CVertex(2, 2, HERO_R);
    CBall& ball = addBall(game, 0);
    addMonster(game, d);
    ball.update();
    return ball.m_bHidden;
}

bool heroTouchesTriggerLine(CGame& game, double d)
{
    // A switch line parallel to the hero's path of this frame, d beside it.
    game.m_iState = GAME_STATE_PLAYING;
    CTrigger& t = game.m_Level.m_Triggers[0];
    t.index = 0;
    t.game = &game;
    t.hero = game.m_pHero;
    t.type = 1;
    t.a = CVertex(-1, d, 0);
    t.b = CVertex(1, d, 0);
    game.resetTrigger(t);
    game.m_pHero->m_Move = CVertex(0.05, 0, 0);
    game.updateTrigger(t);
    return t.touching && game.triggerOutput(t);
}

const TouchCase CASES[] = {
    {"a monster kills the hero", HERO_R + MONSTER_R, monsterKillsHero},
    {"a monster alarms the hero", HERO_R + MONSTER_R + 0.7, monsterAlarmsHero},
    {"a monster arms the adrenaline", HERO_R + MONSTER_R + 0.2, monsterArmsAdrenaline},
    {"a ball pushes the hero", 2 * HERO_R, ballPushesHero},
    {"a monster kills a ball", BALL_R + MONSTER_R, monsterKillsBall},
    {"the hero touches a trigger line", HERO_R + 0.02, heroTouchesTriggerLine},
};

void PrintTo(const TouchCase& c, std::ostream* out) { *out << c.rule; }

class TouchDistanceTest : public EntityWorld, public ::testing::WithParamInterface<TouchCase> {
protected:
    TouchDistanceTest()
    {
        game().m_pHero = new CHero(&game(), &game().m_Balls);
        game().m_pHero->m_Pos = CVertex(0, 0, HERO_R);
    }
};

TEST_P(TouchDistanceTest, FiresJustInsideItsDistance)
{
    EXPECT_TRUE(GetParam().fires(game(), GetParam().distance - MARGIN)) << GetParam().rule;
}

TEST_P(TouchDistanceTest, StaysQuietJustOutsideItsDistance)
{
    EXPECT_FALSE(GetParam().fires(game(), GetParam().distance + MARGIN)) << GetParam().rule;
}

std::string caseName(const ::testing::TestParamInfo<TouchCase>& info)
{
    std::string name;
    for (const char* c = info.param.rule; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c)))
            name += *c;
    return name;
}

INSTANTIATE_TEST_SUITE_P(Rules, TouchDistanceTest, ::testing::ValuesIn(CASES), caseName);

}  // namespace
