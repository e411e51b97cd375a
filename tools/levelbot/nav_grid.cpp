/*
 * Turns the floor and the standing walls into a square grid of free and blocked cells, then
 * searches it from the hero with Dijkstra's algorithm. The constructor samples the floor once,
 * rebuild() blocks the cells near walls on a copy of that floor map, and plan() fills one cost and
 * one parent per cell. cost() and waypoint() only read those two arrays, which are empty until the
 * first plan(), so plan() has to come before them. After a rebuild() the routes match the new
 * walls only once plan() has run again.
 */
#include "tools/levelbot/nav_grid.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <queue>
#include <utility>

#include "level/level.h"
#include "math/geometry.h"

namespace {

// The hero's radius, the game's wall margin and a little room for steering
// that is never exact.
const double HERO_CLEARANCE = 0.15 + 0.02 + 0.04;
// Gates pass from this opening angle on (degrees); the bot waits a little
// longer than the game needs.
const double GATE_PASSABLE = 30.0;

}  // namespace

// The cell count is rounded up and the step then shrunk, so that whole cells span the arena
// exactly: a half-size of 1.05 with a step of 0.2 gives 2.1 / 0.2 = 10.5, hence 11 cells of about
// 0.19.
CNavGrid::CNavGrid(const CLevel& level, double step) : m_dHalf(level.m_dSceneSize)
{
    m_iSide = std::max(2, static_cast<int>(std::ceil(2 * m_dHalf / step)));
    m_dStep = 2 * m_dHalf / m_iSide;
    const size_t n = static_cast<size_t>(m_iSide) * m_iSide;
    m_Ground.assign(n, false);
    // Floor under the centre and a little around it: an entity that leaves
    // the floor is put back and stopped dead.
    const double r = 0.06;
    for (int c = 0; c < static_cast<int>(n); ++c) {
        const CVertex p = centre(c);
        m_Ground[c] = level.isOnGround(p) && level.isOnGround(p + CVertex(r, 0, 0)) &&
                      level.isOnGround(p + CVertex(-r, 0, 0)) && level.isOnGround(p + CVertex(0, r, 0)) &&
                      level.isOnGround(p + CVertex(0, -r, 0));
    }
    rebuild(level);
}

void CNavGrid::rebuild(const CLevel& level)
{
    // Starting again from the floor map frees the cells round a gate that has opened since the
    // last call.
    m_Free = m_Ground;
    std::vector<CSegment> walls;
    auto add = [&walls](const std::vector<CBlock>& list) {
        for (const CBlock& b : list)
            walls.emplace_back(b.a, b.b);
    };
    add(level.m_BlocksPos);
    add(level.m_Borders);
    add(level.m_Bevels);
    for (const CFence& f : level.m_Fences)
        if (f.angle < GATE_PASSABLE)
            walls.emplace_back(f.a, f.b);
    const double r2 = HERO_CLEARANCE * HERO_CLEARANCE;
    // Only cells in the wall's bounding box, widened by the clearance of 0.21, are measured. The
    // box can reach past the arena, so its indices are clamped to the grid.
    for (const CSegment& w : walls) {
        const double x0 = std::min(w.a.x, w.b.x) - HERO_CLEARANCE, x1 = std::max(w.a.x, w.b.x) + HERO_CLEARANCE;
        const double y0 = std::min(w.a.y, w.b.y) - HERO_CLEARANCE, y1 = std::max(w.a.y, w.b.y) + HERO_CLEARANCE;
        const int ci0 = std::max(0, static_cast<int>(std::floor((x0 + m_dHalf) / m_dStep)));
        const int ci1 = std::min(m_iSide - 1, static_cast<int>(std::floor((x1 + m_dHalf) / m_dStep)));
        const int cj0 = std::max(0, static_cast<int>(std::floor((y0 + m_dHalf) / m_dStep)));
        const int cj1 = std::min(m_iSide - 1, static_cast<int>(std::floor((y1 + m_dHalf) / m_dStep)));
        for (int j = cj0; j <= cj1; ++j)
            for (int i = ci0; i <= ci1; ++i) {
                const int c = j * m_iSide + i;
                if (m_Free[c] && distancePointSegment(centre(c), w).dist2 < r2)
                    m_Free[c] = false;
            }
    }
}

// Cells are numbered row by row, j * m_iSide + i. A point outside the arena is clamped to the
// nearest border cell, so the index stays valid but the answer is that cell's.
int CNavGrid::cellOf(const CVertex& at) const
{
    const int i = std::clamp(static_cast<int>(std::floor((at.x + m_dHalf) / m_dStep)), 0, m_iSide - 1);
    const int j = std::clamp(static_cast<int>(std::floor((at.y + m_dHalf) / m_dStep)), 0, m_iSide - 1);
    return j * m_iSide + i;
}

