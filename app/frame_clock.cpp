#include "app/frame_clock.h"

#include "platform/ticks.h"

int s_iLastFrameTicks = -1;
int s_iFrameMs = 0;

bool measureFrame()
{
    // Only the exact value -1 means "never read": after 2^31 ms of uptime
    // every tick count is negative and must still step. A real stamp of -1
    // (once per 2^32 ms) costs a single millisecond-long pass without a step.
    const int now = ticks::now();
    if (s_iLastFrameTicks == -1)
        s_iLastFrameTicks = now;
    const int elapsed = ticks::elapsed(s_iLastFrameTicks, now);
    if (elapsed <= 0)
        return false;
    s_iFrameMs = elapsed > FRAME_MAX_MS ? FRAME_MAX_MS : elapsed;
    s_iLastFrameTicks = now;
    return true;
}

double frameFactor()
{
    if (s_iLastFrameTicks == -1)
        measureFrame();
    return s_iFrameMs * 0.03333333333333333;
}
