// The five shipped levels, a ramp: each adds one thing to what came before,
// and shows it in the first view (the camera looks from the hero towards the
// first monster): the chase itself, gates and switches, holes and islands,
// timers and toggles, secret walls and repulsors. Posts mark every trigger
// line, which the game view does not draw.
//
// Every monster starts out of the hero's immediate reach, in a lair that
// balls cannot roll into (so none dies during the countdown); every pen a
// gate can close holds a way to open it again.

#include "tools/levelgen/level_builder.h"

namespace {

enum { TIMER = 0, SWITCH = 1, INVERTED_SWITCH = 2, TOGGLE_STARTS_ON = 3, TOGGLE_STARTS_OFF = 4 };

// The chase: an open courtyard with two short screens. The monster comes
// for the hero from the side at once; lead it through the balls.
void buildLevel0(CLevelBuilder& b)
{
    b.wall({-2.3, -1.2}, {-1.5, -2.0});
    b.wall({2.3, -1.2}, {1.5, -2.0});

    b.player({0, -2.2});
    b.monster({-2.0, 1.4});
    b.ball({0, 0.3});
    b.ball({1.3, 0.9});
}

// Gates and switches: a ball waits in a pen at the top behind double
// doors. The switch before the hero opens the left door for a while; a
// switch inside the pen opens the right one, so nobody is ever shut in.
void buildLevel1(CLevelBuilder& b)
{
    b.walls({{-0.6, 1.2}, {-1.4, 1.2}, {-1.4, 3.2}});
    b.walls({{0.6, 1.2}, {1.4, 1.2}, {1.4, 3.2}});
    b.fence({-0.6, 1.2}, {0.0, 1.2}, 0);
    b.fence({0.6, 1.2}, {0.0, 1.2}, 1);
    b.lineTrigger(0, SWITCH, {-0.5, -1.6}, {0.5, -1.6}, 20000);
    b.lineTrigger(1, SWITCH, {-0.5, 2.0}, {0.5, 2.0}, 20000);
    // The monster's den on the right.
    b.walls({{3.2, -1.0}, {2.4, -1.0}, {2.4, -0.2}});

    b.player({0, -2.4});
    b.monster({2.8, -0.4});
    b.ball({0, 2.6});
    b.ball({-2.5, 0.5});
}

// Holes and islands: a chasm splits the arena from border to border,
// crossed by two bridges; its edges are bevelled so that balls stay out, but
// the two small pits by the start have no bevel: rolling into one stops you
// dead. (A chasm that stopped short of the borders would leave a slot
// narrower than a ball, which balls and monsters slip into and never leave.)
void buildLevel2(CLevelBuilder& b)
{
    const double y0 = -0.35, y1 = 0.35;  // the chasm's edges
    const double x = 3.5;                // its ends, at the borders
    b.hole({{-x, y1}, {x, y1}, {x, y0}, {-x, y0}});
    const double b0 = 1.4, b1 = 2.6;     // the bridges' sides
    b.island({{-b1, y0}, {-b0, y0}, {-b0, y1}, {-b1, y1}});
    b.island({{b0, y0}, {b1, y0}, {b1, y1}, {b0, y1}});
    b.bevels({{-b1, y1}, {-x, y1}});
    b.bevels({{-b1, y0}, {-x, y0}});
    b.bevels({{-b0, y1}, {b0, y1}});
    b.bevels({{-b0, y0}, {b0, y0}});
    b.bevels({{-b0, y1}, {-b0, y0}});
    b.bevels({{b0, y1}, {b0, y0}});
    b.bevels({{b1, y1}, {x, y1}});
    b.bevels({{b1, y0}, {x, y0}});
    // The pits.
    b.hole({{-1.0, -1.6}, {-0.5, -1.6}, {-0.5, -2.1}, {-1.0, -2.1}});
    b.hole({{0.5, -1.6}, {1.0, -1.6}, {1.0, -2.1}, {0.5, -2.1}});

    b.player({0, -2.6});
    b.monster({0, 1.3});
    b.ball({-2.6, 2.4});
    b.ball({2.6, 2.4});
    b.ball({-2.6, -2.6});
    b.ball({2.6, -2.6});
}

// Timers and toggles: the top pen's double doors open by themselves for 3 s
// every 10 s; the bottom pen's front gate is a toggle (its line lies before
// the hero), its back gate a timer (3 s open every 9 s), so it never keeps
// anyone in.
void buildLevel3(CLevelBuilder& b)
{
    // Top pen on a timer: its whole front opens, wide enough for a monster
    // to follow the hero in or out.
    b.wall({-1.2, 2.2}, {-1.2, 3.5});
    b.wall({1.2, 2.2}, {1.2, 3.5});
    b.fence({-1.2, 2.2}, {0.0, 2.2}, 0);
    b.fence({1.2, 2.2}, {0.0, 2.2}, 0);
    b.timer(0, 1000, 3000, 7000);
    // Bottom-left pen with two doors on its right side: the toggle above,
    // the slow timer below.
    b.walls({{-3.5, -1.2}, {-2.6, -1.2}, {-2.6, -1.6}});
    b.fence({-2.6, -1.6}, {-2.6, -2.4}, 1);
    b.lineTrigger(1, TOGGLE_STARTS_OFF, {-1.6, -2.6}, {-1.6, -1.4}, 0);
    b.wall({-2.6, -2.4}, {-2.6, -2.7});
    b.fence({-2.6, -2.7}, {-2.6, -3.5}, 2);
    b.timer(2, 3000, 3000, 6000);

    b.player({0.8, -2.6});
    b.monster({1.2, 0.3});
    b.ball({0, 2.9});
    b.ball({-3.1, -1.9});
    b.ball({-2.6, 1.5});
    b.ball({2.6, 1.5});
}

// Secret walls and repulsors: three balls bounce inside a vault whose walls
// only balls feel; the hero and the monsters roll through them. Repulsors in
// the corners chase the balls out. Three monsters, twelve balls: with more,
// balls jostled against a lair's corner during the countdown and crept in
// (a move's second half is not cut short by walls), so some died before GO.
void buildLevel4(CLevelBuilder& b)
{
    const double v = 0.9;
    b.secretWall({-v, -v}, {v, -v});
    b.secretWall({v, -v}, {v, v});
    b.secretWall({v, v}, {-v, v});
    b.secretWall({-v, v}, {-v, -v});
    b.post({-v, -v});
    b.post({v, -v});
    b.post({v, v});
    b.post({-v, v});

    b.repulsor({3.2, 3.2}, 1.2);
    b.repulsor({-3.2, 3.2}, 1.2);
    b.repulsor({3.2, -3.2}, 1.2);
    b.repulsor({-3.2, -3.2}, 1.2);
    b.wall({-2.4, 1.6}, {-1.6, 2.4});
    b.wall({2.4, 1.6}, {1.6, 2.4});

    b.player({0, -2.0});
    b.monster({-2.2, 1.0});
    b.monster({2.2, 1.0});
    // The third starts at the top, just within the hero's range.
    b.monster({0, 1.8});
    b.ball({-0.4, 0.3});
    b.ball({0.4, -0.3});
    b.ball({0.2, 0.55});
    b.ball({0, 3.0});
    b.ball({-3.0, -1.2});
    b.ball({3.0, -1.2});
    b.ball({-1.2, 2.9});
    b.ball({1.2, 2.9});
    b.ball({-2.0, -2.4});
    b.ball({2.0, -2.4});
    b.ball({-0.9, -3.0});
    b.ball({0.9, -3.0});
}

}  // namespace

const std::vector<CLevelDef> SHIPPED_LEVELS = {
    {"level0", buildLevel0, 3.0}, {"level1", buildLevel1, 3.2}, {"level2", buildLevel2, 3.5},
    {"level3", buildLevel3, 3.5}, {"level4", buildLevel4, 3.5},
};
