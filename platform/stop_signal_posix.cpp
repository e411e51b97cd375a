#include "platform/stop_signal.h"

#include <signal.h>

namespace {

volatile sig_atomic_t s_iStopSignal = 0;

void onStopSignal(int signal) { s_iStopSignal = signal; }

}  // namespace

void installStopSignals()
{
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a wait in progress returns early, so the stop is seen at once.
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool stopRequested() { return s_iStopSignal != 0; }

const char* stopSignalName()
{
    switch (s_iStopSignal) {
    case 0:
        return "";
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    default:
        return "signal";
    }
}
