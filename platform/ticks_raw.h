#ifndef VORBIX_PLATFORM_TICKS_RAW_H
#define VORBIX_PLATFORM_TICKS_RAW_H

#include <cstdint>

// The operating system's monotonic clock in milliseconds, for the platform
// layer's own waits (which must not follow the game's controllable clock).
unsigned rawTicksMs();

// The same clock in nanoseconds (its real resolution may be coarser), for
// measuring the program's own speed: never for game time.
uint64_t rawTicksNs();

#endif
