/*
 * Steers SDL's choice of video driver through the environment, recognises drivers without a
 * window, and words the X display for messages.
 */
#include "platform/video_driver.h"

#include <cstdlib>
#include <cstring>

void chooseWindowVideoDriver()
{
    // An empty value counts as unset, which is why setenv is told to overwrite.
    const char* named = std::getenv("SDL_VIDEODRIVER");
    if (!named || !*named)
        setenv("SDL_VIDEODRIVER", "x11", 1);
}

bool isTextModeVideoDriver(const char* driverName)
{
    static const char* const TEXT_DRIVERS[] = {"aalib", "caca", "dummy"};
    if (!driverName)
        return false;
    for (const char* text : TEXT_DRIVERS)
        if (std::strcmp(driverName, text) == 0)
            return true;
    return false;
}

std::string displayDescription()
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return "(DISPLAY is not set)";
    // A display of :0 is returned as ":0", quotes included.
    return std::string("\"") + display + "\"";
}
