#ifndef VORBIX_ENTITIES_GHOST_HERO_H
#define VORBIX_ENTITIES_GHOST_HERO_H

#include <map>

#include "entities/entity.h"

// Another player's hero, moved by its master's records and, between them, by
// the base physics.
class CGhostHero : public CEntity {
public:
    CGhostHero(CGame* game, int ghostType, int ghostId, const void* data, int size);

    void update() override;
    void draw() override;
    void setDiffuse(const CVertex& colour) override;

    // Draws every replica of the map as each one's draw() would, with the
    // shared shader begun once for all of them.
    static void drawAll(const std::map<int, CGhostHero*>& ghosts);

    CVertex m_Colour;
    bool m_bAway;
};

#endif
