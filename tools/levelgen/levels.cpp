// The fifteen shipped levels. The first five are a ramp in which each adds
// one thing to what came before, and shows it in the first view (the camera
// looks from the hero towards the first monster): the chase itself, gates
// and switches, holes and islands, timers and toggles, secret walls and
// repulsors. The ten after them combine those, in the order the level bot
// finds them harder (docs/LEVELBOT.md). Posts mark every trigger line, which
// the game view does not draw.
//
// Every monster starts out of the hero's immediate reach, in a lair that
// balls cannot roll into (so none dies during the countdown); every pen a
// gate can close holds a way to open it again.

#include "tools/levelgen/level_builder.h"

namespace {

enum { TIMER = 0, SWITCH = 1, INVERTED_SWITCH = 2, TOGGLE_STARTS_ON = 3, TOGGLE_STARTS_OFF = 4 };

struct CSpan {
    double m_dFrom, m_dTo;
};

// A chasm from border to border between the heights y0 < y1, crossed by
// bridges (spans of x, left to right). Its edges and the bridges' sides are
// bevelled so that balls stay out of it; entities that roll in anyway are
// put back where they last stood.
void chasm(CLevelBuilder& b, double y0, double y1, double x, std::initializer_list<CSpan> bridges)
{
    b.hole({{-x, y1}, {x, y1}, {x, y0}, {-x, y0}});
    double from = -x;
    for (const CSpan& s : bridges) {
        b.island({{s.m_dFrom, y0}, {s.m_dTo, y0}, {s.m_dTo, y1}, {s.m_dFrom, y1}});
        b.bevel({from, y1}, {s.m_dFrom, y1});
        b.bevel({from, y0}, {s.m_dFrom, y0});
        b.bevel({s.m_dFrom, y1}, {s.m_dFrom, y0});
        b.bevel({s.m_dTo, y1}, {s.m_dTo, y0});
        from = s.m_dTo;
    }
    b.bevel({from, y1}, {x, y1});
    b.bevel({from, y0}, {x, y0});
}

// A square vault of secret walls (balls bounce off them, the hero and the
// monsters roll through), marked by posts at its corners.
void vault(CLevelBuilder& b, double x0, double y0, double x1, double y1)
{
    b.secretWall({x0, y0}, {x1, y0});
    b.secretWall({x1, y0}, {x1, y1});
    b.secretWall({x1, y1}, {x0, y1});
    b.secretWall({x0, y1}, {x0, y0});
    b.post({x0, y0});
    b.post({x1, y0});
    b.post({x1, y1});
    b.post({x0, y1});
}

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
    // The monster's den on the right, a ball's width clear of its lair.
    b.walls({{3.2, -1.2}, {1.5, -1.2}, {1.5, -0.1}});

