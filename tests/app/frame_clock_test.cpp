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

// SDL's counter is 32 bits: after 2^31 ms of uptime the tick count is
// negative, after 2^32 ms it starts again at 0. The game must step on
// through both, every frame granted its real length.
TEST(FrameClock, KeepsSteppingAcrossTheTickCounterWraps)
{
    const int starts[] = {0x7fffffff - 95, -96};  // just before 2^31, just before 2^32
    for (const int start : starts) {
        ticks::setManual(start);
        s_iLastFrameTicks = start;
        int stepped = 0;
        for (int frame = 0; frame < 8; ++frame) {
            ticks::advance(30);
            ASSERT_TRUE(measureFrame()) << "start " << start << ", frame " << frame << " did not step";
            EXPECT_EQ(s_iFrameMs, 30) << "start " << start << ", frame " << frame;
            EXPECT_EQ(s_iLastFrameTicks, ticks::now());
            stepped += s_iFrameMs;
        }
        EXPECT_EQ(stepped, 240);
        EXPECT_EQ(ticks::elapsed(start, ticks::now()), 240) << "start " << start;
    }
}

TEST(Ticks, ElapsedAndLaterAreRightAcrossTheWrap)
{
    struct SCase {
        int from, to, elapsed;
    };
    const SCase cases[] = {
        {100, 130, 30},
        {130, 100, -30},
        {0x7fffffff, static_cast<int>(-0x7fffffff - 1), 1},  // 2^31 - 1 -> 2^31
        {-1, 0, 1},                                          // 2^32 - 1 -> 2^32
        {-10, 20, 30},
        {0x7fffffff - 5, -0x7fffffff + 4, 11},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(ticks::elapsed(c.from, c.to), c.elapsed) << c.from << " -> " << c.to;
        EXPECT_EQ(ticks::later(c.from, c.elapsed), c.to) << c.from << " + " << c.elapsed;
    }
    ticks::setManual(0x7fffffff);
    ticks::advance(1);
    EXPECT_EQ(ticks::now(), -0x7fffffff - 1) << "the manual clock wraps as SDL's does";
    EXPECT_EQ(ticks::since(0x7fffffff), 1);
}

// A pause holds the clock: nothing of the game sees the held time, neither
// the frame clock nor a time stamp taken before it.
TEST(Ticks, AHoldCutsItsTimeOutOfTheCount)
{
    ticks::setManual(2000);
    measureFrame();
    const int stamp = ticks::now();
    ticks::advance(30);
    ASSERT_TRUE(measureFrame());
    ticks::hold();
    ticks::hold();  // holding twice is holding
    EXPECT_TRUE(ticks::isHeld());
    ticks::advance(5000);
    EXPECT_EQ(ticks::since(stamp), 30);
    EXPECT_FALSE(measureFrame()) << "no step while held";
    ticks::release();
    EXPECT_FALSE(ticks::isHeld());
    EXPECT_EQ(ticks::since(stamp), 30) << "the held 5 s are not counted";
    ticks::advance(20);
    ASSERT_TRUE(measureFrame());
    EXPECT_EQ(s_iFrameMs, 20);
    EXPECT_EQ(ticks::since(stamp), 50);
    // A second hold adds to the first.
    ticks::hold();
    ticks::advance(700);
    ticks::release();
    ticks::release();  // releasing twice is releasing
    EXPECT_EQ(ticks::since(stamp), 50);
    // A new source forgets the holds: now() is what it is set to.
    ticks::hold();
    ticks::setManual(9000);
    EXPECT_FALSE(ticks::isHeld());
    EXPECT_EQ(ticks::now(), 9000);
}

}  // namespace
