#include "entities/ghost_monster.h"

#include "entities/ghost_shaders.h"
#include "entities/monster.h"
#include "platform/game_folders.h"

namespace {

IShader* ghostMonsterCover()
{
    static IShader* const shader = ghostShader(dataFile("texs/monster_cover.tga").c_str(), dataFile("texs/monster_cover_alpha.tga").c_str());
    return shader;
}

IShader* ghostMonsterBody()
{
    static IShader* const shader = ghostShader(dataFile("texs/monster.tga").c_str(), dataFile("texs/monster_alpha.tga").c_str());
    return shader;
}

}  // namespace

CGhostMonster::CGhostMonster(CGame* game, int ghostType, int ghostId, const void* data, int size)
    : CEntity(game, ghostType, ghostId, data, size), m_Colour(1, 1, 1)
{
    // Until the first record brings the master's radius.
    m_dRadius = 0.15;
    m_iMasterType = -1;
    m_pShader = ghostMonsterBody();
    ghostMonsterCover();
}

void CGhostMonster::update() { CEntity::update(); }

void CGhostMonster::draw()
{
    double m[16];
    orientationMatrix(m);
    drawMonsterShape(*this, m, m_pShader, ghostMonsterCover(), true);
}

void CGhostMonster::setDiffuse(const CVertex& colour)
{
    setMonsterDiffuse(m_pShader, ghostMonsterCover(),
                      CVertex(colour.x * m_Colour.x, colour.y * m_Colour.y, colour.z * m_Colour.z));
}
