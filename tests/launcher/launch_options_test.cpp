/*
 * Checks how the launcher's choices become program arguments. commonOptions gives the size, full
 * screen and level words; the play, replay, join and host functions put their own words before
 * these. commandLineText turns the result into one line of text, and readHostAddress takes the
 * address back out of a line of the host list, which is what a join needs.
 */
#include "launcher/launch_options.h"

#include <gtest/gtest.h>

namespace {

typedef std::vector<std::string> Args;

// The level and its tick box are set separately, so a test can have a name without the tick or the
// tick without a name.
CLaunchOptions options(ELaunchSize size, bool full, bool useLevel, const std::string& level, bool tcp)
{
    CLaunchOptions o;
    o.m_eSize = size;
    o.m_bFullscreen = full;
    o.m_bUseLevel = useLevel;
    o.m_sLevel = level;
    o.m_bTcpOnly = tcp;
    return o;
}

}  // namespace

// The order is size, full screen, level. The last case also sets TCP only and expects no "-tcp",
// because that word is added by the network launches and not here.
TEST(LaunchOptions, CommonOptionsInOrder)
{
    struct Case {
        CLaunchOptions options;
        Args expected;
    } cases[] = {
        {CLaunchOptions(), {"-size", "1024", "768"}},
        {options(LAUNCH_SIZE_640, false, false, "", false), {"-size", "640", "480"}},
        {options(LAUNCH_SIZE_800, true, false, "", false), {"-size", "800", "600", "-full"}},
        {options(LAUNCH_SIZE_1024, true, true, "arena", false), {"-size", "1024", "768", "-full", "-level", "arena"}},
        // Unticked "Use level": no level even with one selected.
        {options(LAUNCH_SIZE_1024, false, false, "arena", false), {"-size", "1024", "768"}},
        // Ticked without a selection: nothing to pass.
        {options(LAUNCH_SIZE_1024, false, true, "", false), {"-size", "1024", "768"}},
        // A name with a space stays one argument.
        {options(LAUNCH_SIZE_640, false, true, "my level", true), {"-size", "640", "480", "-level", "my level"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(commonOptions(c.options), c.expected);
}

TEST(LaunchOptions, EachLaunchPutsItsOwnWordsFirst)
{
    const CLaunchOptions tcp = options(LAUNCH_SIZE_640, false, false, "", true);
    const CLaunchOptions udp = CLaunchOptions();
    EXPECT_EQ(playArguments(tcp), (Args{"-size", "640", "480"}));  // TCP only is for network games
    EXPECT_EQ(replayArguments("replay.vorbix", udp), (Args{"-play", "replay.vorbix", "-size", "1024", "768"}));
    // "-tcp" comes after the address and port but before the common options, and the port is an
    // argument of its own.
    EXPECT_EQ(joinArguments("198.18.1.10", tcp),
              (Args{"-client", "198.18.1.10", "6334", "-tcp", "-size", "640", "480"}));
    EXPECT_EQ(joinArguments("10.0.0.1", udp), (Args{"-client", "10.0.0.1", "6334", "-size", "1024", "768"}));
    EXPECT_EQ(hostArguments(udp), (Args{"-server", "-size", "1024", "768"}));
    EXPECT_EQ(hostArguments(tcp), (Args{"-server", "-tcp", "-size", "640", "480"}));
}

TEST(LaunchOptions, CommandLineText)
{
    // Each argument is followed by a space, the last one included, so the expected text ends in
    // one.
    EXPECT_EQ(commandLineText(hostArguments(CLaunchOptions())), "vorbix -server -size 1024 768 ");
    EXPECT_EQ(commandLineText(joinArguments("1.2.3.4", options(LAUNCH_SIZE_640, false, false, "", true))),
              "vorbix -client 1.2.3.4 6334 -tcp -size 640 480 ");
}

TEST(LaunchOptions, ReadHostAddressFromTheStartOfALine)
{
    struct Case {
        const char* line;
        bool ok;
        const char* address;
    } cases[] = {
        {"198.18.1.10 - Vorbix server", true, "198.18.1.10"},
        {"127.0.0.1 - <unnamed>", true, "127.0.0.1"},
        {"0.0.0.0", true, "0.0.0.0"},
        {"No hosts found.", false, ""},
        {"Click \"Search\" to find hosts.", false, ""},
        {"1.2.3", false, ""},
        {"1.2.3.", false, ""},
        {"256.1.1.1 - x", false, ""},
        {"1.2.3.4567 - x", false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        // On a refused line the caller's string must keep its old value.
        std::string address = "unchanged";
        EXPECT_EQ(readHostAddress(c.line, address), c.ok) << c.line;
        if (c.ok)
            EXPECT_EQ(address, c.address);
        else
            EXPECT_EQ(address, "unchanged");
    }
}
