#ifndef VORBIX_PLATFORM_STOP_SIGNAL_H
#define VORBIX_PLATFORM_STOP_SIGNAL_H

// A program without a window is stopped by the system: SIGINT and SIGTERM on
// POSIX, Ctrl+C, Ctrl+Break and the console's close on Windows. After
// installStopSignals() such a request only raises a flag, which the program
// reads between its steps and answers by ending in order.
void installStopSignals();

// True once a stop was asked for; stopSignalName() names what asked
// ("SIGTERM", "SIGINT", ...), empty before.
bool stopRequested();
const char* stopSignalName();

#endif
