#ifndef VORBIX_TOOLS_LEVELCHECK_REACH_GRID_H
#define VORBIX_TOOLS_LEVELCHECK_REACH_GRID_H

// Where a disc of a given radius can stand and roll in an arena: a fine grid
// of the square [-S, S]^2 whose points are free when the disc's centre has
// floor under it and the disc keeps clear of every wall it collides with.
// Rolling is modelled as moving between neighbouring free points.

#include <cstdint>
#include <vector>

#include "math/geometry.h"

class CLevel;

class CReachGrid {
public:
    // The grid never exceeds MAX_CELLS points a side, however large the arena:
    // the step then grows beyond `step`.
    enum { MAX_CELLS = 2001 };

    CReachGrid(const CLevel& level, double step);

    // Points closer than `clearance` to the segment are no longer free.
    void block(const CSegment& wall, double clearance);

    // Marks every free point connected to the free point nearest to `from`;
    // false when no free point lies within two steps of `from`.
    bool flood(const CVertex& from);

    // A marked point within two steps of `at`.
    bool reached(const CVertex& at) const;
    // A marked point closer than `distance` to the segment.
    bool reachedNear(const CSegment& segment, double distance) const;
    // Some point marked here is also marked in `other` (same level and step).
    bool meets(const CReachGrid& other) const;

    double step() const { return m_dStep; }

private:
    enum : uint8_t { POINT_BLOCKED = 0, POINT_FREE = 1, POINT_REACHED = 2 };

    CVertex point(int i, int j) const;
    int index(int i, int j) const { return j * m_iSide + i; }
    // The index range of grid coordinates covering [lo, hi], clamped.
    void range(double lo, double hi, int& first, int& last) const;
    int nearestFree(const CVertex& at, uint8_t wanted) const;

    double m_dHalf;
    double m_dStep;
    int m_iSide;
    std::vector<uint8_t> m_Points;
};

#endif
