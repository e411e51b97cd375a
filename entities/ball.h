#ifndef VORBIX_ENTITIES_BALL_H
#define VORBIX_ENTITIES_BALL_H

#include <list>

#include "entities/entity.h"

class CHero;

// The level's prey: wanders, shies away from the hero, the monsters and the
// level's repulsors, bounces off other balls and heroes, dies when a monster
// touches it or when it leaves the arena square.
class CBall : public CEntity {
public:
    enum { GHOST_TYPE = 3 };

    CBall(CHero* hero, CGame* game, std::list<CBall*>* balls);
    // A remote player's ball, fed by its master's state records.
    CBall(CHero* hero, CGame* game, std::list<CBall*>* balls, int ghostType, int ghostId, const void* data,
          int size);

    void init();
    void update() override;
    void draw() override;
    // A new wander direction, each component in [-1, 1] from rand().
    virtual void pickDirection();

    CHero* m_pHero;
    double m_dHeroFear;
    double m_dMonsterFear;
    std::list<CBall*>* m_pBallList;
    CVertex m_Direction;
    int m_iLastTurn;
    int m_iKillSound;
    int m_iBumpSound;

private:
    void construct();
    // Turns the direction away from `target` when it is closer than `range`
    // and returns the thrust term -(direction . unit offset) * weight(L).
    double fear(const CVertex& target, double range, double weight, bool byRange);
    void kill();
};

// The shader every ball draws with, made by the first ball and kept.
IShader* ballShader();

#endif
