#ifndef VORBIX_ENTITIES_GHOST_HERO_H
#define VORBIX_ENTITIES_GHOST_HERO_H

#include "entities/entity.h"

// Another player's hero, moved by its master's records and, between them, by
// the base physics.
class CGhostHero : public CEntity {
public:
    CGhostHero(CGame* game, int ghostType, int ghostId, const void* data, int size);

    void update() override;
    void draw() override;
    void setDiffuse(const CVertex& colour) override;

    CVertex m_Colour;
    bool m_bAway;
};

#endif
