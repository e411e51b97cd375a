/*
 * Moves and draws the hunting monster. In a tick, update() gathers the contacts with the hero, the
 * other local monsters and the replicas; a contact leads to a bounce, and without one the pull
 * towards the hero is added to the force, after which the base class does the motion. Drawing goes
 * through drawMonsterShape, which takes its shaders and meshes as parameters so that
 * CGhostMonster::draw() can use it too. A CMonster owns its two shaders and two textures from
 * constructor to destructor, whereas the replicas share theirs.
 */
#include "entities/monster.h"

#include "app/game.h"
#include "entities/contact.h"
#include "entities/ghost_monster.h"
#include "entities/hero.h"
#include "entities/sphere_mesh.h"
#include "gfx/gl.h"
#include "gfx/shader.h"
#include "gfx/shader_choice.h"
#include "gfx/simple_shader.h"
#include "gfx/texture.h"
#include "math/geometry.h"
#include "platform/game_folders.h"
#include "sound/sound.h"

namespace {

const double ATTRACTION_RANGE2 = 16;  // closer than 4
const double ATTRACTION = 0.0006;
// ghost_monster.cpp keeps its own copy of this factor for drawAll and the mesh choice; the two
// must agree, or a replica's cover changes size with the way it is drawn.
const double COVER_SCALE = 1.1;

// The texture with its alpha map, and the shader of the machine's path on it.
IShader* makeMonsterShader(const char* image, const char* alphaMap, unsigned int& texture)
{
    CTexture* picture = loadTexture(image);
    try {
        picture->loadAlphaMap(alphaMap);
    } catch (...) {
        // Nothing else owns the picture yet, so a failed alpha map has to free it here before the
        // error goes on.
        delete picture;
        throw;
    }
    texture = gltexUpload(*picture);
    delete picture;
    IShader* shader = createBumpShader(texture, 8.0);
    // Null means no bump shader was made: the simple shader then draws with the same texture.
    if (!shader)
        shader = new CSimpleShader(texture);
    shader->init();
    return shader;
}

void drawPasses(IShader* shader, const CSphereMesh& mesh, double scale)
{
    shader->begin();
    for (int pass = 0; pass < shader->passCount(); ++pass) {
        shader->setPass(pass);
        mesh.draw(scale);
    }
    shader->end();
}

void setDiffuseAndSpecular(IShader* shader, const CVertex& colour)
{
    if (!shader)
        return;
    shader->setDiffuse(colour);
    if (IBumpShader* bump = dynamic_cast<IBumpShader*>(shader))
        bump->setSpecular(colour);
}

}  // namespace

void drawMonsterShape(const CEntity& monster, const double orientation[16], IShader* body, IShader* cover,
                      const CSphereMesh& bodyMesh, const CSphereMesh& coverMesh)
{
    // The enable bits and the alpha function of the scene come back as they were.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT);
    glColor3d(1, 1, 1);
    glPushMatrix();
    glTranslated(monster.m_Pos.x, monster.m_Pos.y, monster.m_Pos.z);
    // The inner matrix level holds the rotation alone, so popping it leaves the cover at the
    // monster's position but unturned.
    glPushMatrix();
    glMultMatrixd(orientation);
    if (body)
        drawPasses(body, bodyMesh, monster.m_dRadius);
    glPopMatrix();
    glDisable(GL_CULL_FACE);
    glEnable(GL_ALPHA_TEST);
    // COVER_ALPHA_REFERENCE in ghost_monster.cpp repeats this value; change both together, or
    // replicas drawn by drawAll get different holes in their covers.
    glAlphaFunc(GL_GREATER, 0.2f);
    if (cover)
        drawPasses(cover, coverMesh, COVER_SCALE * monster.m_dRadius);
    glDisable(GL_ALPHA_TEST);
    glPopMatrix();
    glPopAttrib();
}

void setMonsterDiffuse(IShader* body, IShader* cover, const CVertex& colour)
{
    setDiffuseAndSpecular(body, colour);
    setDiffuseAndSpecular(cover, colour);
}

