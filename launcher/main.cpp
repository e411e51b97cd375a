/*
 * Runs the launcher dialog and exits with its result.
 */
#include "launcher/dialog.h"

int main(int argc, char** argv)
{
    return runLauncherDialog(argc, argv);
}
