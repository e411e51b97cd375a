#ifndef VORBIX_PLATFORM_VIDEO_DRIVER_H
#define VORBIX_PLATFORM_VIDEO_DRIVER_H

#include <string>

// Which SDL video driver the game window comes from. Left to itself, SDL 1.2
// falls back to text-terminal drivers when no window system answers, and the
// game then stops with a colour-depth complaint that sends the player to the
// wrong fix. The game draws with OpenGL, which only a window system offers.

// Before SDL_Init: ask for the platform's window-system driver unless the
// user named one in SDL_VIDEODRIVER.
void chooseWindowVideoDriver();

// After SDL_Init: true when the driver SDL picked draws text, not pixels.
bool isTextModeVideoDriver(const char* driverName);

// The display the game tried to open, as the player would name it (the
// X display name, or a plain word when none is set).
std::string displayDescription();

#endif
