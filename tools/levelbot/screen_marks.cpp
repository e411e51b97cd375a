/*
 * Projects the entities through the camera matrices read back from OpenGL and writes their screen
 * positions as text. It needs a current GL context.
 */
#include "tools/levelbot/screen_marks.h"

#include <cmath>
#include <cstdio>

#include "app/game.h"
#include "entities/ball.h"
#include "entities/hero.h"
#include "entities/monster.h"
#include "gfx/gl.h"

namespace {

struct CProjection {
    double m_Model[16], m_Project[16];
    int m_Viewport[4];
};

// Writes nothing for a point outside the near and far depth range. A point off to the side of the
// view still gets a line, with coordinates beyond the viewport.
void mark(FILE* f, const CProjection& p, const char* kind, const CVertex& at, double radius)
{
    double x, y, z, ex, ey, ez;
    if (!gluProject(at.x, at.y, at.z, p.m_Model, p.m_Project, p.m_Viewport, &x, &y, &z) || z <= 0 || z >= 1)
        return;
    // The radius on screen: the projected distance to a point beside the
    // centre, across the view.
    if (!gluProject(at.x + radius * p.m_Model[0], at.y + radius * p.m_Model[4], at.z + radius * p.m_Model[8],
                    p.m_Model, p.m_Project, p.m_Viewport, &ex, &ey, &ez))
        return;
    // Elements 0, 4 and 8 of the column-major model matrix are the camera's right axis in world
    // space, hence the sideways offset.
    const double r = std::hypot(ex - x, ey - y);
    std::fprintf(f, "%s %.1f %.1f %.1f\n", kind, x, p.m_Viewport[3] - y, r);
}

}  // namespace

bool writeScreenMarks(CGame& game, const std::string& file)
{
    FILE* f = std::fopen(file.c_str(), "w");
    if (!f)
        return false;
    // The scene's own camera, as the frame was drawn with it.
    game.setProjection();
    game.applyCameraView();
    CProjection p;
    // Read only after both camera calls, as mark() projects with these copies.
    glGetDoublev(GL_MODELVIEW_MATRIX, p.m_Model);
    glGetDoublev(GL_PROJECTION_MATRIX, p.m_Project);
    glGetIntegerv(GL_VIEWPORT, p.m_Viewport);
    if (game.m_pHero && !game.m_pHero->m_bDead)
        mark(f, p, "hero", game.m_pHero->m_Pos, game.m_pHero->m_dRadius);
    for (const CBall* ball : game.m_Balls)
        if (!ball->m_bHidden)
            mark(f, p, "ball", ball->m_Pos, ball->m_dRadius);
    for (const CMonster* monster : game.m_Monsters)
        mark(f, p, "monster", monster->m_Pos, monster->m_dRadius);
    // Closing flushes buffered text, so a late write error can still show up here as false.
    return std::fclose(f) == 0;
}
