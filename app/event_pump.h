#ifndef VORBIX_APP_EVENT_PUMP_H
#define VORBIX_APP_EVENT_PUMP_H

// Drains SDL's event queue and hands keys and mouse to g_pGame. The window's
// close button saves the progress and ends the program with exit code 0.
void pumpEvents();

#endif
