// netbot: the transport under load, outside the game.
//
//   netbot -server [-seconds S] [-expect N]
//   netbot -client HOST [-bots N] [-port P] [-expect M] [-tcp | -both]
//          [-rate HZ] [-seconds S] [-linger S]
//   netbot -client HOST -game [-bots N] [-port P] [-seconds S] [-tcp] [-deaths D]
//   netbot -client HOST -hostile MODE [-port P] [-seconds S]
//
// As server it runs the transport's main loop for S seconds and measures each
// processMessages() pass while N clients (default 1) are connected. As client it joins HOST as N participants (UDP
// ports P, P+1, ...), waits until each knows M others (default N: the
// server and its sibling bots), then each sends a 44-byte record to all
// others HZ times a second for S seconds, over UDP, TCP ("-tcp") or both
// ("-both"), and keeps receiving for the linger time. Either way it ends by
// printing one JSON object with what it measured.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "math/exception.h"
#include "net/network.h"
#include "net/network_game.h"
#include "tools/netbot/bot_record.h"
#include "tools/netbot/game_bot.h"
#include "tools/netbot/hostile_bot.h"

namespace {

using Clock = std::chrono::steady_clock;

// Read from a steady clock, so changes to the time of day do not disturb it. Its zero point is
// arbitrary: only differences between values of the same clock mean anything.
uint64_t nowNs()
{
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count());
}

// The command line after parsing. The defaults describe ten seconds of sending over UDP by one bot
// at 10 records a second.
struct COptions {
    bool server = false;
    bool game = false;  // "-game": the bots play the network game
    std::string hostile;  // "-hostile MODE": one hostile participant
    int deaths = 0;       // "-deaths D": game bots caught D times a match
    std::string host;
    int bots = 1;
    int port = 6334;
    // -1 stands for "not given"; parse() then puts the number of bots here.
    int expect = -1;
    bool udp = true;
    bool tcp = false;
    double rate = 10.0;
    double seconds = 10.0;
    double linger = 2.0;
};

// Counts what one participant hears, per sender and stream.
class CBotUser : public INetworkUser {
public:
    explicit CBotUser(CNetwork& network)
    {
        // The base part already has a network in m_pNetwork. If this object is registered there as
        // the user, that is undone first, so that only the given network calls it.
        if (m_pNetwork->user() == this)
            m_pNetwork->setUser(nullptr);
        m_pNetwork = &network;
        network.setUser(this);
    }
    // Records from the server and from other participants go through the same counting.
    void onServerMessage(const CNetMessage& message) override { onMessage(message); }
    void onMessage(const CNetMessage& message) override
    {
        // Other message types and records that do not decode are dropped. The stream has to be 0
        // or 1 because it indexes the two-element arrays below, and it is tested last because it
        // is only filled in by the decoding.
        CBotRecord record;
        if (message.type != BOT_MSG_RECORD ||
            !decodeBotRecord(message.payload.data(), message.payload.size(), record) || record.stream > 1)
            return;
        streams[record.stream][message.sender].add(record.sequence);
        // Nanoseconds to milliseconds. The difference is a latency only if sender and receiver
        // read the same monotonic clock, as processes on one machine do.
        latencyMs[record.stream][message.sender].push_back(static_cast<double>(nowNs() - record.sentNs) / 1e6);
    }
    void onNetworkReady() override {}
    void onClientConnection(int) override {}
    void onClientDisconnection(int id) override { ++disconnections[id]; }

    // Index 0 is UDP and 1 is TCP; the key is the sender's id. The latency map below is laid out
    // the same way.
    std::map<int, CBotStream> streams[2];
    std::map<int, std::vector<double>> latencyMs[2];  // by sender
    std::map<int, int> disconnections;
};

