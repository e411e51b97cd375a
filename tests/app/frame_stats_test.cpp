#include <gtest/gtest.h>

#include <cstdint>

#include "app/frame_stats.h"

namespace {

uint64_t s_uNowNs = 0;
uint64_t fakeClock() { return s_uNowNs; }

// One main-loop pass that steps: messages, step, draw, each of the given
// length in microseconds.
void pass(CFrameStats& stats, bool inPlay, uint64_t messagesUs, uint64_t stepUs, uint64_t drawUs)
{
    const uint64_t start = stats.beginMessages();
    s_uNowNs += messagesUs * 1000;
    stats.endMessages(start);
    stats.beginStep(inPlay);
    s_uNowNs += stepUs * 1000;
    stats.endStep();
    s_uNowNs += drawUs * 1000;
    stats.endDraw();
}

TEST(FrameStats, OffRecordsNothingAndNeverReadsTheClock)
{
    CFrameStats stats([]() -> uint64_t {
        ADD_FAILURE() << "the clock was read";
        return 0;
    });
    for (int i = 0; i < 5; ++i)
        pass(stats, true, 1, 2, 3);
    EXPECT_EQ(stats.m_Step.count() + stats.m_Messages.count() + stats.m_Draw.count() + stats.m_Frame.count(), 0u);
}

TEST(FrameStats, FramesInPlayOnlyEachPartTimedOnItsOwn)
{
    s_uNowNs = 1000000;
    CFrameStats stats(fakeClock);
    stats.start();
    // Two menu frames, then four frames in play (messages 100 us, step 20 us,
    // draw 9 ms), a pass too early to step (messages only), a menu frame.
    pass(stats, false, 5000, 5000, 5000);
    pass(stats, false, 5000, 5000, 5000);
    for (int i = 0; i < 4; ++i) {
        pass(stats, true, 100, 20, 9000);
        if (i == 1) {
            const uint64_t start = stats.beginMessages();
            s_uNowNs += 300 * 1000;
            stats.endMessages(start);
        }
    }
    pass(stats, false, 100, 5000, 5000);

    EXPECT_EQ(stats.m_Step.count(), 4u);
    EXPECT_DOUBLE_EQ(stats.m_Step.meanNs(), 20000);
    EXPECT_EQ(stats.m_Draw.count(), 4u);
    EXPECT_DOUBLE_EQ(stats.m_Draw.meanNs(), 9000000);
    // A frame runs from its step to the next step: the last one in play
    // ends at the menu frame's step, its messages included.
    ASSERT_EQ(stats.m_Frame.count(), 4u);
    EXPECT_EQ(stats.m_Frame.minNs(), (20 + 9000 + 100) * 1000u);
    EXPECT_EQ(stats.m_Frame.maxNs(), (20 + 9000 + 300 + 100) * 1000u);
    ASSERT_EQ(stats.m_Messages.count(), 4u);
    EXPECT_EQ(stats.m_Messages.minNs(), 100000u);
    EXPECT_EQ(stats.m_Messages.maxNs(), 400000u) << "both passes of the second frame";
}

TEST(FrameStats, JsonNamesTheRendererAndEveryFigureInMicroseconds)
{
    s_uNowNs = 0;
    CFrameStats stats(fakeClock);
    stats.start();
    pass(stats, true, 10, 2, 3000);
    pass(stats, true, 10, 2, 3000);
    stats.m_Renderer = "soft \"GL\" 1\\2";
    const std::string json = stats.json();
    EXPECT_EQ(json.find("{\"renderer\": \"soft \\\"GL\\\" 1\\\\2\", "), 0u) << json;
    EXPECT_NE(json.find("\"step\": {\"count\": 2, \"mean_us\": 2.00, \"median_us\": 2.00, \"p99_us\": 2.00, "
                        "\"max_us\": 2.00}"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"frame\": {\"count\": 1, \"mean_us\": 3012.00"), std::string::npos) << json;
    EXPECT_NE(json.find("\"messages\": {\"count\": 1, \"mean_us\": 10.00"), std::string::npos) << json;
    EXPECT_NE(json.find("\"draw\": {\"count\": 2, \"mean_us\": 3000.00"), std::string::npos) << json;
}

}  // namespace
