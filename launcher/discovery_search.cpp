/*
 * Sends the discovery query in timed rounds and listens after each one on the same socket, so a
 * late answer to one round is still taken in the next. The caller blocks throughout. Only
 * datagrams that decodeAnswer accepts reach the host list, which drops repeats.
 */
#include "launcher/discovery_search.h"

#include "launcher/monotonic_clock.h"
#include "platform/udp_socket.h"

bool runSearch(const std::vector<std::uint32_t>& targets, std::uint16_t port, const CSearchTiming& timing,
               CHostList& hosts, int& error, bool& socketMade)
{
    socketMade = false;
    error = 0;
    CUdpSocket socket;
    if (!socket.open(0)) {
        error = socket.lastError();
        return false;
    }
    socketMade = true;
    const std::vector<std::uint8_t> query = encodeQuery();
    std::uint8_t buffer[DISCOVERY_ANSWER_MAX_SIZE + 1];
    bool anySent = false;
    for (int round = 0; round < timing.m_iQueries; ++round) {
        for (const std::uint32_t target : targets) {
            // A failed target does not end the round. Its code stays in `error` even when the
            // search then returns true, so only the return value tells success.
            if (socket.sendTo(target, port, query.data(), query.size()))
                anySent = true;
            else
                error = socket.lastError();
        }
        if (round == 0 && !anySent && !targets.empty())
            return false;
        const bool last = round + 1 == timing.m_iQueries;
        // With the default timing this makes three windows of 250 ms and a last one of 500 ms,
        // 1250 ms in all.
        const std::int64_t until = monotonicMs() + (last ? timing.m_iLingerMs : timing.m_iIntervalMs);
        // The wait is worked out anew for every datagram, so a stream of them cannot prolong the
        // window.
        for (std::int64_t now = monotonicMs(); now < until; now = monotonicMs()) {
            std::uint32_t from = 0;
            std::uint16_t fromPort = 0;
            const long n = socket.receive(buffer, sizeof(buffer), from, fromPort, static_cast<int>(until - now));
            if (n < 0) {
                error = socket.lastError();
                return false;
            }
            CFoundHost host;
            if (n > 0 && decodeAnswer(buffer, static_cast<std::size_t>(n), host.m_instance, host.m_sName)) {
                host.m_uAddress = from;
                hosts.add(host);
            }
        }
    }
    return true;
}
