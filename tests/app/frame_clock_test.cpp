#include <gtest/gtest.h>

#include "app/frame_clock.h"
#include "platform/ticks.h"

namespace {

TEST(FrameClock, FirstReadStartsTheClockWithoutAStep)
{
    ticks::setManual(1000);
    EXPECT_FALSE(measureFrame());
    EXPECT_EQ(s_iLastFrameTicks, 1000);
    EXPECT_DOUBLE_EQ(frameFactor(), 0.0);
}

TEST(FrameClock, StepsAreCappedAt50ms)
{
    ticks::setManual(5000);
    measureFrame();
    struct Case {
        int elapsed;
        int granted;
    } cases[] = {{30, 30}, {1, 1}, {49, 49}, {50, 50}, {51, 50}, {200, 50}, {10000, 50}};
    for (const Case& c : cases) {
        ticks::advance(c.elapsed);
        ASSERT_TRUE(measureFrame()) << c.elapsed;
        EXPECT_EQ(s_iFrameMs, c.granted) << c.elapsed;
        EXPECT_EQ(s_iLastFrameTicks, ticks::now()) << "time beyond the cap is dropped, not carried";
    }
    ticks::advance(30);
    measureFrame();
    EXPECT_DOUBLE_EQ(frameFactor(), 1.0);
    ticks::advance(200);
    measureFrame();
    EXPECT_DOUBLE_EQ(frameFactor(), 50 * 0.03333333333333333);
}

TEST(FrameClock, SameMillisecondNeitherStepsNorChangesTheStep)
{
    ticks::setManual(100);
    measureFrame();
    ticks::advance(20);
    ASSERT_TRUE(measureFrame());
    EXPECT_EQ(s_iFrameMs, 20);
    EXPECT_FALSE(measureFrame());
    EXPECT_EQ(s_iFrameMs, 20);
    EXPECT_EQ(s_iLastFrameTicks, 120);
}

TEST(FrameClock, FrameFactorMeasuresWhenTheClockWasNeverRead)
{
    ticks::setManual(777);
    EXPECT_EQ(s_iLastFrameTicks, -1);
    EXPECT_DOUBLE_EQ(frameFactor(), 0.0);
    EXPECT_EQ(s_iLastFrameTicks, 777);
}

}  // namespace
