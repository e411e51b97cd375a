// Drawing the arena: the lit scene in one additive pass per group of lights
// (every light in one pass on the one-pass path, one light per pass on the
// others), the stencilled floor with its reflection, the bevels and the
// corner towers.

#include <cmath>
#include <cstdlib>
#include <vector>

#include "app/game.h"
#include "entities/ball.h"
#include "entities/ghost_hero.h"
#include "entities/ghost_monster.h"
#include "entities/hero.h"
#include "entities/monster.h"
#include "gfx/bump_shader_ati.h"
#include "gfx/bump_shader_nv.h"
#include "gfx/bump_shader_onepass.h"
#include "gfx/gl.h"
#include "gfx/shader.h"
#include "gfx/shader_choice.h"
#include "gfx/surface_frame.h"
#include "level/mirror.h"
#include "level/tube_mesh.h"
#include "platform/ticks.h"

namespace {

enum {
    MATERIAL_FLOOR = 0,
    MATERIAL_WALL = 1,
    MATERIAL_TOWER = 2,
    MATERIAL_FENCE = 5,
};

const double WALL_RADIUS = 0.02;
const double WALL_HEIGHT = 0.3;
const double POST_HEIGHT = 0.32;
const double TOWER_RADIUS = 0.2;
const double TOWER_ALPHA = 0.2;
const double FLOOR_CELL = 0.5;
const double BEVEL_DEPTH = 0.1;
const int BOLT_COUNT = 8;
const double PI = 3.14159265359;

// Walls, posts and gates share one mesh; the towers are rounder.
CTubeMesh& wallMesh()
{
    static CTubeMesh mesh(5, 1);
    return mesh;
}

CTubeMesh& towerMesh()
{
    static CTubeMesh mesh(10, 1);
    return mesh;
}

IShader* material(CGame& game, int slot)
{
    return slot < int(game.m_Materials.size()) ? game.m_Materials[slot] : nullptr;
}

void setTextureScale(double s)
{
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glScaled(s, 1, 1);
    glMatrixMode(GL_MODELVIEW);
}

void resetTextureMatrix()
{
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
}

double planarLength(const CVertex& a, const CVertex& b) { return std::hypot(b.x - a.x, b.y - a.y); }

void drawWalls(CGame& game)
{
    const CLevel& level = game.m_Level;
    const CVertex& light = game.m_CurrentLightPos;
    glColor3d(1, 1, 1);
    if (IShader* shader = material(game, MATERIAL_WALL)) {
        shader->begin();
        for (int pass = 0; pass < shader->passCount(); ++pass) {
            shader->setPass(pass);
            for (const std::vector<CBlock>* walls : {&level.m_BlocksPos, &level.m_Borders}) {
                for (const CBlock& w : *walls) {
                    setTextureScale(10 * planarLength(w.a, w.b));
                    drawTube(wallMesh(), light, CVertex(w.a.x, w.a.y, WALL_HEIGHT), CVertex(w.b.x, w.b.y, WALL_HEIGHT),
                             WALL_RADIUS);
                }
            }
            resetTextureMatrix();
            for (const CVertex& p : level.m_PillarPos)
                drawTube(wallMesh(), light, CVertex(p.x, p.y, 0), CVertex(p.x, p.y, POST_HEIGHT), WALL_RADIUS);
        }
        shader->end();
    }
    if (IShader* shader = material(game, MATERIAL_FENCE)) {
        shader->begin();
        for (int pass = 0; pass < shader->passCount(); ++pass) {
            shader->setPass(pass);
            for (const CFence& f : level.m_Fences) {
                // A gate swings about its hinge a, around the horizontal axis
                // across it: at 90 degrees it stands upright.
                glPushMatrix();
                glTranslated(f.a.x, f.a.y, WALL_HEIGHT);
                glRotated(f.angle, f.normal.x, f.normal.y, f.normal.z);
                glTranslated(-f.a.x, -f.a.y, -WALL_HEIGHT);
                setTextureScale(10 * f.length);
                drawTube(wallMesh(), light, CVertex(f.a.x, f.a.y, WALL_HEIGHT), CVertex(f.b.x, f.b.y, WALL_HEIGHT),
                         WALL_RADIUS);
                glPopMatrix();
            }
            resetTextureMatrix();
        }
        shader->end();
    }
}

// The alpha source is compiled into the ATI fragment shader, so it is only
// changed when it differs.
void makeTranslucent(IShader* shader, double alpha)
{
    if (auto* one = dynamic_cast<CBumpShaderOnePass*>(shader)) {
        if (one->usesTextureAlpha() || one->getConstantAlpha() != alpha)
            one->setConstantAlpha(alpha);
    } else if (auto* ati = dynamic_cast<CBumpShaderAmbientATI*>(shader)) {
        if (ati->usesTextureAlpha() || ati->getConstantAlpha() != alpha)
            ati->setConstantAlpha(alpha);
    } else if (auto* nv = dynamic_cast<CBumpShaderAmbientNV*>(shader)) {
        if (nv->usesTextureAlpha() || nv->getConstantAlpha() != alpha)
            nv->setConstantAlpha(alpha);
    }
}

bool additive(IShader* shader) { return shader && shader->supportsAdditiveLighting(); }

void drawEntities(CGame& game, bool first)
{
    // The replicas of a kind share one shader: all of them in one begin and end.
    if (!game.m_GhostHeroes.empty() && (first || additive(game.m_GhostHeroes.begin()->second->m_pShader)))
        CGhostHero::drawAll(game.m_GhostHeroes);
    if (!game.m_GhostMonsters.empty() && (first || additive(game.m_GhostMonsters.begin()->second->m_pShader)))
        CGhostMonster::drawAll(game.m_GhostMonsters);
    for (CMonster* monster : game.m_Monsters)
        if (first || additive(monster->m_pShader))
            monster->draw();
    if (game.m_pHero && (first || additive(game.m_pHero->m_pShader)))
        game.m_pHero->draw();
    for (CBall* ball : game.m_Balls)
        ball->draw();
}

// Eight bolts circling the flash's monster, each stopped by the first wall in
// its way.
void drawFlashBolts(CGame& game)
{
    const int k = game.m_iFlashMonster;
    if (k < 0 || k >= int(game.m_Monsters.size()))
        return;
    const CVertex centre = game.m_Monsters[k]->m_Pos;
    const double now = ticks::now();
    for (int i = 0; i < BOLT_COUNT; ++i) {
        const double a = now / 300 + i * PI / 4;
        const CVertex target = centre + CVertex(2 * std::cos(a), 2 * std::sin(a), 0);
        CVertex crossing;
        CVertex end;
        if (game.firstWallCrossing(CSegment(CVertex(centre.x, centre.y, 0), CVertex(target.x, target.y, 0)),
                                   crossing)) {
            end = CVertex(crossing.x, crossing.y, centre.z);
        } else {
            const double f1 = (std::rand() % 255) / 255.0 + 0.01;
            const double f2 = (std::rand() % 255) / 255.0 + 0.01;
            end = centre + CVertex(f2 * std::cos(a), f1 * std::sin(a), 0);
        }
        game.m_Flash.from = centre;
        game.m_Flash.to = end;
        game.m_Flash.redMode = game.m_bDeathFlash;
        game.m_Flash.drawLightning(game);
    }
}

// The four towers at the corners, with the current light. seeThrough: towers
// between the eye and the camera target fade into translucent ghosts.
void drawCornerTowers(CGame& game, bool seeThrough, bool firstLight)
{
    IShader* shader = material(game, MATERIAL_TOWER);
    if (!shader)
        return;
    const double s = game.m_Level.m_dSceneSize;
    const double c = s - TOWER_RADIUS;
    const CVertex bases[4] = {CVertex(c, c, 0.01), CVertex(c, -c, 0.01), CVertex(-c, c, 0.01), CVertex(-c, -c, 0.01)};
    const double yaw = game.m_dCameraYaw;
    for (const CVertex& base : bases) {
        if (seeThrough) {
            CVertex v = base - game.m_CameraTarget;
            // A target standing on the tower's axis sees it as "ahead".
            const double side =
                v.length2() >= VERTEX_EPSILON2 ? (v.normalize(), (-std::sin(yaw) * v.x + std::cos(yaw) * v.y + 1) / 2)
                                               : 1.0;
            if (side <= 0.5) {
                glDisable(GL_CULL_FACE);
                glDisable(GL_DEPTH_TEST);
                glEnable(GL_BLEND);
            } else {
                glEnable(GL_CULL_FACE);
                glEnable(GL_DEPTH_TEST);
                if (firstLight)
                    glDisable(GL_BLEND);
                else
                    glEnable(GL_BLEND);
            }
            glColor4d(1, 1, 1, TOWER_ALPHA);
        }
        shader->begin();
        for (int pass = 0; pass < shader->passCount(); ++pass) {
            shader->setPass(pass);
            drawTube(towerMesh(), game.m_CurrentLightPos, base, CVertex(base.x, base.y, s + 0.01), TOWER_RADIUS);
        }
        shader->end();
    }
}

void drawSquare(double s)
{
    glBegin(GL_QUADS);
    glVertex3d(-s, -s, 0);
    glVertex3d(s, -s, 0);
    glVertex3d(s, s, 0);
    glVertex3d(-s, s, 0);
    glEnd();
}

void drawPolygon(const CPolygon& polygon)
{
    glBegin(GL_POLYGON);
    for (const CVertex& p : polygon)
        glVertex3d(p.x, p.y, 0);
    glEnd();
}

void drawFloorGrid(IShader& shader, double s)
{
    shader.begin();
    for (int pass = 0; pass < shader.passCount(); ++pass) {
        shader.setPass(pass);
        setSurfaceFrame(CVertex(1, 0, 0), CVertex(0, 1, 0), CVertex(0, 0, 1));
        glBegin(GL_QUADS);
        for (double x = -s; x < s; x += FLOOR_CELL) {
            for (double y = -s; y < s; y += FLOOR_CELL) {
                const double xs[4] = {x, x + FLOOR_CELL, x + FLOOR_CELL, x};
                const double ys[4] = {y, y, y + FLOOR_CELL, y + FLOOR_CELL};
                for (int v = 0; v < 4; ++v) {
                    glTexCoord2d(xs[v] / 2, ys[v] / 2);
                    glVertex3d(xs[v], ys[v], 0);
                }
            }
        }
        glEnd();
    }
    shader.end();
}

void drawBevels(IShader& shader, const std::vector<CBlock>& bevels)
{
    shader.begin();
    for (int pass = 0; pass < shader.passCount(); ++pass) {
        shader.setPass(pass);
        for (const CBlock& bevel : bevels) {
            const CVertex& a = bevel.a;
            const CVertex& b = bevel.b;
            const double length = planarLength(a, b);
            CVertex normal(b.y - a.y, -(b.x - a.x), 0);
            if (normal.length2() < VERTEX_EPSILON2)
                continue;
            normal.normalize();
            const CVertex along(b.x - a.x, b.y - a.y, 0);
            setSurfaceFrame(along / length, CVertex(0, 0, -1), normal);
            glBegin(GL_QUADS);
            glTexCoord2d(0, 0);
            glVertex3d(a.x, a.y, 0);
            glTexCoord2d(0, 0.5);
            glVertex3d(a.x, a.y, -BEVEL_DEPTH);
            glTexCoord2d(5 * length, 0.5);
            glVertex3d(b.x, b.y, -BEVEL_DEPTH);
            glTexCoord2d(5 * length, 0);
            glVertex3d(b.x, b.y, 0);
            glEnd();
        }
    }
    shader.end();
}

void applyLight(CGame& game, const CSceneLight& light, const CVertex& ambient)
{
    game.setLightDiffuse(light.colour1);
    game.setLightAmbient(ambient);
    game.setLightPosition(light.position);
}

// The lights that are on, in order, cut into the groups that one pass sums
// (oneEach: a group per light on every path).
std::vector<std::vector<const CSceneLight*>> lightGroups(const std::vector<CSceneLight>& lights, bool oneEach = false)
{
    const size_t perPass =
        !oneEach && bumpShaderPath() == SHADER_PATH_ONEPASS ? CBumpShaderOnePass::MAX_LIGHTS : 1;
    std::vector<std::vector<const CSceneLight*>> groups;
    for (const CSceneLight& light : lights) {
        if (!light.on)
            continue;
        if (groups.empty() || groups.back().size() == perPass)
            groups.emplace_back();
        groups.back().push_back(&light);
    }
    return groups;
}

// Gives every light of the group its slot of the one-pass shaders, then the
// group's first light once more to everything else (the multi-pass shaders,
// the plain shader's fixed-function light, the tubes' current light), which
// is what those see in the group's first pass. withAmbient: each light's
// second colour is its ambient, else the ambient is black.
void applyLightGroup(CGame& game, const std::vector<const CSceneLight*>& group, bool withAmbient)
{
    const CVertex black(0, 0, 0);
    CBumpShaderOnePass::setLightCount(int(group.size()));
    for (size_t i = 0; i < group.size(); ++i) {
        CBumpShaderOnePass::selectLight(int(i));
        applyLight(game, *group[i], withAmbient ? group[i]->colour2 : black);
    }
    if (group.size() > 1) {
        CBumpShaderOnePass::selectLight(CBumpShaderOnePass::MAX_LIGHTS);
        applyLight(game, *group[0], withAmbient ? group[0]->colour2 : black);
    }
}

// Back to one light in slot 0 when the arena is drawn, so that every later
// broadcast (title, editor) lights as a single light does.
struct CLightGroupScope {
    ~CLightGroupScope()
    {
        CBumpShaderOnePass::setLightCount(1);
        CBumpShaderOnePass::selectLight(0);
    }
};

}  // namespace

