#include "platform/ticks_raw.h"

#include <windows.h>

unsigned rawTicksMs() { return static_cast<unsigned>(GetTickCount()); }
