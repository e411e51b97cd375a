#include "launcher/answer_limiter.h"

#include <gtest/gtest.h>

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
        EXPECT_EQ(limiter.allow(s.first), s.second) << "at " << s.first;
}

TEST(AnswerLimiter, ARefusedQueryIsNotCounted)
{
    CAnswerLimiter limiter(1);
    EXPECT_TRUE(limiter.allow(0));
    for (int t = 1; t < 1000; t += 7)
        EXPECT_FALSE(limiter.allow(t));
    EXPECT_TRUE(limiter.allow(1000));
}

TEST(AnswerLimiter, DefaultRate)
{
    CAnswerLimiter limiter;
    int allowed = 0;
    for (int i = 0; i < 1000; ++i)
        allowed += limiter.allow(i) ? 1 : 0;
    EXPECT_EQ(allowed, CAnswerLimiter::ANSWERS_PER_SECOND);
}