void CGame::drawScene(bool reflected)
{
    glPushAttrib(GL_ENABLE_BIT);
    glMatrixMode(GL_MODELVIEW);
    const CLightGroupScope scope;
    bool first = true;
    for (const auto& group : lightGroups(m_Lights)) {
        if (first) {
            glDepthFunc(GL_LESS);
            glDisable(GL_BLEND);
        } else {
            glDepthFunc(GL_LEQUAL);
            glEnable(GL_BLEND);
            glBlendFunc(GL_ONE, GL_ONE);
        }
        applyLightGroup(*this, group, true);
        if (reflected && m_Level.m_bAutoBorders)
            drawCornerTowers(*this, false, first);
        if (first) {
            // The walls take the first light only.
            CBumpShaderOnePass::setLightCount(1);
            drawWalls(*this);
            CBumpShaderOnePass::setLightCount(int(group.size()));
        }
        drawEntities(*this, first);
        if (m_bBallFlash || m_bDeathFlash)
            drawFlashBolts(*this);
        first = false;
    }
    glPopAttrib();
    glDepthFunc(GL_LESS);
}

void CGame::drawLevelFloor()
{
    const double s = m_Level.m_dSceneSize;
    glPushAttrib(GL_ENABLE_BIT);
    glMatrixMode(GL_MODELVIEW);

    CMirror mirror(CVertex(0, 0, 0), CVertex(0, 0, 1));
    mirror.setTexture(m_iFloorTexture);
    mirror.begin();
    drawSquare(s);

    // Seen from above with back faces culled, a clockwise hole writes 1 and a
    // counter-clockwise island writes 255 again; the last polygon wins.
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    for (const CPolygon& hole : m_Level.m_Holes) {
        glStencilFunc(GL_ALWAYS, 1, 255);
        glFrontFace(GL_CW);
        drawPolygon(hole);
        glStencilFunc(GL_ALWAYS, 255, 255);
        glFrontFace(GL_CCW);
        drawPolygon(hole);
    }

    mirror.reflect();
    drawScene(true);
    IShader* floor = material(*this, MATERIAL_FLOOR);
    const std::vector<std::vector<const CSceneLight*>> groups = lightGroups(m_Lights);
    // On the one-pass path the floor's first pass darkens the reflection
    // under it too: the shader's alpha is the floor texture's, the very alpha
    // the mirror darkens by, so lit + reflection x alpha (blending one and
    // source alpha) is the two passes in one. The holes, which have no floor,
    // keep the mirror's own darkening.
    const bool floorDarkens = dynamic_cast<CBumpShaderOnePass*>(floor) && !groups.empty();
    mirror.end(s, floorDarkens);
    mirror.finish();

    glDepthFunc(GL_LEQUAL);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glStencilFunc(GL_NOTEQUAL, 1, 255);
    glEnable(GL_STENCIL_TEST);
    glDepthMask(GL_TRUE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    const CLightGroupScope scope;
    for (size_t i = 0; i < groups.size(); ++i) {
        applyLightGroup(*this, groups[i], false);
        glBlendFunc(GL_ONE, floorDarkens && i == 0 ? GL_SRC_ALPHA : GL_ONE);
        if (additive(floor))
            drawFloorGrid(*floor, s);
    }
    CBumpShaderOnePass::setLightCount(1);
    CBumpShaderOnePass::selectLight(0);

    glDepthFunc(GL_LESS);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_BLEND);

    for (const CSceneLight& light : m_Lights) {
        if (!light.on)
            continue;
        setLightDiffuse(light.colour1);
        setLightPosition(light.position);
        break;
    }
    setLightAmbient(CVertex(0.5, 0.5, 0.5));
    glDisable(GL_CULL_FACE);
    if (IShader* wall = material(*this, MATERIAL_WALL))
        drawBevels(*wall, m_Level.m_Bevels);
    glEnable(GL_CULL_FACE);

    glPopAttrib();
}

