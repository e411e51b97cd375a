// The five shipped levels. Each teaches one more thing: walls, gates and
// switches, holes and islands, clockwork triggers, then all of it with a pack
// of monsters. Posts mark every trigger line, which the game view does not
// draw.

#include "tools/levelgen/level_builder.h"

namespace {

enum { TIMER = 0, SWITCH = 1, INVERTED_SWITCH = 2, TOGGLE_STARTS_ON = 3, TOGGLE_STARTS_OFF = 4 };

// Open courtyard: a walled square with four doors in the middle, four short
// screens around it. The monster waits at the far side until the hero comes
// within its range.
void buildLevel0(CLevelBuilder& b)
{
    b.walls({{-0.4, -1}, {-1, -1}, {-1, -0.4}});
    b.walls({{0.4, -1}, {1, -1}, {1, -0.4}});
    b.walls({{1, 0.4}, {1, 1}, {0.4, 1}});
    b.walls({{-0.4, 1}, {-1, 1}, {-1, 0.4}});
    b.wall({-0.7, 2}, {0.7, 2});
    b.wall({-0.7, -2}, {0.7, -2});
    b.wall({2, -0.7}, {2, 0.7});
    b.wall({-2, -0.7}, {-2, 0.7});
    b.post({-1.9, 1.9});
    b.post({1.9, 1.9});
    b.post({-1.9, -1.9});
    b.post({1.9, -1.9});

    b.player({0, -2.5});
    b.monster({0, 2.5});
    b.ball({0, 0});
    b.ball({-2.3, 2.2});
    b.ball({2.3, 2.2});
    b.ball({2.3, -2.2});
}

// Three pens along the sides, each closed by a gate that a switch opens for a
// few seconds. The switches lie away from their gates: open, run, and get out
// before the gate shuts you in with the monster.
void buildLevel1(CLevelBuilder& b)
{
    // Top pen, opened by the switch at the bottom right.
    b.walls({{-1, 3}, {-1, 1.8}, {-0.4, 1.8}});
    b.walls({{1, 3}, {1, 1.8}, {0.4, 1.8}});
    b.fence({-0.4, 1.8}, {0.4, 1.8}, 0);
    b.lineTrigger(0, SWITCH, {1.5, -2.2}, {2.1, -1.6}, 6000);
    // Left pen, opened by the switch at the top right.
    b.walls({{-3, 1}, {-1.8, 1}, {-1.8, 0.4}});
    b.walls({{-3, -1}, {-1.8, -1}, {-1.8, -0.4}});
    b.fence({-1.8, -0.4}, {-1.8, 0.4}, 1);
    b.lineTrigger(1, SWITCH, {1.5, 2.2}, {2.1, 1.6}, 6000);
    // Bottom pen, opened by the switch beside the top pen.
    b.walls({{-1, -3}, {-1, -1.8}, {-0.4, -1.8}});
    b.walls({{1, -3}, {1, -1.8}, {0.4, -1.8}});
    b.fence({0.4, -1.8}, {-0.4, -1.8}, 2);
    b.lineTrigger(2, SWITCH, {-1.6, 1.5}, {-1.6, 2.2}, 5000);
    // Cover in the middle.
    b.wall({0.5, -0.6}, {0.5, 0.6});

    b.player({2.3, 0});
    b.monster({-0.4, 0});
    b.ball({0, 2.45});
    b.ball({-2.45, 0});
    b.ball({0, -2.45});
    b.ball({1.3, 1.0});
}

// A chasm in the middle, crossed by one bridge with a plaza at its centre;
// its edges are bevelled so that nothing falls in. Two small holes without
// bevels narrow the ring around it.
void buildLevel2(CLevelBuilder& b)
{
    const double h = 1.8;    // half-size of the chasm
    const double w = 0.35;   // half-width of the bridge
    const double p = 0.7;    // half-size of the plaza
    b.hole({{-h, h}, {h, h}, {h, -h}, {-h, -h}});
    b.island({{-h, -w}, {h, -w}, {h, w}, {-h, w}});
    b.island({{-p, -p}, {p, -p}, {p, p}, {-p, p}});
    // Chasm edges, open where the bridge lands.
    b.bevels({{-h, w}, {-h, h}, {h, h}, {h, w}});
    b.bevels({{-h, -w}, {-h, -h}, {h, -h}, {h, -w}});
    // Bridge and plaza edges.
    b.bevels({{-h, w}, {-p, w}, {-p, p}, {p, p}, {p, w}, {h, w}});
    b.bevels({{-h, -w}, {-p, -w}, {-p, -p}, {p, -p}, {p, -w}, {h, -w}});
    // Two small holes in the ring, with no bevel: rolling into one stops you dead.
    b.hole({{-0.35, 3.0}, {0.35, 3.0}, {0.35, 2.35}, {-0.35, 2.35}});
    b.hole({{0.35, -3.0}, {-0.35, -3.0}, {-0.35, -2.35}, {0.35, -2.35}});
    b.post({-h, h});
    b.post({h, h});
    b.post({-h, -h});
    b.post({h, -h});

    b.player({-2.6, -1.2});
    b.monster({-2.6, 1.4});
    b.monster({2.6, 1.2});
    b.ball({0, 0});
    b.ball({-2.6, 2.4});
    b.ball({2.6, 2.4});
    b.ball({2.6, -2.4});
    b.ball({-2.4, -2.7});
}

// Clockwork: a pen on a timer, one behind a toggle that stays where you put
// it, one that starts open and shuts when you cross the middle, and one whose
// gate stands open but slams shut behind whoever rolls in.
void buildLevel3(CLevelBuilder& b)
{
    // Top pen: the timer opens it for 3 s every 8 s.
    b.walls({{-1, 3.5}, {-1, 2.2}, {-0.4, 2.2}});
    b.walls({{1, 3.5}, {1, 2.2}, {0.4, 2.2}});
    b.fence({-0.4, 2.2}, {0.4, 2.2}, 0);
    b.timer(0, 2000, 3000, 5000);
    // Bottom pen: a toggle, closed at the start, at the top right.
    b.walls({{-1, -3.5}, {-1, -2.2}, {-0.4, -2.2}});
    b.walls({{1, -3.5}, {1, -2.2}, {0.4, -2.2}});
    b.fence({0.4, -2.2}, {-0.4, -2.2}, 1);
    b.lineTrigger(1, TOGGLE_STARTS_OFF, {2.0, 2.2}, {2.6, 1.6}, 0);
    // Left pen: open, and its line just inside shuts the gate for 4 s.
    b.walls({{-3.5, 1}, {-2.2, 1}, {-2.2, 0.4}});
    b.walls({{-3.5, -1}, {-2.2, -1}, {-2.2, -0.4}});
    b.fence({-2.2, -0.4}, {-2.2, 0.4}, 2);
    b.lineTrigger(2, INVERTED_SWITCH, {-2.55, -0.6}, {-2.55, 0.6}, 4000);
    // Right pen: a toggle that starts open; crossing the middle flips it.
    b.walls({{3.5, 1}, {2.2, 1}, {2.2, 0.4}});
    b.walls({{3.5, -1}, {2.2, -1}, {2.2, -0.4}});
    b.fence({2.2, 0.4}, {2.2, -0.4}, 3);
    b.lineTrigger(3, TOGGLE_STARTS_ON, {-0.3, 0}, {0.3, 0}, 0);
    // Screens around the middle.
    b.wall({-1.2, 0.9}, {-0.6, 1.5});
    b.wall({1.2, -0.9}, {0.6, -1.5});

    b.player({1.6, -1.6});
    b.monster({-1.6, -1.6});
    b.monster({1.6, 1.6});
    b.ball({0, 2.9});
    b.ball({0, -2.9});
    b.ball({-3.0, 0});
    b.ball({3.0, 0});
    b.ball({-1.6, 1.7});
}

// Everything at once: a vault of secret walls in the middle that holds two
// balls in but lets the hero and the monsters through, a chasm with a bridge
// before a ball on the left, pens on a timer, a switch, a toggle and an
// inverted switch, repulsors that chase balls out of the corners, and three
// monsters.
void buildLevel4(CLevelBuilder& b)
{
    // The vault.
    const double v = 0.8;
    b.secretWall({-v, -v}, {v, -v});
    b.secretWall({v, -v}, {v, v});
    b.secretWall({v, v}, {-v, v});
    b.secretWall({-v, v}, {-v, -v});
    b.post({-v, -v});
    b.post({v, -v});
    b.post({v, v});
    b.post({-v, v});
    b.repulsor({0, 0}, 0.5);

    // Left: a chasm with a bridge; the ball waits on the far strip.
    const double x0 = -3.2, x1 = -1.9, hy = 1.6, w = 0.35;
    b.hole({{x0, hy}, {x1, hy}, {x1, -hy}, {x0, -hy}});
    b.island({{x0, -w}, {x1, -w}, {x1, w}, {x0, w}});
    b.bevels({{x0, w}, {x0, hy}, {x1, hy}, {x1, w}});
    b.bevels({{x0, -w}, {x0, -hy}, {x1, -hy}, {x1, -w}});
    b.bevel({x0, w}, {x1, w});
    b.bevel({x0, -w}, {x1, -w});

    // Top pen on a timer.
    b.walls({{-1, 4}, {-1, 2.7}, {-0.4, 2.7}});
    b.walls({{1, 4}, {1, 2.7}, {0.4, 2.7}});
    b.fence({-0.4, 2.7}, {0.4, 2.7}, 0);
    b.timer(0, 3000, 3000, 6000);
    // Bottom pen behind a switch near the chasm.
    b.walls({{-1, -4}, {-1, -2.7}, {-0.4, -2.7}});
    b.walls({{1, -4}, {1, -2.7}, {0.4, -2.7}});
    b.fence({0.4, -2.7}, {-0.4, -2.7}, 1);
    b.lineTrigger(1, SWITCH, {-1.6, 2.2}, {-1.0, 2.2}, 6000);
    // Right pen: two gates in a row, the outer on a toggle that starts closed,
    // the inner on an inverted switch whose line lies between them.
    b.walls({{4, 1.1}, {2.0, 1.1}, {2.0, 0.4}});
    b.walls({{4, -1.1}, {2.0, -1.1}, {2.0, -0.4}});
    b.fence({2.0, 0.4}, {2.0, -0.4}, 2);
    b.lineTrigger(2, TOGGLE_STARTS_OFF, {1.6, -2.6}, {2.2, -2.0}, 0);
    b.wall({3.0, 1.1}, {3.0, 0.4});
    b.wall({3.0, -1.1}, {3.0, -0.4});
    b.fence({3.0, 0.4}, {3.0, -0.4}, 3);
    b.lineTrigger(3, INVERTED_SWITCH, {2.5, -0.6}, {2.5, 0.6}, 3000);

    b.repulsor({3.0, 3.0}, 1.0);
    b.repulsor({-3.0, -3.0}, 1.0);
    b.repulsor({3.0, -3.0}, 1.0);

    b.player({0, -1.9});
    b.monster({-2.4, 2.8});
    b.monster({2.8, 2.6});
    b.monster({-1.7, -2.4});
    b.ball({-0.35, 0.2});
    b.ball({0.35, -0.2});
    b.ball({0, 3.4});
    b.ball({0, -3.4});
    b.ball({3.5, 0});
    b.ball({-3.6, 0});
    b.ball({2.6, -3.0});
}

}  // namespace

const std::vector<CLevelDef> SHIPPED_LEVELS = {
    {"level0", buildLevel0, 3.0}, {"level1", buildLevel1, 3.0}, {"level2", buildLevel2, 3.5},
    {"level3", buildLevel3, 3.5}, {"level4", buildLevel4, 4.0},
};
