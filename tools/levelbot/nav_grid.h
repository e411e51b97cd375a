#ifndef VORBIX_TOOLS_LEVELBOT_NAV_GRID_H
#define VORBIX_TOOLS_LEVELBOT_NAV_GRID_H

// The floor as the bot plans on it: a coarse grid of the arena whose cells
// are free where the hero's centre has floor under it and keeps clear of
// every wall it would hit at this moment (closed gates included). Paths are
// cheapest routes from the hero's cell, made dearer near monsters.

#include <vector>

#include "math/vertex.h"

class CLevel;

class CNavGrid {
public:
    CNavGrid(const CLevel& level, double step);

    // Marks cells blocked by the walls that stand now (gates by their angle).
    void rebuild(const CLevel& level);

    // A place the route should keep away from: cells closer than `radius`
    // cost up to `cost` more per step, the most at the centre.
    struct CDearSpot {
        CVertex m_At;
        double m_dRadius;
        double m_dCost;
    };
    // Cheapest costs from `from`.
    void plan(const CVertex& from, const std::vector<CDearSpot>& spots);

    // Cost of the route to `to` (negative when out of reach after plan()).
    double cost(const CVertex& to) const;
    // A point `ahead` cells along the route towards `to`, or `to` itself
    // when it is closer; false when `to` is out of reach.
    bool waypoint(const CVertex& to, int ahead, CVertex& point) const;

    bool isFree(const CVertex& at) const;
    double step() const { return m_dStep; }

private:
    int cellOf(const CVertex& at) const;
    CVertex centre(int cell) const;

    double m_dHalf;
    double m_dStep;
    int m_iSide;
    std::vector<bool> m_Ground;
    std::vector<bool> m_Free;
    std::vector<double> m_Cost;
    std::vector<int> m_Parent;
};

#endif
