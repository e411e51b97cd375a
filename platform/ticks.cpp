#include "platform/ticks.h"

#include <SDL/SDL.h>

namespace {
bool s_bManual = false;
// Unsigned, so that advancing past 2^31 wraps as SDL's counter does.
Uint32 s_iManualTicks = 0;
bool s_bHeld = false;
// The source's count when the hold began, and all the time held before.
Uint32 s_iHeldAt = 0;
Uint32 s_iHeldTotal = 0;

Uint32 sourceTicks() { return s_bManual ? s_iManualTicks : SDL_GetTicks(); }

// A new source starts a new count: now() is then exactly what it gives.
void forgetHold()
{
    s_bHeld = false;
    s_iHeldTotal = 0;
}

// The int that has the same 32 bits (two's complement), without relying on
// the implementation's conversion of out-of-range values.
int toStamp(Uint32 value)
{
    return value <= 0x7fffffffu ? static_cast<int>(value)
                                : -static_cast<int>(~value) - 1;
}
}  // namespace

namespace ticks {

int now() { return toStamp((s_bHeld ? s_iHeldAt : sourceTicks()) - s_iHeldTotal); }

int elapsed(int from, int to) { return toStamp(static_cast<Uint32>(to) - static_cast<Uint32>(from)); }

int since(int stamp) { return elapsed(stamp, now()); }

int later(int stamp, int ms) { return toStamp(static_cast<Uint32>(stamp) + static_cast<Uint32>(ms)); }

void setManual(int value)
{
    s_bManual = true;
    s_iManualTicks = static_cast<Uint32>(value);
    forgetHold();
}

void advance(int ms) { s_iManualTicks += static_cast<Uint32>(ms); }
void setAutomatic()
{
    s_bManual = false;
    forgetHold();
}
bool isManual() { return s_bManual; }

void hold()
{
    if (s_bHeld)
        return;
    s_iHeldAt = sourceTicks();
    s_bHeld = true;
}

void release()
{
    if (!s_bHeld)
        return;
    s_iHeldTotal += sourceTicks() - s_iHeldAt;
    s_bHeld = false;
}

bool isHeld() { return s_bHeld; }

}  // namespace ticks
