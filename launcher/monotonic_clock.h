#ifndef VORBIX_LAUNCHER_MONOTONIC_CLOCK_H
#define VORBIX_LAUNCHER_MONOTONIC_CLOCK_H

#include <chrono>
#include <cstdint>

// Milliseconds of a clock that never jumps: search windows and the answer
// rate must not stretch or shrink when the wall clock is set.
inline std::int64_t monotonicMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

#endif