void CGame::drawCornerTowersLit()
{
    glPushAttrib(GL_ENABLE_BIT);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    makeTranslucent(material(*this, MATERIAL_TOWER), TOWER_ALPHA);
    const CLightGroupScope scope;
    bool first = true;
    // A light per pass even on the one-pass path: the translucent towers add
    // alpha times each light's clamped colour, the opaque ones the first
    // light's colour and then alpha times the others', which no single
    // clamped colour can reproduce.
    for (const auto& group : lightGroups(m_Lights, true)) {
        applyLightGroup(*this, group, true);
        drawCornerTowers(*this, true, first);
        first = false;
    }
    glPopAttrib();
    glDepthFunc(GL_LESS);
}

void CGame::setLightPosition(const CVertex& position)
{
    m_CurrentLightPos = position;
    for (IShader* shader : m_Materials)
        if (shader)
            shader->setLightPosition(position);
    for (CMonster* monster : m_Monsters)
        monster->setLightPosition(position);
    if (m_pHero)
        m_pHero->setLightPosition(position);
    for (CBall* ball : m_Balls)
        ball->setLightPosition(position);
    for (auto& ghost : m_GhostHeroes)
        ghost.second->setLightPosition(position);
    for (auto& ghost : m_GhostMonsters)
        ghost.second->setLightPosition(position);
}

void CGame::setLightAmbient(const CVertex& colour)
{
    for (IShader* shader : m_Materials)
        if (shader)
            shader->setAmbient(colour);
    for (CMonster* monster : m_Monsters)
        monster->setAmbient(colour);
    if (m_pHero)
        m_pHero->setAmbient(colour);
    for (CBall* ball : m_Balls)
        ball->setAmbient(colour);
    for (auto& ghost : m_GhostHeroes)
        ghost.second->setAmbient(colour);
    for (auto& ghost : m_GhostMonsters)
        ghost.second->setAmbient(colour);
}

void CGame::setLightDiffuse(const CVertex& colour)
{
    for (IShader* shader : m_Materials)
        if (shader)
            shader->setDiffuse(colour);
    for (CMonster* monster : m_Monsters)
        monster->setDiffuse(colour);
    if (m_pHero)
        m_pHero->setDiffuse(colour);
    for (CBall* ball : m_Balls)
        ball->setDiffuse(colour);
    for (auto& ghost : m_GhostHeroes)
        ghost.second->setDiffuse(colour);
    for (auto& ghost : m_GhostMonsters)
        ghost.second->setDiffuse(colour);
}
