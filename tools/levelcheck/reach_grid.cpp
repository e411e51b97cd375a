/*
 * Turns an arena into a square array of points and answers where a disc can get to. The
 * constructor frees the points over floor, block() removes those too near a wall, flood() marks
 * what is connected to a start, and the queries read the marks. All blocking must come before
 * flooding, since marks beyond a later wall would stay. Several floods on one grid add up.
 */
#include "tools/levelcheck/reach_grid.h"

#include <algorithm>
#include <cmath>

#include "level/level.h"

CReachGrid::CReachGrid(const CLevel& level, double step) : m_dHalf(level.m_dSceneSize)
{
    const double side = 2 * m_dHalf;
    // Rounded up, so that the step stays within the one asked for until the cap applies: half-size
    // 5 with step 0.02 gives 500 cells, while half-size 30 would need 3000, gets 2000 and a step
    // of 0.03.
    const int cells = std::max(1, std::min<int>(MAX_CELLS - 1, static_cast<int>(std::ceil(side / step))));
    m_dStep = side / cells;
    m_iSide = cells + 1;
    m_Points.assign(static_cast<size_t>(m_iSide) * m_iSide, POINT_BLOCKED);
    for (int j = 0; j < m_iSide; ++j)
        for (int i = 0; i < m_iSide; ++i)
            if (level.isOnGround(point(i, j)))
                m_Points[index(i, j)] = POINT_FREE;
}

CVertex CReachGrid::point(int i, int j) const
{
    // The last point sits exactly on the far side, which still carries floor.
    const double x = i == m_iSide - 1 ? m_dHalf : -m_dHalf + i * m_dStep;
    const double y = j == m_iSide - 1 ? m_dHalf : -m_dHalf + j * m_dStep;
    return CVertex(x, y, 0);
}

void CReachGrid::range(double lo, double hi, int& first, int& last) const
{
    // Clamped as doubles first: coordinates far outside the arena must not
    // overflow the conversion.
    const double top = m_iSide - 1;
    // Rounding outwards can take in points that do not qualify, and an interval wholly outside
    // still yields an edge index, so callers test the distance of each point.
    first = static_cast<int>(std::clamp(std::floor((lo + m_dHalf) / m_dStep), 0.0, top));
    last = static_cast<int>(std::clamp(std::ceil((hi + m_dHalf) / m_dStep), 0.0, top));
}

void CReachGrid::block(const CSegment& wall, double clearance)
{
    const double r2 = clearance * clearance;
    int i0, i1, j0, j1;
    range(std::min(wall.a.x, wall.b.x) - clearance, std::max(wall.a.x, wall.b.x) + clearance, i0, i1);
    range(std::min(wall.a.y, wall.b.y) - clearance, std::max(wall.a.y, wall.b.y) + clearance, j0, j1);
    for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i) {
            uint8_t& p = m_Points[index(i, j)];
            // The game's contact test is strict: a disc exactly at the
            // clearance does not touch.
            if (p != POINT_BLOCKED && distancePointSegment(point(i, j), wall).dist2 < r2)
                p = POINT_BLOCKED;
        }
}

// Gives the index of the nearest point within two steps, or -1. `wanted` is a minimum: the states
// are ordered, so POINT_FREE accepts reached points too.
int CReachGrid::nearestFree(const CVertex& at, uint8_t wanted) const
{
    int i0, i1, j0, j1;
    const double reach = 2 * m_dStep;
    range(at.x - reach, at.x + reach, i0, i1);
    range(at.y - reach, at.y + reach, j0, j1);
    int best = -1;
    double bestDist2 = reach * reach;
    for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i) {
            const double d2 = distancePointPoint(at, point(i, j)).dist2;
            if (m_Points[index(i, j)] >= wanted && d2 <= bestDist2) {
                best = index(i, j);
                bestDist2 = d2;
            }
        }
    return best;
}

bool CReachGrid::flood(const CVertex& from)
{
    const int seed = nearestFree(from, POINT_FREE);
    if (seed < 0)
        return false;
    std::vector<int> stack(1, seed);
    // Marked when pushed and not when popped, so that no point enters the stack twice.
    m_Points[seed] = POINT_REACHED;
    while (!stack.empty()) {
        const int k = stack.back();
        stack.pop_back();
        const int i = k % m_iSide;
        const int j = k / m_iSide;
        // Straight neighbours only: a diagonal move could slip between two blocked points that
        // touch at a corner.
        const int next[4][2] = {{i - 1, j}, {i + 1, j}, {i, j - 1}, {i, j + 1}};
        for (const auto& n : next) {
            // Without this test, i - 1 at the left edge would index the last point of the previous
            // row.
            if (n[0] < 0 || n[1] < 0 || n[0] >= m_iSide || n[1] >= m_iSide)
                continue;
            uint8_t& p = m_Points[index(n[0], n[1])];
            if (p == POINT_FREE) {
                p = POINT_REACHED;
                stack.push_back(index(n[0], n[1]));
            }
        }
    }
    return true;
}

bool CReachGrid::reached(const CVertex& at) const { return nearestFree(at, POINT_REACHED) >= 0; }

bool CReachGrid::reachedNear(const CSegment& segment, double distance) const
{
    int i0, i1, j0, j1;
    range(std::min(segment.a.x, segment.b.x) - distance, std::max(segment.a.x, segment.b.x) + distance, i0, i1);
    range(std::min(segment.a.y, segment.b.y) - distance, std::max(segment.a.y, segment.b.y) + distance, j0, j1);
    for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i)
            if (m_Points[index(i, j)] == POINT_REACHED &&
                distancePointSegment(point(i, j), segment).dist2 < distance * distance)
                return true;
    return false;
}

bool CReachGrid::meets(const CReachGrid& other) const
{
    // Points are compared by index, which means the same place only for grids of one arena and
    // step. Grids of different size count as not meeting.
    if (other.m_Points.size() != m_Points.size())
        return false;
    for (size_t k = 0; k < m_Points.size(); ++k)
        if (m_Points[k] == POINT_REACHED && other.m_Points[k] == POINT_REACHED)
            return true;
    return false;
}
