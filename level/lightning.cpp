/*
 * Draws a jagged, branching bolt in immediate-mode OpenGL until its time runs out. startLightning
 * stamps the start tick that drawLightning measures age from, and bolt then calls itself for the
 * branches. The shape is not stored: each draw takes new values from rand(), so the bolt changes
 * from one frame to the next.
 */
#include "level/lightning.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "app/game.h"
#include "gfx/gl.h"
#include "platform/ticks.h"

namespace {
const double PI = 3.14159265359;

// A value in [-1, 1].
double randomSigned() { return 2 * randomUnit() - 1; }
}  // namespace

double randomUnit() { return double(std::rand()) / RAND_MAX; }

void CLightning::startLightning()
{
    done = false;
    startTick = ticks::now();
}

void CLightning::drawLightning(const CGame& game)
{
    if (from.isClose(to))
        return;
    if (ticks::since(startTick) > duration) {
        done = true;
        return;
    }
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    const CVertex colour = game.flashColour(startTick, duration, redMode);
    glColor3d(colour.x, colour.y, colour.z);
    // Level 2 gives a trunk 4 wide with branches 2 wide; their own branches arrive at level 0 and
    // draw nothing.
    bolt(from, to, 2);
    glPopAttrib();
    // The line width is not part of GL_ENABLE_BIT, so the pop does not restore it.
    glLineWidth(1);
}

void CLightning::bolt(const CVertex& a, const CVertex& b, int level)
{
    if (level <= 0)
        return;
    const int n = segments < 1 ? 1 : segments;
    const CVertex d = b - a;
    const double len = d.length();
    // A branch may come out with no length at all; it has no direction to jag.
    if (len < VERTEX_EPSILON)
        return;
    const CVertex step = d / n;
    CVertex u, w;
    step.createAxis(u, w);

    std::vector<CVertex> branches;
    glLineWidth(GLfloat(2 * level));
    glBegin(GL_LINE_STRIP);
    glVertex3d(a.x, a.y, a.z);
    for (int i = 1; i < n; ++i) {
        // Jags are largest in the middle and vanish at both ends.
        const double s = std::sin(PI * i / n);
        const double r1 = randomSigned() * s * len * 0.05;
        const double r2 = randomSigned() * s * len * 0.05;
        const CVertex p = a + step * i + u * r1 + w * r2;
        glVertex3d(p.x, p.y, p.z);
        if (randomSigned() > 0.5)
            branches.push_back(p);
    }
    glVertex3d(b.x, b.y, b.z);
    glEnd();

    // Branches wait until after glEnd, since neither glLineWidth nor a second glBegin is allowed
    // inside an open strip. q3 counts steps along the bolt, from 0 to 0.4 * n, so a branch never
    // runs backwards.
    for (const CVertex& p : branches) {
        const double q1 = randomSigned() * len * 0.2;
        const double q2 = randomSigned() * len * 0.2;
        const double q3 = (randomSigned() + 1) * n * 0.2;
        bolt(p, p + u * q1 + w * q2 + step * q3, level - 1);
    }
}
