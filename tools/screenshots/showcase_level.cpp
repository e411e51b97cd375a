#include "tools/screenshots/showcase_level.h"

#include "level/level.h"

namespace {

CVertex v(double x, double y) { return CVertex(x, y, 0); }

void addWall(CLevel& level, double ax, double ay, double bx, double by, bool posts)
{
    level.m_BlocksPos.emplace_back(v(ax, ay), v(bx, by));
    if (posts) {
        level.m_PillarPos.push_back(v(ax, ay));
        level.m_PillarPos.push_back(v(bx, by));
    }
}

// A hole (clockwise) with the edge face of the floor drawn along each side.
void addHole(CLevel& level, const CPolygon& clockwise)
{
    level.m_Holes.push_back(clockwise);
    for (size_t i = 0; i < clockwise.size(); ++i)
        level.m_Bevels.emplace_back(clockwise[i], clockwise[(i + 1) % clockwise.size()]);
}

}  // namespace

void buildShowcaseLevel(CLevel& level)
{
    level.reset();
    level.m_dSceneSize = 2.5;
    level.m_bAutoBorders = true;

    // A room in the north-west with two gates.
    addWall(level, -2.5, 0.8, -1.6, 0.8, true);
    addWall(level, -1.0, 0.8, -0.6, 0.8, true);
    addWall(level, -0.6, 0.8, -0.6, 1.6, true);
    level.m_PillarPos.push_back(v(-0.6, 2.1));
    CFence shut(v(-1.6, 0.8), v(-1.0, 0.8), 0);
    level.m_Fences.push_back(shut);
    CFence open(v(-0.6, 2.1), v(-0.6, 2.5), 1);
    open.angle = 50;
    level.m_Fences.push_back(open);

    // A zigzag in the east.
    addWall(level, 1.0, -1.5, 1.6, -0.9, true);
    addWall(level, 1.6, -0.9, 1.0, -0.3, true);
    addWall(level, 1.0, -0.3, 1.6, 0.3, true);

    // Posts in a row.
    for (int i = 0; i < 4; ++i)
        level.m_PillarPos.push_back(v(-1.8 + 0.4 * i, -1.9));

    // A square hole with an island in it, and a long diamond-shaped pit.
    addHole(level, {v(0.2, 0.4), v(0.2, 1.6), v(1.4, 1.6), v(1.4, 0.4)});
    const CPolygon island = {v(0.55, 0.75), v(1.05, 0.75), v(1.05, 1.25), v(0.55, 1.25)};
    level.m_Holes.push_back(island);
    for (size_t i = 0; i < island.size(); ++i)
        level.m_Bevels.emplace_back(island[i], island[(i + 1) % island.size()]);
    addHole(level, {v(-1.2, -1.2), v(-0.6, -0.6), v(0.0, -1.2), v(-0.6, -1.5)});

    level.m_PlayerStart = v(0, -0.2);
    level.m_MonstersStart = {v(-1.5, 1.6), v(2.0, 1.8)};
    level.m_BallsStart = {v(-2.0, -0.5), v(-1.2, 0.2), v(0.5, -0.8), v(2.0, -2.0), v(1.9, 0.9), v(-1.2, 1.3)};
    level.rebuildBorders();
}
