#include "app/frame_clock.h"

#include "platform/ticks.h"

int s_iLastFrameTicks = -1;
int s_iFrameMs = 0;

bool measureFrame()
{
    const int now = ticks::now();
    if (s_iLastFrameTicks < 0)
        s_iLastFrameTicks = now;
    if (now - s_iLastFrameTicks <= 0)
        return false;
    s_iFrameMs = now - s_iLastFrameTicks;
    if (s_iFrameMs > FRAME_MAX_MS)
        s_iFrameMs = FRAME_MAX_MS;
    s_iLastFrameTicks = now;
    return true;
}

double frameFactor()
{
    if (s_iLastFrameTicks < 0)
        measureFrame();
    return s_iFrameMs * 0.03333333333333333;
}
