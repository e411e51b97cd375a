#ifndef VORBIX_LEVEL_LEVEL_LIMITS_H
#define VORBIX_LEVEL_LEVEL_LIMITS_H

// What the game accepts from a level file before it plays or draws it. The
// game's loader, levelcheck and the editor all apply these limits.

#include <cstddef>
#include <cstdio>
#include <string>

class CLevel;

// Half-size of the largest arena: far above any sensible one (the default is
// 2.5), low enough that the per-frame work that grows with the arena's area
// (the floor grid) stays bounded.
const double LEVEL_MAX_SCENE_SIZE = 100.0;
// How far outside the arena a coordinate may lie, in arena half-sizes:
// enough for decoration beyond the borders, not enough to overflow the
// collision arithmetic.
const double LEVEL_COORDINATE_REACH = 4.0;

// The largest level file: several times a file with every kind of element
// at its cap below (about 3 MB), so that a huge file is refused before its
// document is built in memory.
const long long LEVEL_MAX_FILE_BYTES = 16LL << 20;

// An empty text when the open file is no larger than LEVEL_MAX_FILE_BYTES;
// otherwise its size and the cap. The file's position goes back to its start.
std::string levelFileSizeFault(std::FILE* file);

// The kinds of element a level holds in numbers.
enum ELevelElement {
    LEVEL_WALLS,
    LEVEL_SECRET_WALLS,
    LEVEL_POSTS,
    LEVEL_GATES,
    LEVEL_REPULSORS,
    LEVEL_BALLS,
    LEVEL_MONSTERS,
    LEVEL_HOLES,
    LEVEL_HOLE_POINTS,  // of all holes together
    LEVEL_BEVELS,
    LEVEL_ELEMENT_KINDS
};

// The most of one kind a level may hold: a hundred times and more what any
// level of the game holds, low enough that loading, stepping and drawing the
// largest level stay quick.
struct SLevelElementCap {
    const char* member;  // the level's member that holds them
    const char* kind;    // what they are, in the plural
    size_t cap;
};
const SLevelElementCap& levelElementCap(ELevelElement kind);

// How many elements of the kind the level holds.
size_t levelElementCount(const CLevel& level, ELevelElement kind);

// An empty text when the level holds no more of any kind than its cap;
// otherwise the first kind above it, with the count and the cap.
std::string levelCountFault(const CLevel& level);

// An empty text when the level is within the limits; otherwise the first
// fault, naming the element: a count above its cap (as above), a scene size
// that is not finite, not above 0 or above the cap, a coordinate that is not
// finite or lies too far out.
std::string levelLimitFault(const CLevel& level);

class CVertex;
// The test of one point, for whatever else places things in an arena of the
// given half-size (a peer's replicas): null when the point is within reach,
// else the fault.
const char* levelCoordinateFault(double sceneSize, const CVertex& point);

#endif
