#ifndef VORBIX_ENTITIES_GHOST_MONSTER_H
#define VORBIX_ENTITIES_GHOST_MONSTER_H

#include <map>

#include "entities/entity.h"

// Another player's monster, moved by its master's records and, between them,
// by the base physics.
class CGhostMonster : public CEntity {
public:
    CGhostMonster(CGame* game, int ghostType, int ghostId, const void* data, int size);

    void update() override;
    void draw() override;
    void setDiffuse(const CVertex& colour) override;

    // Draws every replica of the map as each one's draw() would: all bodies
    // with the shared body shader begun once, then all covers with the cover
    // shader.
    static void drawAll(const std::map<int, CGhostMonster*>& ghosts);

    CVertex m_Colour;
};

#endif
