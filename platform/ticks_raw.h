#ifndef VORBIX_PLATFORM_TICKS_RAW_H
#define VORBIX_PLATFORM_TICKS_RAW_H

// The operating system's monotonic clock in milliseconds, for the platform
// layer's own waits (which must not follow the game's controllable clock).
unsigned rawTicksMs();

#endif
