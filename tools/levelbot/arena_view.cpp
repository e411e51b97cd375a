/*
 * Copies positions, speeds and the camera angle out of the running game into a plain value, so
 * steering works from one frame's snapshot.
 */
#include "tools/levelbot/arena_view.h"

#include "app/game.h"
#include "entities/ball.h"
#include "entities/hero.h"
#include "entities/monster.h"

CArenaView lookAt(const CGame& game)
{
    CArenaView view;
    if (game.m_pHero) {
        view.m_Hero = game.m_pHero->m_Pos;
        view.m_HeroSpeed = game.m_pHero->m_Speed;
    }
    view.m_dCameraYaw = game.m_dCameraYaw;
    // Both lists grow together, so one index means the same monster in each.
    for (const CMonster* monster : game.m_Monsters) {
        view.m_Monsters.push_back(monster->m_Pos);
        view.m_MonsterSpeeds.push_back(monster->m_Speed);
    }
    for (const CBall* ball : game.m_Balls)
        if (!ball->m_bHidden)
            view.m_Balls.push_back(ball->m_Pos);
    return view;
}
