/*
 * Draws the replicas of other players' heroes, singly or as a group, and leaves their motion to
 * the base entity. The replicas share one shader, so each one's own colour is set as a tint before
 * its sphere is drawn. Both drawing paths skip away or hidden replicas, choose the mesh by size in
 * pixels and finish by turning a pending OpenGL error into an exception.
 */
#include "entities/ghost_hero.h"

#include <vector>

#include "entities/ghost_shaders.h"
#include "entities/replica_view.h"
#include "entities/sphere_mesh.h"
#include "gfx/gl.h"
#include "gfx/shader.h"
#include "math/exception.h"
#include "platform/game_folders.h"

namespace {

IShader* ghostHeroShader()
{
    // Built on the first call and then reused; both path strings are temporaries, valid only until
    // ghostShader returns.
    static IShader* const shader =
        ghostShader(dataFile("texs/hero.tga").c_str(), dataFile("texs/hero_alpha.tga").c_str());
    return shader;
}

void checkGLError()
{
    // The error flag is sticky, so what is reported here may come from an earlier GL call
    // elsewhere.
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR)
        throw CException("CGhostHero::OpenGL Error ! (%s)", reinterpret_cast<const char*>(gluErrorString(error)));
}

}  // namespace

CGhostHero::CGhostHero(CGame* game, int ghostType, int ghostId, const void* data, int size)
    : CEntity(game, ghostType, ghostId, data, size), m_Colour(1, 1, 1), m_bAway(false)
{
    m_dRadius = 0.15;
    m_iMasterType = -1;
    m_pShader = ghostHeroShader();
}

void CGhostHero::update() { CEntity::update(); }

void CGhostHero::draw()
{
    if (m_bAway || m_bHidden)
        return;
    // As drawAll would draw it.
    const CSphereMesh& mesh = sphereMeshForSize(replicaPixels(*this, 1.0), ghostHeroSphereMesh());
    m_pShader->setTint(m_Colour);
    m_pShader->begin();
    glPushMatrix();
    // Translation comes before rotation, so the sphere turns about its own centre.
    glTranslated(m_Pos.x, m_Pos.y, m_Pos.z);
    double m[16];
    orientationMatrix(m);
    glMultMatrixd(m);
    for (int pass = 0; pass < m_pShader->passCount(); ++pass) {
        m_pShader->setPass(pass);
        mesh.draw(m_dRadius);
    }
    m_pShader->end();
    glPopMatrix();
    checkGLError();
}

void CGhostHero::setDiffuse(const CVertex& colour)
{
    // The shader is shared: each replica's own colour is its tint at drawing.
    m_pShader->setDiffuse(colour);
    if (IBumpShader* bump = dynamic_cast<IBumpShader*>(m_pShader))
        bump->setSpecular(colour);
}

void CGhostHero::drawAll(const std::map<int, CGhostHero*>& ghosts)
{
    std::vector<CEntity*> present;
    for (const auto& entry : ghosts)
        if (!entry.second->m_bAway && !entry.second->m_bHidden)
            present.push_back(entry.second);
    const std::vector<CReplicaInView> inView = replicasInView(present, 1.0);
    if (inView.empty())
        return;
    IShader* shader = ghostHeroShader();
    shader->begin();
    {
        // The inner block destroys the batch before shader->end(), while the shader is still
        // begun.
        CSphereBatch batch;
        for (const CReplicaInView& replica : inView) {
            // The downcast relies on replicasInView returning only entities from `present`, which
            // is filled with CGhostHero pointers alone.
            CGhostHero& ghost = *static_cast<CGhostHero*>(replica.entity);
            const CSphereMesh& mesh = sphereMeshForSize(replica.pixels, ghostHeroSphereMesh());
            shader->setTint(ghost.m_Colour);
            glPushMatrix();
            glTranslated(ghost.m_Pos.x, ghost.m_Pos.y, ghost.m_Pos.z);
            double m[16];
            ghost.orientationMatrix(m);
            glMultMatrixd(m);
            for (int pass = 0; pass < shader->passCount(); ++pass) {
                shader->setPass(pass);
                batch.draw(mesh, ghost.m_dRadius);
            }
            glPopMatrix();
        }
    }
    shader->end();
    checkGLError();
}
