// Discovery over real sockets on the loopback: the host listens on a free
// port of its own, so tests never collide with each other or a real host.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "launcher/discovery_host.h"
#include "launcher/discovery_search.h"
#include "platform/udp_socket.h"

namespace {

// The first octet sits in the top byte, so 0x7f is the 127 of 127.0.0.1.
const std::uint32_t LOOPBACK = 0x7f000001u;

// The tests wait for a whole search, so the gaps are short: four queries 50 ms apart, then 200 ms
// of listening for late answers.
CSearchTiming quickTiming()
{
    CSearchTiming t;
    t.m_iQueries = 4;
    t.m_iIntervalMs = 50;
    t.m_iLingerMs = 200;
    return t;
}

// Blocks until the search is over. The checks are EXPECT because ASSERT returns without a value
// and cannot be used in a function that returns one; a failed search therefore still hands back
// its list. A search that finds nobody must also return true.
CHostList search(std::uint16_t port, const CSearchTiming& timing = quickTiming())
{
    CHostList hosts;
    int error = -1;
    bool socketMade = false;
    EXPECT_TRUE(runSearch({LOOPBACK}, port, timing, hosts, error, socketMade));
    EXPECT_TRUE(socketMade);
    return hosts;
}

}  // namespace

TEST(Discovery, ASearchFindsTheHostOnceWithItsName)
{
    CDiscoveryHost host;
    int error = 0;
    ASSERT_TRUE(host.start(0, "Vorbix server", error));
    // The host was started with port 0, so the real number has to be read back from port().
    const CHostList hosts = search(host.port());
    // Four queries, four answers, one line.
    EXPECT_EQ(hosts.lines(), std::vector<std::string>{"127.0.0.1 - Vorbix server"});
    ASSERT_EQ(hosts.hosts().size(), 1u);
    // Compares the instance as well as the text, which ties the entry to this very session of the
    // host.
    EXPECT_EQ(hosts.hosts()[0].m_instance, host.instance());
}

TEST(Discovery, UnnamedHostAndTwoSessions)
{
    CDiscoveryHost unnamed;
    int error = 0;
    ASSERT_TRUE(unnamed.start(0, "", error));
    EXPECT_EQ(search(unnamed.port()).lines(), std::vector<std::string>{"127.0.0.1 - <unnamed>"});
    // A new session is a new instance.
    const CGuid first = unnamed.instance();
    unnamed.stop();
    EXPECT_FALSE(unnamed.isRunning());
    ASSERT_TRUE(unnamed.start(0, "again", error));
    EXPECT_NE(unnamed.instance(), first);
}

TEST(Discovery, NothingHostedFindsNothing)
{
    // Opening and closing a socket yields a port number that was free a moment ago, so nothing is
    // expected to listen there.
    CUdpSocket unused;
    ASSERT_TRUE(unused.open(0));
    const std::uint16_t port = unused.localPort();
    unused.close();
    EXPECT_TRUE(search(port).lines().empty());
}

TEST(Discovery, AStoppedHostNoLongerAnswers)
{
    CDiscoveryHost host;
    int error = 0;
    ASSERT_TRUE(host.start(0, "gone", error));
    // Read while the host is still running, since the search needs the number after stop().
    const std::uint16_t port = host.port();
    host.stop();
    EXPECT_TRUE(search(port).lines().empty());
}

TEST(Discovery, APortInUseCannotBeHosted)
{
    CDiscoveryHost first, second;
    int error = 0;
    ASSERT_TRUE(first.start(0, "a", error));
    // Here the port is given explicitly instead of 0, so the second host cannot move to another
    // one and start() has to fail with an error code.
    EXPECT_FALSE(second.start(first.port(), "b", error));
    EXPECT_NE(error, 0);
    EXPECT_FALSE(second.isRunning());
}