    b.player({0, -2.4});
    b.monster({2.3, -0.4});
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
    b.monster({1.2, 0.2});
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
    b.wall({-2.6, 2.0}, {-2.0, 2.6});
    b.wall({2.6, 2.0}, {2.0, 2.6});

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


// The second ramp combines what the first taught.

// Gates on timers across a chasm: each bridge is shut by a gate that opens
// for 4 s in 8, the two in turn.
void buildGatedBridges(CLevelBuilder& b)
{
    chasm(b, -0.35, 0.35, 3.5, {{-2.6, -1.4}, {1.4, 2.6}});
    b.fence({-2.6, 0}, {-1.4, 0}, 0);
    b.fence({2.6, 0}, {1.4, 0}, 1);
    b.timer(0, 0, 4000, 4000);
    b.timer(1, 4000, 4000, 4000);

    b.player({0, -2.6});
    b.monster({-0.6, 1.4});
    b.monster({2.4, 2.3});
    b.ball({-2.0, 2.4});
    b.ball({1.4, 2.9});
    b.ball({-2.4, -1.6});
    b.ball({2.4, -1.6});
    b.ball({0, 2.9});
    b.ball({-0.9, -1.2});
}

// Two vaults of secret walls hold the balls; repulsors in the corners chase
// them off the walls. Two monsters wait at the top.
void buildTwoVaults(CLevelBuilder& b)
{
    vault(b, -2.9, -0.7, -1.3, 0.9);
    vault(b, 1.3, -0.7, 2.9, 0.9);
    b.repulsor({-2.9, 0.9}, 0.8);
    b.repulsor({2.9, 0.9}, 0.8);
    b.repulsor({-2.9, -0.7}, 0.8);
    b.repulsor({2.9, -0.7}, 0.8);

    b.player({0, -2.4});
    b.monster({-1.6, 1.9});
    b.monster({1.6, 1.9});
    b.monster({0, 2.7});
    b.ball({-2.3, 0.4});
    b.ball({-1.9, -0.2});
    b.ball({-2.4, -0.3});
    b.ball({2.3, 0.4});
    b.ball({1.9, -0.2});
    b.ball({2.4, -0.3});
    b.ball({0, 0.4});
    b.ball({-2.1, 2.9});
    b.ball({2.1, 2.9});
    b.ball({-2.6, -2.2});
    b.ball({2.6, -2.2});
}

// An island in a moat, reached by two bridges. The switch before the hero
// opens the south gate for 12 s; the north gate opens by itself for 3 s in
// 8, so nobody is ever shut on the island.
void buildMoatIsland(CLevelBuilder& b)
{
    const double o = 1.6, i = 1.0, w = 0.45;
    b.hole({{-o, o}, {o, o}, {o, -o}, {-o, -o}});
    b.island({{-i, -i}, {i, -i}, {i, i}, {-i, i}});
    b.island({{-w, -o}, {w, -o}, {w, -i}, {-w, -i}});
    b.island({{-w, i}, {w, i}, {w, o}, {-w, o}});
    // The moat's banks, both sides, with gaps for the bridges.
    b.bevels({{-w, -o}, {-o, -o}, {-o, o}, {-w, o}});
    b.bevels({{w, -o}, {o, -o}, {o, o}, {w, o}});
    b.bevels({{-w, -i}, {-i, -i}, {-i, i}, {-w, i}});
    b.bevels({{w, -i}, {i, -i}, {i, i}, {w, i}});
    b.bevel({-w, -o}, {-w, -i});
    b.bevel({w, -o}, {w, -i});
    b.bevel({-w, i}, {-w, o});
    b.bevel({w, i}, {w, o});
    b.fence({-w, -o}, {w, -o}, 0);
    b.fence({w, o}, {-w, o}, 1);
    b.lineTrigger(0, SWITCH, {-1.4, -2.3}, {-0.6, -2.3}, 12000);
    b.timer(1, 2000, 3000, 5000);

    b.player({0, -2.8});
    b.monster({2.45, -0.4});
    b.ball({-0.5, 0.5});
    b.ball({0.5, -0.4});
    b.ball({2.7, 1.2});
    b.ball({-2.7, 0.0});
}

// Pits without bevels stop whoever rolls in; two monsters hunt among them,
// and a gate on a timer opens the pen at the top.
void buildPits(CLevelBuilder& b)
{
    for (double x : {-1.8, 0.0, 1.8}) {
        b.hole({{x - 0.3, -0.4}, {x + 0.3, -0.4}, {x + 0.3, -1.0}, {x - 0.3, -1.0}});
    }
    for (double x : {-0.9, 0.9}) {
        b.hole({{x - 0.3, 0.9}, {x + 0.3, 0.9}, {x + 0.3, 0.3}, {x - 0.3, 0.3}});
    }
    b.wall({-1.0, 2.1}, {-1.0, 3.5});
    b.wall({1.0, 2.1}, {1.0, 3.5});
    b.fence({-1.0, 2.1}, {0.0, 2.1}, 0);
    b.fence({1.0, 2.1}, {0.0, 2.1}, 0);
    b.timer(0, 1000, 3500, 5500);

    b.player({0, -2.6});
    b.monster({-2.7, 1.2});
    b.monster({2.7, 1.2});
    b.ball({0, 2.8});
    b.ball({-2.6, -2.4});
    b.ball({2.6, -2.4});
    b.ball({0, -0.1});
    b.ball({-2.6, 0.2});
}

// Toggles across a chasm: the left bridge's gate flips each time the hero
// crosses the line before it, the right one is an inverted switch (open but
// for 6 s after its line is crossed). One monster.
void buildToggleBridges(CLevelBuilder& b)
{
    chasm(b, 0.0, 0.7, 3.5, {{-2.7, -1.5}, {1.5, 2.7}});
    b.fence({-2.7, 0.35}, {-1.5, 0.35}, 0);
    b.fence({2.7, 0.35}, {1.5, 0.35}, 1);
    b.lineTrigger(0, TOGGLE_STARTS_OFF, {-1.2, -0.6}, {-1.2, -1.6}, 0);
    b.lineTrigger(1, INVERTED_SWITCH, {1.2, 1.2}, {1.2, 2.2}, 6000);

    b.player({1.2, -2.8});
    b.monster({-2.3, 2.6});
    b.ball({-1.0, 2.6});
    b.ball({2.2, 2.6});
    b.ball({0, 2.8});
    b.ball({2.4, -1.4});
    b.ball({0.4, -0.9});
}

// Two monsters in an open field behind screens; balls everywhere. The near
// one comes at once, down the open gap beside the left screen; the far one
// waits behind the right screen, out of the start's pull. The early losses
// hang on the details: with a screen at the start's height on the right (a
// pocket the hero fled into), with the near one sliding along the left
// screen first, or with it starting 0.14 further down-left, one attempt in
// ten to one in five was lost within 5 s of GO (docs/LEVELBOT.md). With
// fewer balls and no screen at the top the field was easier than the levels
// either side of it.
void buildOpenField(CLevelBuilder& b)
{
    b.wall({-2.4, -0.6}, {-1.2, -0.6});
    b.wall({1.2, 0.3}, {2.4, 0.3});
    b.wall({-0.6, 0.3}, {0.6, 0.3});
    b.wall({-0.6, 2.2}, {0.6, 2.2});

    b.player({0, -2.6});
    b.monster({-1.6, 0.9});
    b.monster({1.8, 2.1});
    b.ball({-1.8, -1.4});
    b.ball({1.8, -1.4});
    b.ball({-0.9, 0.1});
    b.ball({0.9, 0.1});
    b.ball({0, 1.4});
    b.ball({-3.0, -0.4});
    b.ball({3.0, -0.4});
    b.ball({-1.2, 2.9});
    b.ball({1.2, 2.9});
    b.ball({2.7, -2.5});
    b.ball({-2.7, 2.4});
    b.ball({2.9, 0.9});
    b.ball({-2.7, -2.5});
    b.ball({0.3, 2.6});
    b.ball({-3.1, 1.0});
    b.ball({3.1, 1.6});
}

// An island in a vault: the moat's island holds secret walls that keep its
// balls in, a repulsor at its heart drives them to the walls, and a bridge
// on each side is shut by a gate open 5 s in 8. One monster.
void buildVaultIsland(CLevelBuilder& b)
{
    const double o = 1.7, i = 1.1, w = 0.4;
    b.hole({{-o, o}, {o, o}, {o, -o}, {-o, -o}});
    b.island({{-i, -i}, {i, -i}, {i, i}, {-i, i}});
    b.island({{-o, -w}, {-i, -w}, {-i, w}, {-o, w}});
    b.island({{i, -w}, {o, -w}, {o, w}, {i, w}});
    b.bevels({{-o, w}, {-o, o}, {o, o}, {o, w}});
    b.bevels({{-o, -w}, {-o, -o}, {o, -o}, {o, -w}});
    b.bevels({{-i, w}, {-i, i}, {i, i}, {i, w}});
    b.bevels({{-i, -w}, {-i, -i}, {i, -i}, {i, -w}});
    b.bevel({-o, w}, {-i, w});
    b.bevel({-o, -w}, {-i, -w});
    b.bevel({i, w}, {o, w});
    b.bevel({i, -w}, {o, -w});
    b.fence({-o, -w}, {-o, w}, 0);
    b.fence({o, w}, {o, -w}, 1);
    b.timer(0, 0, 5000, 3000);
    b.timer(1, 4000, 5000, 3000);
    vault(b, -0.8, -0.8, 0.8, 0.8);
    b.repulsor({0, 0}, 0.6);

    b.player({-1.0, -2.9});
    b.monster({2.55, -1.1});
    b.ball({-0.4, 0.4});
    b.ball({0.4, -0.4});
    b.ball({-2.7, -1.5});
}

// Three monsters, one of them shut in a pen whose gate opens by itself for
// 3 s in 9; a chasm with one bridge splits the field.
void buildPennedMonster(CLevelBuilder& b)
{
    chasm(b, -0.7, -0.1, 3.5, {{-0.7, 0.7}});
    b.walls({{-3.5, 1.0}, {-1.6, 1.0}, {-1.6, 2.5}});
    b.fence({-1.6, 3.5}, {-1.6, 2.5}, 0);
    b.timer(0, 2000, 3000, 6000);

    b.player({0, -2.6});
    b.monster({-2.55, 1.8});
    b.monster({2.3, 1.5});
    b.monster({2.5, -2.1});
    b.ball({-2.7, 0.6});
    b.ball({0, 1.2});
    b.ball({1.2, 2.7});
    b.ball({-2.2, -1.8});
    b.ball({1.4, 0.6});
}

// Two islands, each reached by one bridge that a switch on the near bank
// opens for 10 s; a gate on a timer on the other side of each lets the hero
// out. One monster, between them.
void buildTwoIslands(CLevelBuilder& b)
{
    for (double c : {-1.8, 1.8}) {
        const double o = 1.0, i = 0.5;
        b.hole({{c - o, 1.9}, {c + o, 1.9}, {c + o, -0.1}, {c - o, -0.1}});
        b.island({{c - i, 0.4}, {c + i, 0.4}, {c + i, 1.4}, {c - i, 1.4}});
        b.island({{c - 0.3, -0.1}, {c + 0.3, -0.1}, {c + 0.3, 0.4}, {c - 0.3, 0.4}});
        b.island({{c - 0.3, 1.4}, {c + 0.3, 1.4}, {c + 0.3, 1.9}, {c - 0.3, 1.9}});
        b.bevels({{c - 0.3, -0.1}, {c - o, -0.1}, {c - o, 1.9}, {c - 0.3, 1.9}});
        b.bevels({{c + 0.3, -0.1}, {c + o, -0.1}, {c + o, 1.9}, {c + 0.3, 1.9}});
        b.bevels({{c - 0.3, 0.4}, {c - i, 0.4}, {c - i, 1.4}, {c - 0.3, 1.4}});
        b.bevels({{c + 0.3, 0.4}, {c + i, 0.4}, {c + i, 1.4}, {c + 0.3, 1.4}});
        b.bevel({c - 0.3, -0.1}, {c - 0.3, 0.4});
        b.bevel({c + 0.3, -0.1}, {c + 0.3, 0.4});
        b.bevel({c - 0.3, 1.4}, {c - 0.3, 1.9});
        b.bevel({c + 0.3, 1.4}, {c + 0.3, 1.9});
    }
    b.fence({-2.1, -0.1}, {-1.5, -0.1}, 0);
    b.fence({1.5, -0.1}, {2.1, -0.1}, 1);
    b.fence({-1.5, 1.9}, {-2.1, 1.9}, 2);
    b.fence({2.1, 1.9}, {1.5, 1.9}, 2);
    b.lineTrigger(0, SWITCH, {-2.3, -1.2}, {-1.3, -1.2}, 10000);
    b.lineTrigger(1, SWITCH, {1.3, -1.2}, {2.3, -1.2}, 10000);
    b.timer(2, 1000, 3000, 5000);

    b.player({0, -2.7});
    b.monster({0, 1.4});
    b.ball({-1.8, 0.9});
    b.ball({1.8, 0.9});
    b.ball({-2.6, -2.6});
    // A screen keeps the monster from coming straight at the start.
    b.wall({-0.6, 0.2}, {0.6, 0.2});
}

// Everything at once: a chasm whose bridges open on timers, a vault with
// repulsors beyond it, three monsters.
void buildFinale(CLevelBuilder& b)
{
    chasm(b, -0.6, 0.0, 3.5, {{-2.7, -1.7}, {-0.5, 0.5}, {1.7, 2.7}});
    b.fence({-2.7, -0.3}, {-1.7, -0.3}, 0);
    b.fence({-0.5, -0.3}, {0.5, -0.3}, 1);
    b.fence({2.7, -0.3}, {1.7, -0.3}, 2);
    b.timer(0, 0, 3500, 5000);
    b.timer(1, 3000, 3500, 5000);
    b.timer(2, 6000, 3500, 5000);
    vault(b, -0.9, 0.9, 0.9, 2.5);
    b.repulsor({-0.9, 2.5}, 0.7);
    b.repulsor({0.9, 2.5}, 0.7);
    b.repulsor({0, 0.9}, 0.5);

    b.player({0, -2.7});
    b.monster({-2.4, 2.2});
    b.monster({2.4, 2.2});
    b.monster({-2.5, -2.1});
    b.ball({-0.4, 1.7});
    b.ball({0.4, 1.9});
    b.ball({-2.4, 0.6});
    b.ball({2.4, 0.6});
    b.ball({0, 3.0});
    b.ball({2.5, -2.2});
    b.ball({-1.0, -1.6});
}

}  // namespace