CMonster::CMonster(CGame* game)
    : CEntity(game), m_pHero(nullptr), m_pCoverShader(nullptr), m_Colour(1, 1, 1), m_iBodyTexture(0),
      m_iCoverTexture(0)
{
    m_dRadius = 0.2;
    m_dMass = 1.0;
    m_iMasterType = GHOST_TYPE;
    m_bSecretBlocksSolid = false;
    m_iCollideSound = CSound::get()->loadSound("big_collide.wav");
    m_pShader = makeMonsterShader(dataFile("texs/monster.tga").c_str(), dataFile("texs/monster_alpha.tga").c_str(),
                                  m_iBodyTexture);
    m_pCoverShader = makeMonsterShader(dataFile("texs/monster_cover.tga").c_str(),
                                       dataFile("texs/monster_cover_alpha.tga").c_str(), m_iCoverTexture);
}

CMonster::~CMonster()
{
    // Every level restart makes new monsters: their shaders and textures go
    // with them.
    delete m_pCoverShader;
    delete m_pShader;
    const unsigned int textures[2] = {m_iBodyTexture, m_iCoverTexture};
    glDeleteTextures(2, textures);
}

void CMonster::update()
{
    CVertex attraction;
    if (m_pHero) {
        const CVertex delta = m_pHero->m_Pos - m_Pos;
        // The pull grows with the distance: 0.0018 at 3 away, 0.0006 at 1, and none from exactly 4
        // outwards.
        if (delta.length2() < ATTRACTION_RANGE2)
            attraction = delta * ATTRACTION;
    }

    CVertex push;
    double strength = 0;
    bool touched = false;
    // Outside a network game, touching the hero does not push the monster away here.
    if (m_pGame->isNetworkGame() && m_pHero && !m_pHero->m_bDead) {
        // Kept off its own hero.
        CVertex n;
        if (spheresTouch(m_Pos, m_pHero->m_Pos, m_pHero->m_dRadius + m_dRadius, n)) {
            push += n;
            strength = 0.01;
            touched = true;
        }
    }
    for (const CMonster* other : m_pGame->m_Monsters) {
        if (other == this)
            continue;
        CVertex n;
        if (spheresTouch(m_Pos, other->m_Pos, other->m_dRadius + m_dRadius, n)) {
            push += n;
            strength += 0.01;
            touched = true;
        }
    }
    for (const auto& entry : m_pGame->m_GhostMonsters) {
        // Until its first record a replica has a placeholder radius of 0.15, so a contact with it
        // would mean nothing.
        if (!entry.second->hasFirstUpdate())
            continue;
        CVertex n;
        if (spheresTouch(m_Pos, entry.second->m_Pos, entry.second->m_dRadius + m_dRadius, n)) {
            push += n;
            strength += 0.02;
            touched = true;
        }
    }

    // Normals and strengths add up over the contacts: the hero and one replica give 0.01 + 0.02 =
    // 0.03. A touched monster gets no pull in this tick, so the attraction does not work against
    // the bounce.
    if (touched)
        bounceOff(push, strength);
    else
        m_Force += attraction;

    CEntity::update();
    // Whatever height the base step gave, the centre goes back to one radius above z = 0, so the
    // monster stays on that plane.
    m_Pos.z = m_dRadius;
}

void CMonster::draw()
{
    // Monsters are drawn even when hidden.
    double m[16];
    orientationMatrix(m);
    drawMonsterShape(*this, m, m_pShader, m_pCoverShader, monsterSphereMesh(), monsterSphereMesh());
}

void CMonster::setLightPosition(const CVertex& position)
{
    CEntity::setLightPosition(position);
    // The base class has no knowledge of the second shader, so light changes must be passed on to
    // it here.
    if (m_pCoverShader)
        m_pCoverShader->setLightPosition(position);
}

void CMonster::setAmbient(const CVertex& colour)
{
    CEntity::setAmbient(colour);
    if (m_pCoverShader)
        m_pCoverShader->setAmbient(colour);
}

void CMonster::setDiffuse(const CVertex& colour)
{
    // The light is filtered by the monster's own colour per component: 0.5 on a component of 0.4
    // gives 0.2.
    setMonsterDiffuse(m_pShader, m_pCoverShader,
                      CVertex(colour.x * m_Colour.x, colour.y * m_Colour.y, colour.z * m_Colour.z));
}
