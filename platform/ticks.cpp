#include "platform/ticks.h"

#include <SDL/SDL.h>

namespace {
bool s_bManual = false;
int s_iManualTicks = 0;
}

namespace ticks {

int now() { return s_bManual ? s_iManualTicks : static_cast<int>(SDL_GetTicks()); }

void setManual(int value)
{
    s_bManual = true;
    s_iManualTicks = value;
}

void advance(int ms) { s_iManualTicks += ms; }
void setAutomatic() { s_bManual = false; }
bool isManual() { return s_bManual; }

}  // namespace ticks
