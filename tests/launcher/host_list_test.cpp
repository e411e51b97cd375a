/*
 * Checks the list of found hosts and the text around it: adding entries by instance, the upper
 * limit, the line shown for a host, and the conversion between addresses and dotted text in both
 * directions.
 */
#include "launcher/host_list.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The id fills the last instance byte and the rest are zero, so two hosts count as the same
// session exactly when their ids match, whatever their address and name.
CFoundHost host(std::uint8_t id, std::uint32_t address, const std::string& name)
{
    CFoundHost h;
    std::memset(h.m_instance.m_aBytes, 0, 16);
    h.m_instance.m_aBytes[15] = id;
    h.m_uAddress = address;
    h.m_sName = name;
    return h;
}

// The octets are unsigned because 198 shifted left by 24 does not fit a signed 32-bit int.
const std::uint32_t A = (198u << 24) | (18u << 16) | (1u << 8) | 10u;
const std::uint32_t B = (10u << 24) | 2u;

}  // namespace

TEST(HostList, OneEntryPerInstanceNewestFirst)
{
    CHostList list;
    EXPECT_TRUE(list.add(host(1, A, "first")));
    EXPECT_TRUE(list.add(host(2, B, "second")));
    // Same session answering again, even from another address or name.
    EXPECT_FALSE(list.add(host(1, B, "renamed")));
    EXPECT_TRUE(list.add(host(3, A, "")));  // a second session on one machine is its own entry
    ASSERT_EQ(list.hosts().size(), 3u);
    EXPECT_EQ(list.hosts()[0].m_instance.m_aBytes[15], 3);
    EXPECT_EQ(list.hosts()[1].m_instance.m_aBytes[15], 2);
    // Still "first": the repeated answer neither renamed the entry nor moved it to the front.
    EXPECT_EQ(list.hosts()[2].m_sName, "first");
    EXPECT_EQ(list.lines(), (std::vector<std::string>{"10.0.0.2 - second", "198.18.1.10 - <unnamed>",
                                                       "198.18.1.10 - first"}));
    list.clear();
    EXPECT_TRUE(list.lines().empty());
    // clear() forgets the instances too, so id 1 counts as new again.
    EXPECT_TRUE(list.add(host(1, A, "first")));
}

TEST(HostList, Bounded)
{
    CHostList list;
    for (int i = 0; i < CHostList::HOST_LIST_MAX; ++i) {
        CFoundHost h = host(0, A, "h");
        // The counter is spread over two bytes to keep the instances distinct beyond 255: 300
        // becomes 44 here and 1 in the next byte.
        h.m_instance.m_aBytes[0] = static_cast<std::uint8_t>(i);
        h.m_instance.m_aBytes[1] = static_cast<std::uint8_t>(i >> 8);
        ASSERT_TRUE(list.add(h));
    }
    // Id 99 goes into byte 15, which the loop left at zero, so this is a new instance and the
    // refusal comes from the limit, not from a duplicate.
    EXPECT_FALSE(list.add(host(99, A, "one too many")));
    EXPECT_EQ(list.hosts().size(), static_cast<size_t>(CHostList::HOST_LIST_MAX));
}

TEST(HostList, Lines)
{
    EXPECT_EQ(hostLine(host(1, A, "Vorbix server")), "198.18.1.10 - Vorbix server");
    EXPECT_EQ(hostLine(host(1, 0x7f000001u, "")), "127.0.0.1 - <unnamed>");
    EXPECT_EQ(dottedAddress(0xffffffffu), "255.255.255.255");
    EXPECT_EQ(dottedAddress(0), "0.0.0.0");
}

TEST(HostList, ParseDottedAddress)
{
    // The whole text must be four parts of one to three digits, each at most 255. "0001" is
    // refused for its length although its value would fit, and a trailing space is refused too.
    struct Case {
        const char* text;
        bool ok;
        std::uint32_t address;
    } cases[] = {
        {"127.0.0.1", true, 0x7f000001u}, {"198.18.1.10", true, A}, {"255.255.255.255", true, 0xffffffffu},
        {"0.0.0.0", true, 0},             {"1.2.3", false, 0},      {"1.2.3.4.5", false, 0},
        {"256.0.0.1", false, 0},          {"1.2.3.4 ", false, 0},   {"a.b.c.d", false, 0},
        {"1..3.4", false, 0},             {"0001.2.3.4", false, 0}, {"", false, 0},
        {"-1.2.3.4", false, 0},
    };
    for (const Case& c : cases) {
        std::uint32_t address = 12345;
        EXPECT_EQ(parseDottedAddress(c.text, address), c.ok) << c.text;
        EXPECT_EQ(address, c.ok ? c.address : 12345u) << c.text;
    }
}
