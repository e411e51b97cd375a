/*
 * Derives the dialog's texts and enabled flags from the launcher's state alone: hosting picks the
 * status, host line and button text, and each flag has its own test.
 */
#include "launcher/control_state.h"

#include "launcher/discovery_datagram.h"

std::string hostingStatus(const std::string& name)
{
    return "Hosting session \"" + utf8Prefix(name, LAUNCHER_STATUS_NAME_MAX) + "\"";
}

CControlState controlState(const CLauncherState& state)
{
    CControlState c;
    if (state.m_bHosting) {
        c.m_sStatus = hostingStatus(state.m_sHostedName);
        c.m_sHostListLine = "Disabled while connected.";
    } else {
        c.m_sStatus = "Server not running.";
        c.m_sHostListLine = "Click \"Search\" to find hosts.";
        c.m_sHostButton = "&Host...";
    }
    c.m_bSearchEnabled = !state.m_bHosting;
    // Hosting wins over the tick: both tests must pass.
    c.m_bAddressEnabled = state.m_bKnowWhere && !state.m_bHosting;
    c.m_bLevelListEnabled = state.m_bUseLevel;
    c.m_bHostJoinEnabled = !state.m_bGameRunning;
    return c;
}
