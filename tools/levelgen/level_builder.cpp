#include "tools/levelgen/level_builder.h"

#include "math/exception.h"

namespace {

CVertex vertex(CPoint2 p) { return CVertex(p.x, p.y, 0); }

// Half the side of a monster's lair: room for the monster (radius 0.2) and
// the wall margin.
const double LAIR_HALF_SIZE = 0.4;
// The automatic borders cut each corner of the arena diagonally, this far
// from the corner along both sides.
const double BORDER_CORNER_CUT = 0.7;

}  // namespace

CLevelBuilder::CLevelBuilder(double sceneSize)
{
    m_Level.reset();
    m_Level.m_dSceneSize = sceneSize;
    m_Level.m_MonstersStart.clear();
    m_Level.m_bAutoBorders = true;
    m_Level.rebuildBorders();
    // The triangle behind each corner cut has no floor. A ball or monster
    // that slips through the cut's wall (a fast move's second half is not
    // cut short by walls) would be stuck there for good, touching three
    // walls at once and out of everyone's reach; over a hole it is put back
    // where it last stood on the floor instead.
    const double s = sceneSize, c = BORDER_CORNER_CUT;
    hole({{s - c, s}, {s, s}, {s, s - c}});
    hole({{s, c - s}, {s, -s}, {s - c, -s}});
    hole({{c - s, -s}, {-s, -s}, {-s, c - s}});
    hole({{-s, s - c}, {-s, s}, {c - s, s}});
}

void CLevelBuilder::post(CPoint2 p)
{
    const CVertex v = vertex(p);
    for (const CVertex& q : m_Level.m_PillarPos)
        if (q.isClose(v))
            return;
    m_Level.m_PillarPos.push_back(v);
}

void CLevelBuilder::wall(CPoint2 a, CPoint2 b)
{
    m_Level.m_BlocksPos.emplace_back(vertex(a), vertex(b));
    post(a);
    post(b);
}

void CLevelBuilder::walls(std::initializer_list<CPoint2> points)
{
    const CPoint2* prev = nullptr;
    for (const CPoint2& p : points) {
        if (prev)
            wall(*prev, p);
        prev = &p;
    }
}

void CLevelBuilder::secretWall(CPoint2 a, CPoint2 b) { m_Level.m_BlocksSecretPos.emplace_back(vertex(a), vertex(b)); }

void CLevelBuilder::fence(CPoint2 hinge, CPoint2 b, int trigger)
{
    m_Level.m_Fences.emplace_back(vertex(hinge), vertex(b), trigger);
    post(hinge);
    post(b);
}

void CLevelBuilder::timer(int index, int delay, int onTime, int offTime)
{
    CTrigger& t = m_Level.m_Triggers[index];
    t.type = 0;
    t.delay = delay;
    t.onTime = onTime;
    t.offTime = offTime;
}

void CLevelBuilder::lineTrigger(int index, int type, CPoint2 a, CPoint2 b, int onTime)
{
    CTrigger& t = m_Level.m_Triggers[index];
    t.type = type;
    t.a = vertex(a);
    t.b = vertex(b);
    t.onTime = onTime;
    post(a);
    post(b);
}

void CLevelBuilder::polygon(std::initializer_list<CPoint2> points, bool counterClockwise)
{
    CPolygon polygon;
    for (const CPoint2& p : points)
        polygon.push_back(vertex(p));
    if (CLevel::isCounterClockwise(polygon) != counterClockwise)
        throw CException("levelgen: %s %zu runs the wrong way round", counterClockwise ? "island" : "hole",
                         m_Level.m_Holes.size());
    m_Level.m_Holes.push_back(polygon);
}

void CLevelBuilder::hole(std::initializer_list<CPoint2> points) { polygon(points, false); }

void CLevelBuilder::island(std::initializer_list<CPoint2> points) { polygon(points, true); }

void CLevelBuilder::bevel(CPoint2 a, CPoint2 b) { m_Level.m_Bevels.emplace_back(vertex(a), vertex(b)); }

void CLevelBuilder::bevels(std::initializer_list<CPoint2> points)
{
    const CPoint2* prev = nullptr;
    for (const CPoint2& p : points) {
        if (prev)
            bevel(*prev, p);
        prev = &p;
    }
}

void CLevelBuilder::player(CPoint2 p) { m_Level.m_PlayerStart = vertex(p); }

void CLevelBuilder::monster(CPoint2 p)
{
    // Older readers take the single start.
    if (m_Level.m_MonstersStart.empty())
        m_Level.m_MonsterStart = vertex(p);
    m_Level.m_MonstersStart.push_back(vertex(p));
    const double h = LAIR_HALF_SIZE;
    const CPoint2 corners[4] = {{p.x - h, p.y - h}, {p.x + h, p.y - h}, {p.x + h, p.y + h}, {p.x - h, p.y + h}};
    for (int i = 0; i < 4; ++i) {
        secretWall(corners[i], corners[(i + 1) % 4]);
        post(corners[i]);
    }
}

void CLevelBuilder::ball(CPoint2 p) { m_Level.m_BallsStart.push_back(vertex(p)); }

void CLevelBuilder::repulsor(CPoint2 p, double radius) { m_Level.m_Repuls.emplace_back(p.x, p.y, radius); }
