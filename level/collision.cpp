// The arena's geometry: automatic borders, wall contact, floor support and the
// wall crossing of the lightning. Everything is decided in the XY plane; the
// queries run for every entity several times a frame, so they build each wall
// segment on the fly and allocate nothing.

#include "level/level.h"

#include <algorithm>

namespace {

// The corner cut of the automatic borders, measured along both sides.
const double BORDER_CORNER = 0.7;
// Entities keep this much further from walls than their radius.
const double WALL_MARGIN = 0.02;
// A gate stops blocking from this opening on, so that a half-open gate can be
// squeezed through.
const double FENCE_PASSABLE_ANGLE = 20.0;

// The path's bounding box widened by the contact distance (and a hair more,
// so that rounding never rejects a wall that touches).
struct CReach {
    double x0, x1, y0, y1;

    CReach(const CSegment& path, double r)
    {
        const double m = r + 1e-9;
        x0 = std::min(path.a.x, path.b.x) - m;
        x1 = std::max(path.a.x, path.b.x) + m;
        y0 = std::min(path.a.y, path.b.y) - m;
        y1 = std::max(path.a.y, path.b.y) + m;
    }

    // A wall entirely beyond the box in x or y lies farther than r from the
    // path: the exact distance test could only say "no contact".
    bool outOfReach(const CVertex& a, const CVertex& b) const
    {
        return (a.x < x0 && b.x < x0) || (a.x > x1 && b.x > x1) || (a.y < y0 && b.y < y0) ||
               (a.y > y1 && b.y > y1);
    }
};

// Keeps the nearest of the touching walls seen so far in `best` (the first
// of equally near ones). The nearest, not the first: a disc pressed into a
// wall's face near its end also lies within reach of the neighbouring
// wall's end, and that end's normal, taken instead, let the disc creep
// through the face a little every frame (balls crept into the monsters'
// lairs that way).
bool touches(const CSegment& path, const CReach& reach, double r2, const CVertex& a, const CVertex& b,
             CContact& best, bool touched)
{
    if (reach.outOfReach(a, b))
        return false;
    const CContact c = distanceSegmentSegment(path, CSegment(a, b));
    if (r2 > c.dist2 && (!touched || c.dist2 < best.dist2)) {
        best = c;
        return true;
    }
    return false;
}

bool touchesAny(const CSegment& path, const CReach& reach, double r2, const std::vector<CBlock>& walls,
                CContact& best, bool touched)
{
    for (const CBlock& w : walls)
        touched = touches(path, reach, r2, w.a, w.b, best, touched) || touched;
    return touched;
}

}  // namespace

void CLevel::rebuildBorders()
{
    m_Borders.clear();
    if (!m_bAutoBorders)
        return;
    const double s = m_dSceneSize;
    const double c = BORDER_CORNER;
    m_Borders.reserve(8);
    m_Borders.emplace_back(CVertex(-s, -s, 0), CVertex(-s, s, 0));
    m_Borders.emplace_back(CVertex(-s, -s, 0), CVertex(s, -s, 0));
    m_Borders.emplace_back(CVertex(s, s, 0), CVertex(-s, s, 0));
    m_Borders.emplace_back(CVertex(s, s, 0), CVertex(s, -s, 0));
    m_Borders.emplace_back(CVertex(c - s, -s, 0), CVertex(-s, c - s, 0));
    m_Borders.emplace_back(CVertex(c - s, s, 0), CVertex(-s, s - c, 0));
    m_Borders.emplace_back(CVertex(s - c, s, 0), CVertex(s, s - c, 0));
    m_Borders.emplace_back(CVertex(s - c, -s, 0), CVertex(s, c - s, 0));
}

bool CLevel::findWallContact(const CSegment& path, double radius, bool includeSecretBlocks,
                             CContact& contact) const
{
    const double r = radius + WALL_MARGIN;
    const double r2 = r * r;
    const CReach reach(path, r);
    CContact best;
    bool touched = touchesAny(path, reach, r2, m_BlocksPos, best, false);
    touched = touchesAny(path, reach, r2, m_Borders, best, touched);
    touched = touchesAny(path, reach, r2, m_Bevels, best, touched);
    for (const CFence& f : m_Fences)
        if (f.angle < FENCE_PASSABLE_ANGLE)
            touched = touches(path, reach, r2, f.a, f.b, best, touched) || touched;
    if (includeSecretBlocks)
        touched = touchesAny(path, reach, r2, m_BlocksSecretPos, best, touched);
    if (touched)
        contact = best;
    return touched;
}

bool CLevel::isOnGround(const CVertex& pos) const
{
    const double s = m_dSceneSize;
    // The square's edges themselves still carry floor.
    if (pos.x > s || pos.x < -s || pos.y > s || pos.y < -s)
        return false;
    const CVertex p(pos.x, pos.y, 0);
    bool result = true;
    // The last polygon that contains the point decides, so islands listed
    // after a hole put floor back inside it.
    for (const CPolygon& polygon : m_Holes)
        if (polygon.size() >= 3 && isInsidePolygon(polygon, p))
            result = isCounterClockwise(polygon);
    return result;
}

bool CLevel::isCounterClockwise(const CPolygon& v)
{
    if (v.size() < 3)
        return false;
    double sum = 0;
    for (size_t k = 0; k + 2 < v.size(); ++k)
        sum += (v[k + 1] - v[k]).cross(v[k + 2] - v[k]).z;
    return sum > 0;
}

bool CLevel::isInsidePolygon(const CPolygon& v, const CVertex& p)
{
    if (v.empty())
        return false;
    const bool ccw = isCounterClockwise(v);
    const size_t n = v.size();
    const CVertex* prev = &v[0];
    for (size_t k = 1; k <= n; ++k) {
        const CVertex& cur = v[k % n];
        // Repeated vertices and a point sitting on a vertex give no edge
        // direction to test against.
        if (prev->isClose(cur) || p.isClose(*prev) || p.isClose(cur))
            continue;
        const double c = (p - *prev).cross(p - cur).z;
        if (ccw ? c <= -VERTEX_EPSILON : c > VERTEX_EPSILON)
            return false;
        prev = &cur;
    }
    return true;
}

bool CLevel::firstWallCrossing(const CSegment& ray, CVertex& point) const
{
    double best = -1;
    for (const CBlock& block : m_BlocksPos) {
        const CSegment w(block.a, block.b);
        if (!segmentsCross(ray, w))
            continue;
        const CVertex foot = w.a + w.dir * (ray.a - w.a).dot(w.dir);
        const CVertex m(w.dir.y, -w.dir.x, 0);
        const double t = (foot - ray.a).dot(m) / ray.dir.dot(m);
        if (best < 0 || t < best) {
            best = t;
            point = ray.a + ray.dir * t;
        }
    }
    return best > 0;
}
