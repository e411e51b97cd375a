#ifndef VORBIX_LAUNCHER_ANSWER_LIMITER_H
#define VORBIX_LAUNCHER_ANSWER_LIMITER_H

#include <cstdint>
#include <deque>

// How many discovery queries a host answers: at most `perSecond` in any
// window of one second. A query's source address can be forged, so without
// a bound a host would answer a stream of forged queries at a third party
// with a stream of longer answers.
class CAnswerLimiter {
public:
    enum { ANSWERS_PER_SECOND = 20 };

    explicit CAnswerLimiter(unsigned perSecond = ANSWERS_PER_SECOND) : m_uPerSecond(perSecond) {}

    // True when an answer may go out at `nowMs` (a monotonic clock); the
    // answer is then counted.
    bool allow(std::int64_t nowMs);

private:
    unsigned m_uPerSecond;
    std::deque<std::int64_t> m_sent;
};

#endif