void usage()
{
    std::fprintf(stderr,
                 "usage: netbot -server [-seconds S] [-expect N]\n"
                 "       netbot -client HOST [-bots N] [-port P] [-expect M] [-tcp | -both] [-rate HZ] [-seconds S] "
                 "[-linger S]\n"
                 "       netbot -client HOST -game [-bots N] [-port P] [-seconds S] [-tcp] [-deaths D]\n"
                 "       netbot -client HOST -hostile MODE [-port P] [-seconds S]\n");
    // Does not return, and parse() relies on that: no option is used after a bad command line.
    std::exit(2);
}

COptions parse(int argc, char** argv)
{
    // Options are applied from left to right and the last one wins: "-tcp -both" ends with both
    // transports, "-both -tcp" with TCP alone.
    COptions o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option that lacks its value matches no branch below and ends in usage().
        const bool hasValue = i + 1 < argc;
        if (a == "-server")
            o.server = true;
        else if (a == "-client" && hasValue)
            o.host = argv[++i];
        else if (a == "-bots" && hasValue)
            o.bots = std::atoi(argv[++i]);
        else if (a == "-port" && hasValue)
            o.port = std::atoi(argv[++i]);
        else if (a == "-expect" && hasValue)
            o.expect = std::atoi(argv[++i]);
        else if (a == "-game")
            o.game = true;
        else if (a == "-deaths" && hasValue)
            o.deaths = std::atoi(argv[++i]);
        else if (a == "-hostile" && hasValue)
            o.hostile = argv[++i];
        else if (a == "-tcp")
            o.udp = false, o.tcp = true;
        else if (a == "-both")
            o.udp = true, o.tcp = true;
        else if (a == "-rate" && hasValue)
            o.rate = std::atof(argv[++i]);
        else if (a == "-seconds" && hasValue)
            o.seconds = std::atof(argv[++i]);
        else if (a == "-linger" && hasValue)
            o.linger = std::atof(argv[++i]);
        else
            usage();
    }
    // Exactly one of -server and -client must be given: with both, the two sides are true, and
    // with neither, both are false, so equality means a wrong command. The rate must be above zero
    // because the sending period is its inverse. Text that is not a number reads as 0, which the
    // tests on bots and rate catch.
    if (o.server == !o.host.empty() || o.bots < 1 || o.bots > 200 || o.rate <= 0 || o.seconds < 0)
        usage();
    // Of three bots, each knows the server and two siblings, hence 3. A server started without
    // -bots or -expect waits for one client.
    if (o.expect < 0)
        o.expect = o.bots;
    return o;
}

// Prints one member of the JSON object without a comma, which the caller adds. percentile() sorts
// `values` in place, so their order of arrival is lost. With no samples the member holds zeros.
void printLatency(const char* name, std::vector<double>& values)
{
    const size_t n = values.size();
    const double median = percentile(values, 0.5);
    const double p99 = percentile(values, 0.99);
    std::printf("\"%s\": {\"samples\": %zu, \"median_ms\": %.3f, \"p99_ms\": %.3f}", name, n, median, p99);
}

