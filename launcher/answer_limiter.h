#ifndef VORBIX_LAUNCHER_ANSWER_LIMITER_H
#define VORBIX_LAUNCHER_ANSWER_LIMITER_H

#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_map>

// How many discovery queries a host answers: at most `perSecond` from any
// one sender address in any window of one second. A query's source address
// can be forged, so without a bound a host would answer a stream of forged
// queries at a third party with a stream of longer answers; the bound is per
// sender, so that one machine sending a flood of queries uses up only its
// own share and an honest search from another is still answered.
class CAnswerLimiter {
public:
    enum { ANSWERS_PER_SECOND = 20, SENDERS_MAX = 1024 };

    explicit CAnswerLimiter(unsigned perSecond = ANSWERS_PER_SECOND, std::size_t sendersMax = SENDERS_MAX)
        : m_uPerSecond(perSecond), m_uSendersMax(sendersMax)
    {
    }

    // True when an answer to `sender` (an IPv4 address) may go out at `nowMs`
    // (a monotonic clock); the answer is then counted. At most `sendersMax`
    // senders are followed at once: when that many have been answered within
    // the last second, a new sender waits until one of them falls quiet.
    bool allow(std::uint32_t sender, std::int64_t nowMs);

    std::size_t senders() const { return m_sent.size(); }

private:
    void forgetQuietSenders(std::int64_t nowMs);

    unsigned m_uPerSecond;
    std::size_t m_uSendersMax;
    std::unordered_map<std::uint32_t, std::deque<std::int64_t>> m_sent;
};

#endif
