#ifndef VORBIX_PLATFORM_TICKS_H
#define VORBIX_PLATFORM_TICKS_H

// The one millisecond clock of the program. Every timer, time stamp and the
// frame clock read it; nothing calls SDL_GetTicks directly. Tests switch it
// to manual mode and drive it, so that physics, triggers, countdowns and
// replays run deterministically.
//
// The count is SDL's 32-bit millisecond counter seen as an int: after 2^31 ms
// (24.8 days) of uptime it goes negative, after 2^32 it starts again at 0.
// Time stamps are therefore compared only through elapsed(), which is right
// across the wrap and never overflows.

namespace ticks {

// Milliseconds since start-up (SDL's tick count), or the manual value.
int now();

// Milliseconds from the stamp `from` to the stamp `to`, modulo 2^32 and read
// as a signed count: right for any two stamps less than 2^31 ms apart.
int elapsed(int from, int to);
// elapsed(stamp, now()).
int since(int stamp);
// The stamp `ms` milliseconds after (or, negative, before) `stamp`.
int later(int stamp, int ms);

// Manual mode: now() returns the value set here until manual mode ends.
// Both switches end any hold and forget the time held.
void setManual(int value);
void advance(int ms);
void setAutomatic();
bool isManual();

// Held: now() stands still until release(), and the time held is cut out of
// the count for good, so that every timer and time stamp read from it goes
// on after a pause as if the pause had not been. Holding twice is holding.
void hold();
void release();
bool isHeld();

}  // namespace ticks

#endif