// Measures the passes made while `expect` clients are connected (all of
// them, once they joined), and the process's CPU share over that time.
int runServer(const COptions& o)
{
    CNetwork network;
    // Declared after the network it is registered with, and so destroyed before it.
    CBotUser user(network);
    network.startServer();
    std::vector<double> passUs;
    const Clock::time_point end =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.seconds));
    bool measuring = false;
    Clock::time_point windowStart;
    std::clock_t cpuStart = 0;
    double wall = 0, cpu = 0;
    while (Clock::now() < end) {
        // The list on the server includes the server itself, hence the minus 1: with -expect 3 the
        // measuring starts at four entries.
        const bool full = static_cast<int>(network.clients().size()) - 1 >= o.expect;
        if (full && !measuring) {
            // Opens a measuring window. There may be several: when a client leaves, the window
            // closes and its time is added up, and a new one opens once enough are connected
            // again.
            measuring = true;
            windowStart = Clock::now();
            // Processor time of the whole process, not of this thread alone, so the share can
            // exceed 1 if several threads are busy.
            cpuStart = std::clock();
        } else if (!full && measuring) {
            measuring = false;
            wall += std::chrono::duration<double>(Clock::now() - windowStart).count();
            cpu += static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        }
        // Only the processMessages() call is timed; the sleep below stays out of the pass times
        // but counts in the wall time.
        const Clock::time_point before = Clock::now();
        network.processMessages();
        if (measuring)
            passUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - before).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Closes the window that is still open when the time is up; without this, a run in which
    // nobody leaves would report no measured time.
    if (measuring) {
        wall += std::chrono::duration<double>(Clock::now() - windowStart).count();
        cpu += static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    }
    double total = 0;
    for (double v : passUs)
        total += v;
    const size_t passes = passUs.size();
    // If the expected clients never came there are no passes, and the mean, the percentiles and
    // the CPU share are all printed as 0 instead of dividing by zero.
    const double mean = passes ? total / static_cast<double>(passes) : 0.0;
    const double median = percentile(passUs, 0.5);
    const double p99 = percentile(passUs, 0.99);
    // The sum over both streams and all senders of the records the server itself heard.
    size_t messages = 0;
    for (const auto& stream : user.streams)
        for (const auto& entry : stream)
            messages += entry.second.received;
    std::printf("{\"role\": \"server\", \"measured_seconds\": %.2f, \"passes\": %zu, \"pass_us_mean\": %.2f, "
                "\"pass_us_median\": %.2f, \"pass_us_p99\": %.2f, \"cpu_share\": %.4f, \"records_received\": %zu}\n",
                wall, passes, mean, median, p99, wall > 0 ? cpu / wall : 0.0, messages);
    network.shutdown();
    return 0;
}

