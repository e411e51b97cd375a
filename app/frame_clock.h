#ifndef VORBIX_APP_FRAME_CLOCK_H
#define VORBIX_APP_FRAME_CLOCK_H

// The frame clock: the one time base of the simulation. Every entity step in a
// frame reads the same s_iFrameMs, measured once per main-loop pass.

// Tick count at the last game step; -1 until the clock is first read.
extern int s_iLastFrameTicks;
// Milliseconds granted to the current step, 0 to 50.
extern int s_iFrameMs;

enum { FRAME_MAX_MS = 50 };

// Measures the step: s_iFrameMs = now - s_iLastFrameTicks, at most 50 (time
// beyond that is dropped: a slow machine runs slower, it does not take larger
// steps). Returns false, measuring nothing, while less than one millisecond
// has passed since the last step.
bool measureFrame();

// The simulation time step in units of 30 ms (a 30 ms frame gives 1.0).
double frameFactor();

#endif
