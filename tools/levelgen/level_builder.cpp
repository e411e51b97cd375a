#include "tools/levelgen/level_builder.h"

#include <cmath>

#include "math/exception.h"
#include "math/geometry.h"

namespace {

CVertex vertex(CPoint2 p) { return CVertex(p.x, p.y, 0); }

// Half the side of a monster's lair: room for the monster (radius 0.2) and
// the wall margin.
const double LAIR_HALF_SIZE = 0.4;
// The automatic borders cut each corner of the arena diagonally, this far
// from the corner along both sides.
const double BORDER_CORNER_CUT = 0.7;
// A ball's width with the wall margin on both sides, and a hair: nearer than
// this to a lair, a ball could touch the lair and another wall at once.
const double LAIR_CLEARANCE = 2 * (0.15 + 0.02) + 0.01;

CSegment segment(const CVertex& a, const CVertex& b) { return CSegment(a, b); }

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
    m_Lairs.push_back(m_Level.m_BlocksSecretPos.size());
    const double h = LAIR_HALF_SIZE;
    const CPoint2 corners[4] = {{p.x - h, p.y - h}, {p.x + h, p.y - h}, {p.x + h, p.y + h}, {p.x - h, p.y + h}};
    for (int i = 0; i < 4; ++i) {
        secretWall(corners[i], corners[(i + 1) % 4]);
        post(corners[i]);
    }
}

void CLevelBuilder::ball(CPoint2 p) { m_Level.m_BallsStart.push_back(vertex(p)); }

void CLevelBuilder::repulsor(CPoint2 p, double radius) { m_Level.m_Repuls.emplace_back(p.x, p.y, radius); }

void CLevelBuilder::checkLairs() const
{
    const CLevel& l = m_Level;
    for (size_t n = 0; n < m_Lairs.size(); ++n) {
        const size_t lair = m_Lairs[n];
        auto tooNear = [&](const CVertex& a, const CVertex& b, double extra) {
            for (size_t k = lair; k < lair + 4; ++k) {
                const CBlock& w = l.m_BlocksSecretPos[k];
                if (distanceSegmentSegment(segment(w.a, w.b), segment(a, b)).dist2 <
                    (LAIR_CLEARANCE + extra) * (LAIR_CLEARANCE + extra))
                    return true;
            }
            return false;
        };
        const CVertex& m = l.m_MonstersStart[n];
        auto refuse = [&](const char* what, size_t index) {
            throw CException("levelgen: the lair at (%g, %g) stands within a ball's width of %s %zu", m.x, m.y,
                             what, index);
        };
        for (size_t i = 0; i < l.m_BlocksPos.size(); ++i)
            if (tooNear(l.m_BlocksPos[i].a, l.m_BlocksPos[i].b, 0))
                refuse("wall", i);
        for (size_t i = 0; i < l.m_BlocksSecretPos.size(); ++i)
            if ((i < lair || i >= lair + 4) && tooNear(l.m_BlocksSecretPos[i].a, l.m_BlocksSecretPos[i].b, 0))
                refuse("secret wall", i);
        for (size_t i = 0; i < l.m_Bevels.size(); ++i)
            if (tooNear(l.m_Bevels[i].a, l.m_Bevels[i].b, 0))
                refuse("bevel", i);
        for (size_t i = 0; i < l.m_Borders.size(); ++i)
            if (tooNear(l.m_Borders[i].a, l.m_Borders[i].b, 0))
                refuse("border", i);
        for (size_t i = 0; i < l.m_BallsStart.size(); ++i)
            if (tooNear(l.m_BallsStart[i], l.m_BallsStart[i], 0))
                refuse("ball", i);
        // A gate sweeps a disc round its hinge.
        for (size_t i = 0; i < l.m_Fences.size(); ++i) {
            const CFence& f = l.m_Fences[i];
            if (tooNear(f.a, f.a, std::sqrt((f.b - f.a).length2())))
                refuse("gate", i);
        }
    }
}

const CLevel& CLevelBuilder::level() const
{
    checkLairs();
    return m_Level;
}
