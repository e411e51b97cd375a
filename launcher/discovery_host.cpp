#include "launcher/discovery_host.h"

#include "launcher/monotonic_clock.h"

namespace {

// How long the answering thread waits for a query before it looks at the
// stop flag again: the bound on how long stop() takes.
const int HOST_POLL_MS = 100;

}  // namespace

bool CDiscoveryHost::start(std::uint16_t port, const std::string& name, int& error)
{
    stop();
    if (!m_socket.open(port)) {
        error = m_socket.lastError();
        return false;
    }
    m_instance = newInstanceId();
    m_sName = name;
    m_limiter = CAnswerLimiter();
    m_bStop = false;
    m_bRunning = true;
    m_thread = std::thread(&CDiscoveryHost::answerQueries, this);
    return true;
}

void CDiscoveryHost::stop()
{
    if (!m_bRunning)
        return;
    m_bStop = true;
    m_thread.join();
    m_socket.close();
    m_bRunning = false;
}

void CDiscoveryHost::answerQueries()
{
    const std::vector<std::uint8_t> answer = encodeAnswer(m_instance, m_sName);
    std::uint8_t buffer[DISCOVERY_ANSWER_MAX_SIZE + 1];
    while (!m_bStop) {
        std::uint32_t from = 0;
        std::uint16_t fromPort = 0;
        const long n = m_socket.receive(buffer, sizeof(buffer), from, fromPort, HOST_POLL_MS);
        if (n < 0)
            break;
        if (n == 0 || !decodeQuery(buffer, static_cast<std::size_t>(n)))
            continue;
        // Port 0 cannot be answered; a broadcast source is never a searcher.
        if (fromPort == 0 || from == 0xffffffffu)
            continue;
        if (m_limiter.allow(from, monotonicMs()))
            m_socket.sendTo(from, fromPort, answer.data(), answer.size());
    }
}
