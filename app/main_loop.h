#ifndef VORBIX_APP_MAIN_LOOP_H
#define VORBIX_APP_MAIN_LOOP_H

// Drains SDL's event queue and hands keys and mouse to g_pGame. The window's
// close button saves the progress and ends the program with exit code 0.
void pumpEvents();

// g_pGame->draw(), the screenshots asked for during the frame (taken from the
// finished picture: the back buffer is undefined after a swap), then the swap.
void drawFrame();

#endif
