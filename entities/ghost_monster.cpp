#include "entities/ghost_monster.h"

#include "entities/ghost_shaders.h"
#include "entities/monster.h"
#include "entities/sphere_mesh.h"
#include "gfx/gl.h"
#include "gfx/shader.h"
#include "gfx/shader_choice.h"
#include "platform/game_folders.h"

namespace {

IShader* ghostMonsterCover()
{
    static IShader* const shader =
        ghostShader(dataFile("texs/monster_cover.tga").c_str(), dataFile("texs/monster_cover_alpha.tga").c_str());
    return shader;
}

IShader* ghostMonsterBody()
{
    static IShader* const shader =
        ghostShader(dataFile("texs/monster.tga").c_str(), dataFile("texs/monster_alpha.tga").c_str());
    return shader;
}

// The replicas' share of drawMonsterShape: the cover is a little larger and
// does not turn with the body.
const double COVER_SCALE = 1.1;

void drawBodies(const std::map<int, CGhostMonster*>& ghosts, IShader& shader, const CSphereMesh& mesh, bool cover)
{
    shader.begin();
    for (const auto& entry : ghosts) {
        CGhostMonster& ghost = *entry.second;
        glPushMatrix();
        glTranslated(ghost.m_Pos.x, ghost.m_Pos.y, ghost.m_Pos.z);
        if (!cover) {
            double m[16];
            ghost.orientationMatrix(m);
            glMultMatrixd(m);
        }
        for (int pass = 0; pass < shader.passCount(); ++pass) {
            shader.setPass(pass);
            mesh.draw(cover ? COVER_SCALE * ghost.m_dRadius : ghost.m_dRadius);
        }
        glPopMatrix();
    }
    shader.end();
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

void CGhostMonster::drawAll(const std::map<int, CGhostMonster*>& ghosts)
{
    if (ghosts.empty())
        return;
    // The plain shader places its light through the model-view current at
    // begin(), which drawMonsterShape makes each monster's own.
    if (!isBumpShader(ghostMonsterBody())) {
        for (const auto& entry : ghosts)
            entry.second->draw();
        return;
    }
    const CSphereMesh& mesh = ghostMonsterSphereMesh();
    // As drawMonsterShape: the scene's enable bits and alpha function come back.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT);
    glColor3d(1, 1, 1);
    drawBodies(ghosts, *ghostMonsterBody(), mesh, false);
    glDisable(GL_CULL_FACE);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.2f);
    drawBodies(ghosts, *ghostMonsterCover(), mesh, true);
    glDisable(GL_ALPHA_TEST);
    glPopAttrib();
}
