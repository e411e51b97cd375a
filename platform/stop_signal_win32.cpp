/*
 * Keeps the latest console event in an atomic, because Windows calls the handler on a thread of
 * its own while the program polls the value.
 */
#include "platform/stop_signal.h"

#include <windows.h>

#include <atomic>

namespace {

// -1 stands for no event, since CTRL_C_EVENT is 0.
std::atomic<int> s_iStopEvent{-1};

BOOL WINAPI onConsoleEvent(DWORD event)
{
    s_iStopEvent = static_cast<int>(event);
    // Handled: the process is not ended at once but leaves its loop.
    return TRUE;
}

}  // namespace

void installStopSignals() { SetConsoleCtrlHandler(onConsoleEvent, TRUE); }

bool stopRequested() { return s_iStopEvent >= 0; }

const char* stopSignalName()
{
    switch (s_iStopEvent.load()) {
    case -1:
        return "";
    case CTRL_C_EVENT:
        return "Ctrl+C";
    case CTRL_BREAK_EVENT:
        return "Ctrl+Break";
    case CTRL_CLOSE_EVENT:
        return "console closed";
    default:
        return "system shutdown";
    }
}
