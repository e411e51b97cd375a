#include "platform/ticks_raw.h"

#include <windows.h>

unsigned rawTicksMs() { return static_cast<unsigned>(GetTickCount()); }

uint64_t rawTicksNs()
{
    LARGE_INTEGER frequency, count;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&count);
    // Split so that the product does not overflow at high counter rates.
    const uint64_t f = static_cast<uint64_t>(frequency.QuadPart), c = static_cast<uint64_t>(count.QuadPart);
    return c / f * 1000000000u + c % f * 1000000000u / f;
}
