#ifndef VORBIX_APP_DEDICATED_SERVER_H
#define VORBIX_APP_DEDICATED_SERVER_H

// `vorbix -dedicated`: the server of a network game with no window, no
// OpenGL, no sound and no X display. The choice is made here, at start:
// drawing is off (replicas get the null shader), sound is silent without a
// device, message boxes are text only, and the game has no player of its
// own (no hero, no monster, no name, no score). Everything else is the
// server the game already is: the same CGame, its messages and its step.
//
// The loop sleeps until a message arrives or the next step is due (a step
// every DEDICATED_STEP_MS), and starts the next match when a finished one
// has shown its statistics for DEDICATED_MATCH_PAUSE_MS and nobody pressed
// Space. SIGINT and SIGTERM end it in order: the connections are closed
// (every client says "Server disconnected !") and the program exits with 0.

// True when the command line asks for the dedicated server; read before
// anything else starts, since the normal start opens a window first.
bool asksForDedicatedServer(int argc, const char* const* argv);

enum { DEDICATED_STEP_MS = 10, DEDICATED_MATCH_PAUSE_MS = 10000 };

[[noreturn]] void runDedicatedServer(int argc, char** argv, const char* applicationVersion);

#endif
