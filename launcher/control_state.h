#ifndef VORBIX_LAUNCHER_CONTROL_STATE_H
#define VORBIX_LAUNCHER_CONTROL_STATE_H

#include <string>

// What the dialog's controls show and allow, from the launcher's state: the
// one place the rules live, so the view only copies them onto widgets.
struct CLauncherState {
    bool m_bHosting = false;
    std::string m_sHostedName;   // the advertised name while hosting
    bool m_bKnowWhere = false;   // "I know where to search !"
    bool m_bUseLevel = false;
    bool m_bGameRunning = false;
};

struct CControlState {
    std::string m_sStatus;
    std::string m_sHostListLine;  // the single line the host list shows
    std::string m_sHostButton;    // empty: left as it is
    bool m_bSearchEnabled;
    bool m_bAddressEnabled;
    bool m_bLevelListEnabled;
    bool m_bHostJoinEnabled;
};

enum { LAUNCHER_STATUS_NAME_MAX = 40 };

CControlState controlState(const CLauncherState& state);

// "Hosting session \"" + at most 40 characters of the name + "\"".
std::string hostingStatus(const std::string& name);

#endif
