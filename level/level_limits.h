#ifndef VORBIX_LEVEL_LEVEL_LIMITS_H
#define VORBIX_LEVEL_LEVEL_LIMITS_H

// What the game accepts from a level file before it plays or draws it. The
// game's loader and levelcheck both apply this one test.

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

// An empty text when the level is within the limits; otherwise the first
// fault, naming the element: a scene size that is not finite, not above 0
// or above the cap, a coordinate that is not finite or lies too far out.
std::string levelLimitFault(const CLevel& level);

class CVertex;
// The test of one point, for whatever else places things in an arena of the
// given half-size (a peer's replicas): null when the point is within reach,
// else the fault.
const char* levelCoordinateFault(double sceneSize, const CVertex& point);

#endif