TEST(Discovery, TheSearchIgnoresWhatIsNotAValidAnswer)
{
    // A fake host that answers every query with a table of bad datagrams
    // and, last, one good one.
    CUdpSocket fake;
    ASSERT_TRUE(fake.open(0));
    const std::uint16_t port = fake.localPort();
    CGuid id;
    // The bad answers carry an instance of fives and the good one of sixes. The list keeps one
    // entry per instance, so a bad answer taken by mistake shows up as a line of its own.
    std::memset(id.m_aBytes, 5, 16);
    std::vector<std::vector<std::uint8_t>> bad;
    std::vector<std::uint8_t> wrongGuid = encodeAnswer(id, "wrong guid");
    // One flipped bit keeps the size right, so the contents have to give the datagram away.
    wrongGuid[10] ^= 1;
    bad.push_back(wrongGuid);
    // A well-formed query is still not an answer.
    bad.push_back(encodeQuery());
    std::vector<std::uint8_t> oversize = encodeAnswer(id, "oversize");
    oversize.resize(DISCOVERY_ANSWER_MAX_SIZE + 200, 'x');
    bad.push_back(oversize);
    bad.push_back(std::vector<std::uint8_t>(3, 0));
    std::vector<std::uint8_t> lying = encodeAnswer(id, "lying length");
    // The size stays that of an answer with a 12-character name; just this byte changes.
    lying[41] = 200;
    bad.push_back(lying);
    std::memset(id.m_aBytes, 6, 16);
    const std::vector<std::uint8_t> good = encodeAnswer(id, "good");
    // Shared by both threads, hence atomic. The thread also uses fake, bad and good by reference,
    // so it must be joined before they go out of scope.
    std::atomic<bool> stop(false);
    std::thread answering([&] {
        std::uint8_t buffer[64];
        while (!stop) {
            std::uint32_t from;
            std::uint16_t fromPort;
            // The 20 ms timeout brings the loop back to look at stop even when no query comes in.
            if (fake.receive(buffer, sizeof(buffer), from, fromPort, 20) <= 0)
                continue;
            // The bad datagrams go out before the good one for each query, so the search passes
            // only if it keeps reading after refusing one.
            for (const auto& b : bad)
                fake.sendTo(from, fromPort, b.data(), b.size());
            fake.sendTo(from, fromPort, good.data(), good.size());
        }
    });
    // No ASSERT may stand between starting the thread and join(): it would leave the test early
    // and destroy a running std::thread, which ends the whole program.
    const CHostList hosts = search(port);
    stop = true;
    answering.join();
    EXPECT_EQ(hosts.lines(), std::vector<std::string>{"127.0.0.1 - good"});
}

TEST(Discovery, AHostAnswersAtMostItsRateOfQueries)
{
    CDiscoveryHost host;
    int error = 0;
    ASSERT_TRUE(host.start(0, "rate", error));
    CUdpSocket asker;
    ASSERT_TRUE(asker.open(0));
    const std::vector<std::uint8_t> query = encodeQuery();
    // 100 queries within a few milliseconds; a few late answers still count.
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(asker.sendTo(LOOPBACK, host.port(), query.data(), query.size()));
    int answers = 0;
    std::uint8_t buffer[DISCOVERY_ANSWER_MAX_SIZE + 1];
    // The window is kept below one second because the test expects exactly one second's allowance
    // of answers.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(700);
    while (std::chrono::steady_clock::now() < until) {
        std::uint32_t from;
        std::uint16_t fromPort;
        // Waits at most 50 ms at a time, so the loop overruns its deadline by little.
        if (asker.receive(buffer, sizeof(buffer), from, fromPort, 50) > 0)
            ++answers;
    }
    EXPECT_EQ(answers, static_cast<int>(CAnswerLimiter::ANSWERS_PER_SECOND));
}

TEST(Discovery, AQueryThatIsNotValidGetsNoAnswer)
{
    CDiscoveryHost host;
    int error = 0;
    ASSERT_TRUE(host.start(0, "quiet", error));
    CUdpSocket asker;
    ASSERT_TRUE(asker.open(0));
    std::vector<std::uint8_t> wrong = encodeQuery();
    // Right size, one wrong bit; the next query has the right start but is padded to 600 bytes,
    // and the last is a single byte.
    wrong[20] ^= 0x10;
    std::vector<std::uint8_t> padded = encodeQuery();
    padded.resize(600, 0);
    for (const auto& q : {wrong, padded, std::vector<std::uint8_t>(1, 1)})
        ASSERT_TRUE(asker.sendTo(LOOPBACK, host.port(), q.data(), q.size()));
    std::uint8_t buffer[16];
    std::uint32_t from;
    std::uint16_t fromPort;
    // One wait covers all three queries, as an answer to any of them would end it with a positive
    // count. Zero means the 300 ms passed with nothing received.
    EXPECT_EQ(asker.receive(buffer, sizeof(buffer), from, fromPort, 300), 0);
}

TEST(Discovery, TheSearchTakesItsBoundedTime)
{
    CSearchTiming timing;
    timing.m_iQueries = 3;
    timing.m_iIntervalMs = 100;
    timing.m_iLingerMs = 150;
    const auto start = std::chrono::steady_clock::now();
    CHostList hosts;
    int error = 0;
    bool socketMade = false;
    // No host is started for this search, so it runs its full time and still has to succeed.
    ASSERT_TRUE(runSearch({LOOPBACK}, 9, timing, hosts, error, socketMade));
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    // Three queries have two gaps of 100 ms between them, and the linger adds 150, which makes 350
    // ms; the bound sits 10 ms lower. The upper bound is wide to allow for a busy machine.
    EXPECT_GE(ms, 340);
    EXPECT_LT(ms, 2000);
}
