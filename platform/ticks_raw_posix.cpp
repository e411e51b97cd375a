/*
 * Reads the POSIX monotonic clock, which setting the system's date does not move.
 */
#include "platform/ticks_raw.h"

#include <time.h>

unsigned rawTicksMs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // The cast keeps the count modulo 2^32.
    return static_cast<unsigned>(ts.tv_sec * 1000u + ts.tv_nsec / 1000000u);
}

uint64_t rawTicksNs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
}
