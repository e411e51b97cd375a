/*
 * Checks how the launcher's state is turned into what its window shows: texts, the host button's
 * label and which controls are enabled. state() packs flags into a CLauncherState, and
 * controlState derives everything from that value, so no window is needed. hostingStatus is also
 * tested alone for its length limit.
 */
#include "launcher/control_state.h"

#include <gtest/gtest.h>

namespace {

CLauncherState state(bool hosting, bool knowWhere, bool useLevel, bool running, const std::string& name = "")
{
    CLauncherState s;
    s.m_bHosting = hosting;
    s.m_sHostedName = name;
    s.m_bKnowWhere = knowWhere;
    s.m_bUseLevel = useLevel;
    s.m_bGameRunning = running;
    return s;
}

}  // namespace

TEST(ControlState, IdleAndHosting)
{
    const CControlState idle = controlState(state(false, false, false, false));
    EXPECT_EQ(idle.m_sStatus, "Server not running.");
    EXPECT_EQ(idle.m_sHostListLine, "Click \"Search\" to find hosts.");
    EXPECT_EQ(idle.m_sHostButton, "&Host...");
    EXPECT_TRUE(idle.m_bSearchEnabled);
    EXPECT_TRUE(idle.m_bHostJoinEnabled);

    const CControlState hosting = controlState(state(true, true, false, true, "Vorbix server"));
    EXPECT_EQ(hosting.m_sStatus, "Hosting session \"Vorbix server\"");
    EXPECT_EQ(hosting.m_sHostListLine, "Disabled while connected.");
    EXPECT_EQ(hosting.m_sHostButton, "");
    EXPECT_FALSE(hosting.m_bSearchEnabled);
    EXPECT_FALSE(hosting.m_bAddressEnabled);  // even with the tick
    EXPECT_FALSE(hosting.m_bHostJoinEnabled);
}

TEST(ControlState, EnabledControlsTable)
{
    // In these rows the address field follows knowWhere unless hosting, the level list follows
    // useLevel even while hosting, and host and join are off whenever the game runs.
    struct Case {
        bool hosting, knowWhere, useLevel, running;
        bool address, levels, hostJoin;
    } cases[] = {
        {false, false, false, false, false, false, true}, {false, true, false, false, true, false, true},
        {false, false, true, false, false, true, true},   {true, true, true, true, false, true, false},
        {false, true, true, true, true, true, false},
    };
    for (const Case& c : cases) {
        const CControlState s = controlState(state(c.hosting, c.knowWhere, c.useLevel, c.running));
        EXPECT_EQ(s.m_bAddressEnabled, c.address);
        EXPECT_EQ(s.m_bLevelListEnabled, c.levels);
        EXPECT_EQ(s.m_bHostJoinEnabled, c.hostJoin);
    }
}

TEST(ControlState, StatusShowsAtMost40Characters)
{
    const std::string forty(40, 'n');
    EXPECT_EQ(hostingStatus(forty + "tail"), "Hosting session \"" + forty + "\"");
    EXPECT_EQ(hostingStatus("short"), "Hosting session \"short\"");
    EXPECT_EQ(hostingStatus(""), "Hosting session \"\"");
    // 45 two-byte characters make 90 bytes, of which 40 characters or 80 bytes may stay. A limit
    // counted in bytes would keep only 20 of them.
    std::string accents;
    for (int i = 0; i < 45; ++i)
        accents += "\xc3\xa9";
    // Forty characters, not forty bytes.
    EXPECT_EQ(hostingStatus(accents), "Hosting session \"" + accents.substr(0, 80) + "\"");
}