// Runs through four stages in one thread: join, send, linger, report. A failed join returns 1
// without a report; a server lost later also returns 1, but the report is still printed.
int runClients(const COptions& o)
{
    // Declared before the users, which point to their networks and are therefore destroyed first.
    std::vector<std::unique_ptr<CNetwork>> networks;
    std::vector<std::unique_ptr<CBotUser>> users;
    for (int i = 0; i < o.bots; ++i) {
        networks.push_back(std::make_unique<CNetwork>());
        users.push_back(std::make_unique<CBotUser>(*networks.back()));
        networks.back()->setClientUdpPort(o.port + i);
        networks.back()->startClient(o.host.c_str());
    }
    auto pumpAll = [&] {
        for (auto& network : networks)
            network->processMessages();
    };
    // True once each bot is ready and knows at least the expected number of others. Sending
    // earlier would miss participants and spoil the counts.
    auto allLinked = [&] {
        for (auto& network : networks)
            if (!network->isReady() || static_cast<int>(network->clients().size()) < o.expect)
                return false;
        return true;
    };
    const Clock::time_point joinDeadline = Clock::now() + std::chrono::seconds(20);
    while (!allLinked()) {
        pumpAll();
        // Checked on each round, so a refused or broken connection ends the wait at once and not
        // after the full 20 seconds.
        for (auto& network : networks)
            if (network->isServerLost()) {
                std::fprintf(stderr, "netbot: server lost while joining\n");
                return 1;
            }
        if (Clock::now() > joinDeadline) {
            std::fprintf(stderr, "netbot: not every bot joined within 20 s\n");
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::fprintf(stderr, "netbot: %d bots joined\n", o.bots);

    // The time between two records of one bot: 100 ms at a rate of 10.
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / o.rate));
    const Clock::time_point start = Clock::now();
    const Clock::time_point stopSending =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.seconds));
    // For the linger time nothing more is sent, but records still under way are received and
    // counted.
    const Clock::time_point end =
        stopSending + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.linger));
    std::vector<Clock::time_point> due(networks.size());
    // Spreads the first sends evenly over one period. Four bots at 10 Hz start at 0, 25, 50 and 75
    // ms, so they do not all send in the same pass.
    for (size_t i = 0; i < networks.size(); ++i)
        due[i] = start + period * static_cast<long>(i) / static_cast<long>(networks.size());
    // Totals per stream over all bots, unlike `sequence`, which counts separately for each bot.
    uint32_t sent[2] = {0, 0};
    std::vector<uint32_t> sequence(networks.size(), 0);
    bool lost = false;
    auto totalBytes = [&](bool sentBytes) {
        uint64_t total = 0;
        for (auto& network : networks)
            total += sentBytes ? network->bytesSent() : network->bytesReceived();
        return total;
    };
    // These two hold the totals at the start for now. Once sending stops they are replaced by the
    // difference, and `counting` tells which of the two they hold.
    uint64_t bytesSent = totalBytes(true);
    uint64_t bytesReceived = totalBytes(false);
    bool counting = true;
    while (Clock::now() < end) {
        const Clock::time_point now = Clock::now();
        // Done once, in the first pass after the sending time, so that the linger traffic does not
        // enter the byte rates.
        if (counting && now >= stopSending) {
            counting = false;
            bytesSent = totalBytes(true) - bytesSent;
            bytesReceived = totalBytes(false) - bytesReceived;
        }
        for (size_t i = 0; i < networks.size(); ++i) {
            if (now >= stopSending || now < due[i])
                continue;
            // Moves on from the planned time, not from `now`, so delays do not lower the rate. A
            // bot that is several periods late sends one record per pass until it has caught up.
            due[i] += period;
            CBotRecord record;
            // One number per round, shared by both streams: with -both, the UDP and the TCP copy
            // carry the same number, and the receiver follows each stream on its own.
            record.sequence = sequence[i]++;
            unsigned char bytes[BOT_RECORD_SIZE];
            for (int stream = 0; stream < 2; ++stream) {
                if ((stream == 0 && !o.udp) || (stream == 1 && !o.tcp))
                    continue;
                record.stream = static_cast<uint8_t>(stream);
                // Stamped anew for each stream, so the time spent in the UDP send does not count
                // as TCP latency.
                record.sentNs = nowNs();
                encodeBotRecord(record, bytes);
                networks[i]->send(stream == 0 ? NTWRK_UDP : NTWRK_TCP, NTWRK_DEST_OTHERS, BOT_MSG_RECORD, bytes,
                                  BOT_RECORD_SIZE);
                ++sent[stream];
            }
        }
        pumpAll();
        // Once true it stays true. The loop still runs to its end, so the report covers what was
        // heard before the loss.
        for (auto& network : networks)
            lost = lost || network->isServerLost();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    // Latency from every sender, and from the senders of other processes
    // only (on test hosts: the ones across the network).
    std::set<int> own;
    for (auto& network : networks)
        own.insert(network->clientId());
    // With a linger time of 0 the loop can end before any pass gets to see the end of sending; the
    // differences are then taken here.
    if (counting) {
        bytesSent = totalBytes(true) - bytesSent;
        bytesReceived = totalBytes(false) - bytesReceived;
    }
    // `foreign` holds a subset of `latency`: the samples whose sender is not one of this process's
    // own bots.
    std::vector<double> latency[2], foreign[2];
    // The sent count is that of the first bot, standing for each of them; the totals over all bots
    // follow at the end of the object.
    std::printf("{\"role\": \"client\", \"bots\": %d, \"sent_per_bot\": %u, \"server_lost\": %s, \"streams\": [",
                o.bots, sequence.empty() ? 0u : sequence[0], lost ? "true" : "false");
    bool first = true;
    for (size_t i = 0; i < networks.size(); ++i) {
        for (int stream = 0; stream < 2; ++stream) {
            for (const auto& entry : users[i]->streams[stream]) {
                const CBotStream& s = entry.second;
                std::printf("%s{\"bot\": %d, \"from\": %d, \"stream\": \"%s\", \"received\": %u, \"out_of_order\": %u, "
                            "\"first_missing\": %u, \"last\": %u}",
                            first ? "" : ", ", networks[i]->clientId(), entry.first, stream ? "tcp" : "udp", s.received,
                            s.outOfOrder, s.expected, s.last);
                first = false;
            }
            for (const auto& entry : users[i]->latencyMs[stream]) {
                latency[stream].insert(latency[stream].end(), entry.second.begin(), entry.second.end());
                if (!own.count(entry.first))
                    foreign[stream].insert(foreign[stream].end(), entry.second.begin(), entry.second.end());
            }
        }
    }
    std::printf("], ");
    // The four latency members are printed also for a stream that was not used, with 0 samples, so
    // the JSON has the same keys in each run.
    printLatency("latency_udp", latency[0]);
    std::printf(", ");
    printLatency("latency_tcp", latency[1]);
    std::printf(", ");
    printLatency("latency_udp_foreign", foreign[0]);
    std::printf(", ");
    printLatency("latency_tcp_foreign", foreign[1]);
    // Bytes per bot and second while sending, framing included (no IP
    // headers), and the least the records need: each record once per
    // destination over UDP; over TCP once to the server as a relay and once
    // from it per other participant.
    const double bots = static_cast<double>(o.bots);
    const double participants = static_cast<double>(networks[0]->clients().size());  // the server and the others
    // 44 + 9 = 53 bytes per record. With UDP at 10 Hz and 4 participants, the least sent is 53 *
    // 10 * 4 = 2120 bytes a second, and the least received 53 * 10 * 3 = 1590, as the server sends
    // no records of its own.
    const double message = BOT_RECORD_SIZE + 9;
    double sentFloor = 0, receivedFloor = 0;
    if (o.udp) {
        sentFloor += message * o.rate * participants;
        receivedFloor += message * o.rate * (participants - 1);
    }
    if (o.tcp) {
        // Does not depend on the number of participants, since the server does the copying: (4 + 9
        // + 53) * 10 = 660 bytes a second at 10 Hz. With 4 participants, 57 * 10 * 3 = 1710 come
        // back.
        sentFloor += (4 + 9 + message) * o.rate;
        receivedFloor += (4 + message) * o.rate * (participants - 1);
    }
    // The byte counts cover all bots over the sending time, so they are divided by both to compare
    // with the floors, which are per bot and second.
    std::printf(", \"sent_udp\": %u, \"sent_tcp\": %u, \"bytes_sent_per_bot_s\": %.1f, \"bytes_sent_floor\": %.1f, "
                "\"bytes_received_per_bot_s\": %.1f, \"bytes_received_floor\": %.1f}\n",
                sent[0], sent[1], static_cast<double>(bytesSent) / bots / o.seconds, sentFloor,
                static_cast<double>(bytesReceived) / bots / o.seconds, receivedFloor);
    std::fflush(stdout);
    for (auto& network : networks)
        network->shutdown();
    return lost ? 1 : 0;
}

}  // namespace

// Picks the role and returns its result as the exit code. A bad command line has already ended the
// program in parse() with code 2.
int main(int argc, char** argv)
{
    const COptions options = parse(argc, argv);
    try {
        // Tested first, so -hostile wins if -game is given as well.
        if (!options.hostile.empty())
            return runHostileBot(options.host.c_str(), options.port, options.hostile, options.seconds);
        // Game bots know only a switch for TCP alone: -tcp sets it, while -both leaves them as
        // they are by default.
        if (options.game)
            return runGameBots(options.host.c_str(), options.bots, options.port, options.seconds,
                               options.tcp && !options.udp, options.deaths);
        return options.server ? runServer(options) : runClients(options);
    } catch (const CException& e) {
        std::fprintf(stderr, "netbot: %s\n", e.getMessage());
        return 1;
    }
}