const std::vector<CLevelDef> SHIPPED_LEVELS = {
    {"level0", buildLevel0, 3.0,
     "Herd the balls into the monster: only a monster destroys a ball. It waits just out of range; come near "
     "and it follows you."},
    {"level1", buildLevel1, 3.2,
     "A ball waits in the pen at the top. The line between the posts before you opens its left door for 20 s; "
     "the line inside opens the right one."},
    {"level2", buildLevel2, 3.5,
     "A chasm splits the arena: cross it on the bridges. Its bevelled edges keep the balls out, but the two "
     "pits by the start stop you dead."},
    {"level3", buildLevel3, 3.5,
     "The top pen opens by itself 3 s in every 10. The line at the left flips the bottom pen's front gate; its "
     "back gate opens on a timer."},
    {"level4", buildLevel4, 3.5,
     "Three balls bounce in a vault whose walls only balls feel: you and the monsters roll through them. "
     "Three monsters; repulsors chase balls from the corners."},
    {"level5", buildToggleBridges, 3.5,
     "The left gate flips each time you cross the line before it; the right one shuts for 6 s after you "
     "cross its line."},
    {"level6", buildTwoVaults, 3.5,
     "Two vaults hold balls that cannot leave them; repulsors drive them off the corners. Lead the three "
     "monsters in: they roll through vault walls."},
    {"level7", buildGatedBridges, 3.5,
     "Each bridge over the chasm is shut by a gate that opens 4 s in 8, the two in turn. Time the crossing; "
     "two monsters wait beyond."},
    {"level8", buildTwoIslands, 3.5,
     "Two islands: the line below each opens its bridge's gate for 10 s, and a gate on the far side opens "
     "3 s in 8 to let you out. The monster waits between them."},
    {"level9", buildOpenField, 3.5,
     "Two monsters behind low screens in an open field full of balls: the near one comes at once, the far "
     "one waits. Both together will corner you."},
    {"level10", buildMoatIsland, 3.5,
     "Balls wait on an island in a moat. The line before you opens the south gate for 12 s; the north gate "
     "opens by itself 3 s in 8."},
    {"level11", buildVaultIsland, 3.5,
     "The island's balls are held in by secret walls, a repulsor at its heart. Its two bridges' gates open "
     "5 s in 8, in turn."},
    {"level12", buildFinale, 3.5,
     "Bridges whose gates open in turn, a vault with repulsors beyond them, and three monsters."},
    {"level13", buildPennedMonster, 3.5,
     "Three monsters, one shut in a pen that opens 3 s in 9. A chasm with a single bridge splits the field."},
    {"level14", buildPits, 3.5,
     "Pits without bevels stop whoever rolls in, monsters too. Two monsters hunt among them; the pen at the "
     "top opens 3.5 s in 9."},
};
