/*
 * Draws and tints the replicas of other players' heroes, which all share one shader built on first
 * use. Their motion comes from the base class unchanged. draw() handles a single replica, while
 * drawAll() does the same work for a map of them inside one begin() and end().
 */
#include "entities/ghost_hero.h"

#include "entities/ghost_shaders.h"
#include "entities/sphere_mesh.h"
#include "gfx/gl.h"
#include "gfx/shader.h"
#include "math/exception.h"
#include "platform/game_folders.h"

namespace {

IShader* ghostHeroShader()
{
    static IShader* const shader =
        ghostShader(dataFile("texs/hero.tga").c_str(), dataFile("texs/hero_alpha.tga").c_str());
    return shader;
}

}  // namespace

CGhostHero::CGhostHero(CGame* game, int ghostType, int ghostId, const void* data, int size)
    : CEntity(game, ghostType, ghostId, data, size), m_Colour(1, 1, 1), m_bAway(false)
{
    // Replaces the radius from the announcement; the next accepted state record sets it again.
    m_dRadius = 0.15;
    m_iMasterType = -1;
    m_pShader = ghostHeroShader();
}

void CGhostHero::update() { CEntity::update(); }

void CGhostHero::draw()
{
    if (m_bAway || m_bHidden)
        return;
    const CSphereMesh& mesh = ghostHeroSphereMesh();
    m_pShader->begin();
    glPushMatrix();
    glTranslated(m_Pos.x, m_Pos.y, m_Pos.z);
    double m[16];
    orientationMatrix(m);
    glMultMatrixd(m);
    for (int pass = 0; pass < m_pShader->passCount(); ++pass) {
        m_pShader->setPass(pass);
        mesh.draw(m_dRadius);
    }
    m_pShader->end();
    // Read before the pop but thrown after it, so the exception leaves the matrix stack balanced.
    const GLenum error = glGetError();
    glPopMatrix();
    if (error != GL_NO_ERROR)
        throw CException("CGhostHero::OpenGL Error ! (%s)", reinterpret_cast<const char*>(gluErrorString(error)));
}

void CGhostHero::setDiffuse(const CVertex& colour)
{
    const CVertex c(colour.x * m_Colour.x, colour.y * m_Colour.y, colour.z * m_Colour.z);
    // Sets the shared shader, so the last replica to be given its colour decides the tint for all
    // of them.
    m_pShader->setDiffuse(c);
    if (IBumpShader* bump = dynamic_cast<IBumpShader*>(m_pShader))
        bump->setSpecular(c);
}

void CGhostHero::drawAll(const std::map<int, CGhostHero*>& ghosts)
{
    IShader* shader = ghostHeroShader();
    const CSphereMesh& mesh = ghostHeroSphereMesh();
    bool begun = false;
    for (const auto& entry : ghosts) {
        CGhostHero& ghost = *entry.second;
        if (ghost.m_bAway || ghost.m_bHidden)
            continue;
        // Begun at the first visible replica, so a map that is empty or wholly hidden never begins
        // the shader.
        if (!begun) {
            shader->begin();
            begun = true;
        }
        glPushMatrix();
        glTranslated(ghost.m_Pos.x, ghost.m_Pos.y, ghost.m_Pos.z);
        double m[16];
        ghost.orientationMatrix(m);
        glMultMatrixd(m);
        for (int pass = 0; pass < shader->passCount(); ++pass) {
            shader->setPass(pass);
            mesh.draw(ghost.m_dRadius);
        }
        glPopMatrix();
    }
    if (!begun)
        return;
    shader->end();
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR)
        throw CException("CGhostHero::OpenGL Error ! (%s)", reinterpret_cast<const char*>(gluErrorString(error)));
}
