#ifndef VORBIX_TOOLS_LEVELBOT_ARENA_VIEW_H
#define VORBIX_TOOLS_LEVELBOT_ARENA_VIEW_H

// What a player sees of the arena in one frame: where the hero, the live
// balls and the monsters are and how the hero moves, and which way the view
// looks. Nothing hidden (no ball's chosen direction, no timer's phase).

#include <vector>

#include "math/vertex.h"

class CGame;

struct CArenaView {
    CVertex m_Hero;
    CVertex m_HeroSpeed;
    double m_dCameraYaw = 0;
    std::vector<CVertex> m_Monsters;
    std::vector<CVertex> m_MonsterSpeeds;
    std::vector<CVertex> m_Balls;
};

CArenaView lookAt(const CGame& game);

#endif
