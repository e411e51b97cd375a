#ifndef VORBIX_GFX_HUD_H
#define VORBIX_GFX_HUD_H

// The timing rules of the HUD, kept apart from the drawing so that they can
// be checked without reading pixels. The drawing itself is CGame::drawHud,
// drawFlash, drawNameBox and drawStats (gfx/hud.cpp).

#include <cstddef>

// A time in ms split as the clocks show it: minutes, seconds and tenths,
// each wrapped to two digits (the tenths count wraps at 100).
struct CClockFields {
    int minutes;
    int seconds;
    int tenths;
};
CClockFields clockFields(int ms);
// "%02d:%02d:%02d" of clockFields(ms).
void formatClock(int ms, char* out, std::size_t size);

// Blinking texts show while (ticks / period) is odd.
bool isBlinkOn(int ticks, int period);

// What the start countdown shows `elapsed` ms into a countdown of `duration`
// ms (5000 for the first start of a single-player level, else 2000). The
// last four seconds of the 5000 ms countdown show 3, 2, 1 and "GO!"; the
// 2000 ms countdown only shows its "GO!" second.
struct CCountdownFrame {
    bool visible;     // false during the first second and once it is over
    bool finished;    // more than `duration` ms have passed: play starts
    int number;       // 3, 2, 1, or 0 for "GO!"
    int sound;        // index of the sound of this number: 0..2 ticks, 3 go
    double fraction;  // 0..1 through the current second: fades and grows the text
    char text[12];  // "GO!" or a number
};
CCountdownFrame countdownFrame(int elapsed, int duration);
// Countdown length for a start.
int countdownDuration(bool firstStart, bool networkGame);

// Grey level added by the full-screen flash `elapsed` ms after it started,
// at the given intensity; 0 when it adds nothing. The intro's flash instead
// whitens the screen during the intro's last second and stays at full
// intensity after it.
double flashGrey(int elapsed, double intensity, bool intro);

#endif
