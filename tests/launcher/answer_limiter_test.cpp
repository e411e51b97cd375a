#include "launcher/answer_limiter.h"

#include <gtest/gtest.h>

namespace {

const std::uint32_t A = 0x0a000001, B = 0x0a000002;

}  // namespace

TEST(AnswerLimiter, AtMostTheRateInAnyWindowOfOneSecond)
{
    CAnswerLimiter limiter(3);
    // (time in ms, allowed)
    const std::pair<int, bool> steps[] = {
        {0, true},     {10, true},    {20, true},   {30, false},  {999, false},
        {1000, true},  // the answer of 0 ms has left the window
        {1001, false}, {1010, true},  {1020, true}, {1021, false}, {5000, true},
    };
    for (const auto& s : steps)
        EXPECT_EQ(limiter.allow(A, s.first), s.second) << "at " << s.first;
}

TEST(AnswerLimiter, ARefusedQueryIsNotCounted)
{
    CAnswerLimiter limiter(1);
    EXPECT_TRUE(limiter.allow(A, 0));
    for (int t = 1; t < 1000; t += 7)
        EXPECT_FALSE(limiter.allow(A, t));
    EXPECT_TRUE(limiter.allow(A, 1000));
}

TEST(AnswerLimiter, DefaultRate)
{
    CAnswerLimiter limiter;
    int allowed = 0;
    for (int i = 0; i < 1000; ++i)
        allowed += limiter.allow(A, i) ? 1 : 0;
    EXPECT_EQ(allowed, CAnswerLimiter::ANSWERS_PER_SECOND);
}

// One sender flooding uses up its own share only: another sender is
// answered all along, at its own full rate.
TEST(AnswerLimiter, EachSenderHasItsOwnShare)
{
    CAnswerLimiter limiter(5);
    int flood = 0, honest = 0;
    for (int t = 0; t < 3000; ++t) {
        flood += limiter.allow(A, t) ? 1 : 0;
        if (t % 250 == 0)
            honest += limiter.allow(B, t) ? 1 : 0;
    }
    EXPECT_EQ(flood, 15);
    EXPECT_EQ(honest, 12);
}

// The senders followed are bounded: forged source addresses cannot grow the
// table without end. A full table takes a new sender once an old one has been
// quiet for a second.
TEST(AnswerLimiter, TheSendersFollowedAreBounded)
{
    CAnswerLimiter limiter(2, 3);
    for (std::uint32_t s = 1; s <= 3; ++s)
        EXPECT_TRUE(limiter.allow(s, 0)) << s;
    EXPECT_FALSE(limiter.allow(4, 10));
    EXPECT_EQ(limiter.senders(), 3u);
    EXPECT_TRUE(limiter.allow(1, 20)) << "a sender followed keeps its share";
    EXPECT_TRUE(limiter.allow(4, 1000)) << "senders 2 and 3 have been quiet for a second";
    EXPECT_LE(limiter.senders(), 3u);
    for (std::uint32_t s = 100; s < 10000; ++s)
        limiter.allow(s, 1500);
    EXPECT_LE(limiter.senders(), 3u);
}
