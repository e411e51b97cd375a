/*
 * Decides whether an answer may go out by keeping the times of past answers per sender, oldest
 * first, and comparing how many fall within the last second with the limit; refused queries leave
 * no time behind.
 */
#include "launcher/answer_limiter.h"

namespace {

void dropOld(std::deque<std::int64_t>& sent, std::int64_t nowMs)
{
    // With answers at 0 and 400, a query at 1000 drops the first and keeps the second.
    while (!sent.empty() && nowMs - sent.front() >= 1000)
        sent.pop_front();
}

}  // namespace

void CAnswerLimiter::forgetQuietSenders(std::int64_t nowMs)
{
    for (auto it = m_sent.begin(); it != m_sent.end();) {
        dropOld(it->second, nowMs);
        if (it->second.empty())
            it = m_sent.erase(it);
        else
            ++it;
    }
}

bool CAnswerLimiter::allow(std::uint32_t sender, std::int64_t nowMs)
{
    auto it = m_sent.find(sender);
    if (it == m_sent.end()) {
        if (m_sent.size() >= m_uSendersMax)
            forgetQuietSenders(nowMs);
        if (m_sent.size() >= m_uSendersMax || m_uPerSecond == 0)
            return false;
        it = m_sent.emplace(sender, std::deque<std::int64_t>()).first;
    }
    std::deque<std::int64_t>& sent = it->second;
    dropOld(sent, nowMs);
    if (sent.size() >= m_uPerSecond)
        return false;
    sent.push_back(nowMs);
    return true;
}
