#include "entities/ghost_monster.h"

#include <vector>

#include "entities/ghost_shaders.h"
#include "entities/monster.h"
#include "entities/replica_view.h"
#include "entities/sphere_mesh.h"
#include "gfx/bump_shader_onepass.h"
#include "gfx/gl.h"
#include "gfx/shader.h"
#include "platform/game_folders.h"

namespace {

// drawMonsterShape's alpha test of the cover.
const float COVER_ALPHA_REFERENCE = 0.2f;

IShader* makeCoverShader()
{
    IShader* shader =
        ghostShader(dataFile("texs/monster_cover.tga").c_str(), dataFile("texs/monster_cover_alpha.tga").c_str());
    if (auto* onePass = dynamic_cast<CBumpShaderOnePass*>(shader))
        onePass->setAlphaCutoff(COVER_ALPHA_REFERENCE);
    return shader;
}

IShader* ghostMonsterCover()
{
    static IShader* const shader = makeCoverShader();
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

// From this radius on the screen a cover's faces are drawn apart (drawAll).
const double SPLIT_COVER_PIXELS = 24;

// inView: bounded by the covers. Each sphere with the mesh for its size.
void drawBodies(const std::vector<CReplicaInView>& inView, IShader& shader, bool cover)
{
    shader.begin();
    {
        CSphereBatch batch;
        for (const CReplicaInView& replica : inView) {
            CGhostMonster& ghost = *static_cast<CGhostMonster*>(replica.entity);
            const CSphereMesh& mesh =
                sphereMeshForSize(cover ? replica.pixels : replica.pixels / COVER_SCALE, ghostMonsterSphereMesh());
            shader.setTint(ghost.m_Colour);
            glPushMatrix();
            glTranslated(ghost.m_Pos.x, ghost.m_Pos.y, ghost.m_Pos.z);
            if (!cover) {
                double m[16];
                ghost.orientationMatrix(m);
                glMultMatrixd(m);
            }
            for (int pass = 0; pass < shader.passCount(); ++pass) {
                shader.setPass(pass);
                batch.draw(mesh, cover ? COVER_SCALE * ghost.m_dRadius : ghost.m_dRadius);
            }
            glPopMatrix();
        }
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
    // The shaders are shared: each replica's own colour is its tint.
    m_pShader->setTint(m_Colour);
    ghostMonsterCover()->setTint(m_Colour);
    // The meshes drawAll would take.
    const double pixels = replicaPixels(*this, COVER_SCALE);
    drawMonsterShape(*this, m, m_pShader, ghostMonsterCover(),
                     sphereMeshForSize(pixels / COVER_SCALE, ghostMonsterSphereMesh()),
                     sphereMeshForSize(pixels, ghostMonsterSphereMesh()));
}

void CGhostMonster::setDiffuse(const CVertex& colour) { setMonsterDiffuse(m_pShader, ghostMonsterCover(), colour); }

void CGhostMonster::drawAll(const std::map<int, CGhostMonster*>& ghosts)
{
    std::vector<CEntity*> present;
    for (const auto& entry : ghosts)
        present.push_back(entry.second);
    const std::vector<CReplicaInView> inView = replicasInView(present, COVER_SCALE);
    if (inView.empty())
        return;
    // The picture of drawMonsterShape's body, then both faces of the cover.
    // A large cover goes in the order that lets the depth test spare the
    // most shading: its near faces, the body behind their bars, its far
    // faces (seen only beside the body). A small one spares little shading
    // that way and would cost a second pass over its vertices: both faces
    // at once after the bodies, as drawMonsterShape draws it.
    std::vector<CReplicaInView> large, small;
    for (const CReplicaInView& replica : inView)
        (replica.pixels >= SPLIT_COVER_PIXELS ? large : small).push_back(replica);
    // The scene's enable bits, cull face and alpha function come back.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT | GL_POLYGON_BIT);
    glColor3d(1, 1, 1);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glAlphaFunc(GL_GREATER, COVER_ALPHA_REFERENCE);
    if (!large.empty()) {
        glEnable(GL_ALPHA_TEST);
        drawBodies(large, *ghostMonsterCover(), true);
        glDisable(GL_ALPHA_TEST);
    }
    drawBodies(inView, *ghostMonsterBody(), false);
    glEnable(GL_ALPHA_TEST);
    if (!large.empty()) {
        glCullFace(GL_FRONT);
        drawBodies(large, *ghostMonsterCover(), true);
    }
    if (!small.empty()) {
        glDisable(GL_CULL_FACE);
        drawBodies(small, *ghostMonsterCover(), true);
    }
    glPopAttrib();
}
