#include "platform/video_driver.h"

#include <cstring>

// Windows has one window system and SDL's drivers for it all draw pixels.
void chooseWindowVideoDriver() {}

bool isTextModeVideoDriver(const char* driverName)
{
    return driverName && std::strcmp(driverName, "dummy") == 0;
}

std::string displayDescription() { return "(the desktop)"; }