CVertex CNavGrid::centre(int cell) const
{
    const int i = cell % m_iSide, j = cell / m_iSide;
    return CVertex(-m_dHalf + (i + 0.5) * m_dStep, -m_dHalf + (j + 0.5) * m_dStep, 0);
}

bool CNavGrid::isFree(const CVertex& at) const { return m_Free[cellOf(at)]; }

void CNavGrid::plan(const CVertex& from, const std::vector<CDearSpot>& spots)
{
    const size_t n = m_Free.size();
    m_Cost.assign(n, -1);
    m_Parent.assign(n, -1);
    int start = cellOf(from);
    if (!m_Free[start]) {
        // Pressed against a wall: start from the nearest free neighbour.
        double best = 1e9;
        // The search covers three cells each way. If none of them is free, plan() returns with
        // every cost at -1, and all targets count as out of reach.
        const int si = start % m_iSide, sj = start / m_iSide;
        for (int dj = -3; dj <= 3; ++dj)
            for (int di = -3; di <= 3; ++di) {
                const int i = si + di, j = sj + dj;
                if (i < 0 || j < 0 || i >= m_iSide || j >= m_iSide || !m_Free[j * m_iSide + i])
                    continue;
                const double d = (centre(j * m_iSide + i) - from).length2();
                if (d < best) {
                    best = d;
                    start = j * m_iSide + i;
                }
            }
        if (!m_Free[start])
            return;
    }
    // The extra cost falls linearly from the spot's centre to zero at its radius, and overlapping
    // spots add up. With radius 1.5 and cost 14, a cell 0.75 away gets 7, so a straight step into
    // it costs 8 instead of 1.
    auto danger = [&](int c) {
        const CVertex p = centre(c);
        double k = 0;
        for (const CDearSpot& s : spots) {
            const double d = std::sqrt((p.x - s.m_At.x) * (p.x - s.m_At.x) + (p.y - s.m_At.y) * (p.y - s.m_At.y));
            if (d < s.m_dRadius)
                k += s.m_dCost * (s.m_dRadius - d) / s.m_dRadius;
        }
        return k;
    };
    typedef std::pair<double, int> CItem;
    std::priority_queue<CItem, std::vector<CItem>, std::greater<CItem>> open;
    m_Cost[start] = 0;
    open.push({0, start});
    // The four diagonals must stay at indices 4 to 7, because the k >= 4 tests below rely on it.
    static const int DI[8] = {1, -1, 0, 0, 1, 1, -1, -1};
    static const int DJ[8] = {0, 0, 1, -1, 1, -1, 1, -1};
    while (!open.empty()) {
        const CItem top = open.top();
        open.pop();
        const int c = top.second;
        // A cell is pushed again whenever its cost drops, so older, dearer entries are still
        // queued and are skipped here.
        if (top.first > m_Cost[c])
            continue;
        const int ci = c % m_iSide, cj = c / m_iSide;
        for (int k = 0; k < 8; ++k) {
            const int i = ci + DI[k], j = cj + DJ[k];
            if (i < 0 || j < 0 || i >= m_iSide || j >= m_iSide)
                continue;
            const int d = j * m_iSide + i;
            if (!m_Free[d])
                continue;
            // No corner cutting past a blocked cell.
            if (k >= 4 && (!m_Free[cj * m_iSide + i] || !m_Free[j * m_iSide + ci]))
                continue;
            const double length = k >= 4 ? 1.41421356 : 1.0;
            const double cost = top.first + length * (1.0 + danger(d));
            if (m_Cost[d] < 0 || cost < m_Cost[d]) {
                m_Cost[d] = cost;
                m_Parent[d] = c;
                open.push({cost, d});
            }
        }
    }
}

double CNavGrid::cost(const CVertex& to) const
{
    const int c = cellOf(to);
    // The m_Free test matters after a rebuild() without a new plan(), when a newly blocked cell
    // still holds its old cost.
    return m_Free[c] ? m_Cost[c] : -1;
}

bool CNavGrid::waypoint(const CVertex& to, int ahead, CVertex& point) const
{
    int c = cellOf(to);
    if (!m_Free[c] || m_Cost[c] < 0)
        return false;
    std::vector<int> path;
    // The start cell's parent is -1, which ends the walk.
    for (int k = c; k >= 0; k = m_Parent[k])
        path.push_back(k);
    // path runs from the target back to the hero's cell.
    const int n = static_cast<int>(path.size());
    if (n <= ahead + 1) {
        point = to;
        return true;
    }
    // path[n - 1] is the start cell, so with n = 10 and ahead = 4 this picks path[5], four steps
    // along the route.
    point = centre(path[n - 1 - ahead]);
    return true;
}
