#include "launcher/answer_limiter.h"

bool CAnswerLimiter::allow(std::int64_t nowMs)
{
    while (!m_sent.empty() && nowMs - m_sent.front() >= 1000)
        m_sent.pop_front();
    if (m_sent.size() >= m_uPerSecond)
        return false;
    m_sent.push_back(nowMs);
    return true;
}
