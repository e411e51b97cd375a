#ifndef VORBIX_LAUNCHER_DIALOG_H
#define VORBIX_LAUNCHER_DIALOG_H

// Runs the launcher dialog until it is closed; returns the program's exit
// code.
int runLauncherDialog(int argc, char** argv);

#endif
