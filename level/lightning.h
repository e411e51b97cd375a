#ifndef VORBIX_LEVEL_LIGHTNING_H
#define VORBIX_LEVEL_LIGHTNING_H

#include "math/vertex.h"

class CGame;

// A random value in [0, 1] from rand(), whatever the library's RAND_MAX (the
// flicker of the kill light and the jags of the bolts are scaled by it).
double randomUnit();

// The lightning of a kill: a few jagged bolts with branches, pulsing in the
// flash colour, for `duration` ms after startLightning().
struct CLightning {
    int segments = 6;
    int duration = 3000;
    int startTick = 0;
    bool done = true;
    bool redMode = false;
    CVertex from;
    CVertex to;

    void startLightning();
    // Draws one bolt from `from` to `to`; sets `done` once it is too old.
    void drawLightning(const CGame& game);

private:
    void bolt(const CVertex& a, const CVertex& b, int level);
};

#endif
