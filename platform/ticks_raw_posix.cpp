#include "platform/ticks_raw.h"

#include <time.h>

unsigned rawTicksMs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<unsigned>(ts.tv_sec * 1000u + ts.tv_nsec / 1000000u);
}
