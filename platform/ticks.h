#ifndef VORBIX_PLATFORM_TICKS_H
#define VORBIX_PLATFORM_TICKS_H

// The one millisecond clock of the program. Every timer, time stamp and the
// frame clock read it; nothing calls SDL_GetTicks directly. Tests switch it
// to manual mode and drive it, so that physics, triggers, countdowns and
// replays run deterministically.

namespace ticks {

// Milliseconds since start-up (SDL's tick count), or the manual value.
int now();

// Manual mode: now() returns the value set here until manual mode ends.
void setManual(int value);
void advance(int ms);
void setAutomatic();
bool isManual();

}  // namespace ticks

#endif
