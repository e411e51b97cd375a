#ifndef VORBIX_TOOLS_LEVELGEN_LEVEL_BUILDER_H
#define VORBIX_TOOLS_LEVELGEN_LEVEL_BUILDER_H

// Builds a CLevel from code the way a level designer thinks of it: walls with
// posts at their ends, pens closed by gates, switches marked by posts, holes
// and islands whose orientation is checked as they are added.

#include <initializer_list>
#include <string>
#include <vector>

#include "level/level.h"

struct CPoint2 {
    double x, y;
};

class CLevelBuilder {
public:
    // An empty arena of half-size `sceneSize` with automatic borders; the
    // corners behind the borders' corner cuts have no floor.
    explicit CLevelBuilder(double sceneSize);

    // A wall, with posts at the ends that do not already have one.
    void wall(CPoint2 a, CPoint2 b);
    // Consecutive walls through the points.
    void walls(std::initializer_list<CPoint2> points);
    void secretWall(CPoint2 a, CPoint2 b);
    void fence(CPoint2 hinge, CPoint2 b, int trigger);
    void post(CPoint2 p);

    // Trigger `index` with its line on the floor, marked by posts at the ends
    // (lines are not drawn in the game view).
    void timer(int index, int delay, int onTime, int offTime);
    void lineTrigger(int index, int type, CPoint2 a, CPoint2 b, int onTime);

    // A hole must run clockwise and an island counter-clockwise; islands go
    // after the hole they fill. Both throw CException otherwise.
    void hole(std::initializer_list<CPoint2> points);
    void island(std::initializer_list<CPoint2> points);
    void bevel(CPoint2 a, CPoint2 b);
    void bevels(std::initializer_list<CPoint2> points);

    void player(CPoint2 p);
    // A monster starting in its lair: a square of secret walls marked by
    // posts at its corners, which the monster rolls out of and no ball rolls
    // into, so that no ball dies before the start.
    void monster(CPoint2 p);
    void ball(CPoint2 p);
    void repulsor(CPoint2 p, double radius);

    // The level built. Throws CException when a lair stands within a ball's
    // width of any other wall (see checkLairs).
    const CLevel& level() const;

private:
    void polygon(std::initializer_list<CPoint2> points, bool counterClockwise);
    // A ball touching a lair's wall and another wall at once is pushed off
    // one of them only (the game takes the first contact it finds), so it can
    // creep along that one through the other during the countdown and die
    // on the monster. Clear of everything else by a ball's width, a lair is
    // touched at one wall, or at one corner, at a time.
    void checkLairs() const;

    CLevel m_Level;
    // The first secret wall of each lair; its four walls follow it.
    std::vector<size_t> m_Lairs;
};

// The shipped levels, in play order. The description is what the level asks
// of the player, one line for the goal card before its first attempt; it is
// the level file header's comment.
struct CLevelDef {
    const char* m_szName;
    void (*m_pBuild)(CLevelBuilder& b);
    double m_dSceneSize;
    const char* m_szDescription;
};
extern const std::vector<CLevelDef> SHIPPED_LEVELS;

#endif
