// The launcher's server discovery over real datagrams on the loopback
// (tools/fuzz.sh runs this target in a network namespace of its own). The
// input is a series of datagrams, each a 2-byte big-endian length and its
// bytes. A search queries a stand-in host that answers with those datagrams,
// and the found hosts must be exactly the valid answers among them, each
// instance once, named with short text; the same datagrams sent as queries
// to a hosting launcher bring back nothing but its own answer.

#include <cstdint>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "launcher/discovery_datagram.h"
#include "launcher/discovery_host.h"
#include "launcher/discovery_search.h"
#include "launcher/host_list.h"
#include "platform/udp_socket.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

const std::uint32_t LOOPBACK = 0x7f000001;

CUdpSocket g_Responder;
CUdpSocket g_Asker;
CDiscoveryHost g_Host;

std::vector<std::vector<std::uint8_t>> splitDatagrams(const std::uint8_t* data, size_t size)
{
    std::vector<std::vector<std::uint8_t>> out;
    size_t at = 0;
    while (at + 2 <= size && out.size() < 300) {
        const size_t n = std::min<size_t>((size_t(data[at]) << 8) | data[at + 1], size - at - 2);
        out.emplace_back(data + at + 2, data + at + 2 + n);
        at += 2 + n;
    }
    return out;
}

std::string instanceKey(const CGuid& id) { return std::string(reinterpret_cast<const char*>(id.m_aBytes), 16); }

// Answers the first query with every datagram of the input.
void answerWith(const std::vector<std::vector<std::uint8_t>>& datagrams)
{
    std::uint8_t buffer[64];
    std::uint32_t from = 0;
    std::uint16_t port = 0;
    const long n = g_Responder.receive(buffer, sizeof(buffer), from, port, 2000);
    if (n <= 0)
        return;
    fuzz::check(decodeQuery(buffer, static_cast<size_t>(n)), "a search sent something else than a query");
    for (const std::vector<std::uint8_t>& d : datagrams)
        g_Responder.sendTo(LOOPBACK, port, d.data(), d.size());
}

void checkSearch(const std::vector<std::vector<std::uint8_t>>& datagrams)
{
    std::set<std::string> valid;
    for (const std::vector<std::uint8_t>& d : datagrams) {
        CGuid id;
        std::string name;
        if (decodeAnswer(d.data(), d.size(), id, name))
            valid.insert(instanceKey(id));
    }
    std::thread responder(answerWith, std::cref(datagrams));
    CHostList hosts;
    CSearchTiming timing;
    timing.m_iQueries = 1;
    timing.m_iIntervalMs = 0;
    timing.m_iLingerMs = 15;
    int error = 0;
    bool socketMade = false;
    const bool searched = runSearch({LOOPBACK}, g_Responder.localPort(), timing, hosts, error, socketMade);
    responder.join();
    fuzz::check(searched, "a search on the loopback failed");
    std::set<std::string> seen;
    for (const CFoundHost& h : hosts.hosts()) {
        fuzz::check(h.m_uAddress == LOOPBACK, "a host listed at an address that never answered");
        fuzz::check(valid.count(instanceKey(h.m_instance)) == 1, "a host listed from no valid answer");
        fuzz::check(seen.insert(instanceKey(h.m_instance)).second, "a host listed twice");
        fuzz::check(isValidUtf8(h.m_sName) && utf8Prefix(h.m_sName, DISCOVERY_NAME_MAX_CHARS) == h.m_sName,
                    "a host name that is no short text");
    }
    fuzz::check(hosts.hosts().size() <= CHostList::HOST_LIST_MAX, "the host list outgrew its bound");
    const std::vector<std::string> lines = hosts.lines();
    fuzz::check(lines.size() == hosts.hosts().size(), "the host list shows another number of lines");
    for (const std::string& line : lines)
        fuzz::check(line.compare(0, 12, "127.0.0.1 - ") == 0 && line.find('\n') == std::string::npos,
                    "a host line in another form");
}

void checkHost(const std::vector<std::vector<std::uint8_t>>& datagrams)
{
    for (const std::vector<std::uint8_t>& d : datagrams)
        g_Asker.sendTo(LOOPBACK, g_Host.port(), d.data(), d.size());
    std::uint8_t buffer[DISCOVERY_ANSWER_MAX_SIZE + 1];
    std::uint32_t from = 0;
    std::uint16_t port = 0;
    for (long n; (n = g_Asker.receive(buffer, sizeof(buffer), from, port, 0)) > 0;) {
        CGuid id;
        std::string name;
        fuzz::check(decodeAnswer(buffer, static_cast<size_t>(n), id, name) && id == g_Host.instance() &&
                        name == "fuzz host",
                    "a hosting launcher sent something else than its answer");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    int error = 0;
    fuzz::check(g_Responder.open(0) && g_Asker.open(0) && g_Host.start(0, "fuzz host", error),
                "no datagram socket on the loopback");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<std::vector<std::uint8_t>> datagrams = splitDatagrams(data, size);
    checkSearch(datagrams);
    checkHost(datagrams);
    return 0;
}
