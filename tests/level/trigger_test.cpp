/*
 * Drives triggers and the fences bound to them step by step and checks when they switch and how
 * far they turn. Trigger tests take a slot of the level, then move a manual clock, update the
 * trigger and read its output in one call. Fence tests build on the same fixture but advance by a
 * set frame length instead of the clock. The clock must be set before the game is made, since new
 * triggers read it.
 */
#include <gtest/gtest.h>

#include <map>

#include "app/frame_clock.h"
#include "app/game.h"
#include "platform/ticks.h"

namespace {

// A game in its playing state without a hero: touches are given through the
// trigger's pending-hit flag, the path a network hit takes too.
class TriggerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ticks::setManual(10000);
        game = new CGame();
        game->m_iState = GAME_STATE_PLAYING;
    }

    CTrigger& trigger(int type, int onTime = 2000, int offTime = 5000, int delay = 0)
    {
        // Each call takes a fresh trigger of the level.
        CTrigger& t = game->m_Level.m_Triggers[next];
        // The index equals the slot, which is what lets a fence find this trigger by number.
        // Nothing bounds the counter, so one test can take at most sixteen.
        t.index = next++;
        t.type = type;
        t.onTime = onTime;
        t.offTime = offTime;
        t.delay = delay;
        // The reset comes last because its result depends on the type: type 3 starts on, type 4
        // off.
        game->resetTrigger(t);
        return t;
    }

    // Runs the trigger at `at` ms after the reset, touching it when asked.
    bool at(CTrigger& t, int ms, bool touch = false)
    {
        ticks::setManual(10000 + ms);
        // Assigned on each call, so a frame without a touch also clears a hit left from before.
        t.hitPending = touch;
        game->updateTrigger(t);
        return game->triggerOutput(t);
    }

    CGame* game = nullptr;
    int next = 0;
};

TEST_F(TriggerTest, SwitchStaysOnForItsTimeAfterTheLastTouch)
{
    // Each touch starts the 2000 ms anew: touched at 3000 and again at 4500, the switch goes off
    // at 6500, not at 5000.
    CTrigger& t = trigger(1);
    EXPECT_FALSE(at(t, 0)) << "the on phase is already over after a reset";
    EXPECT_TRUE(at(t, 100, true));
    EXPECT_TRUE(at(t, 2099));
    EXPECT_FALSE(at(t, 2100));
    EXPECT_TRUE(at(t, 3000, true));
    EXPECT_TRUE(at(t, 4500, true)) << "touched again at +1500";
    EXPECT_TRUE(at(t, 6499));
    EXPECT_FALSE(at(t, 6500));
}

TEST_F(TriggerTest, InvertedSwitchIsOnUntilTouched)
{
    // For this type the on time is how long a touch keeps it off: touched at 10, it is on again at
    // 1010.
    CTrigger& t = trigger(2, 1000);
    EXPECT_TRUE(at(t, 0)) << "gates bound to it open at once";
    EXPECT_FALSE(at(t, 10, true));
    EXPECT_FALSE(at(t, 1009));
    EXPECT_TRUE(at(t, 1010));
}

TEST_F(TriggerTest, TogglesChangeAtMostOncePer1001ms)
{
    // The wait counts from the last change, not from the last touch. After the change at 1100, the
    // touch at 2100 comes 1000 ms later and is ignored; the one at 2101 works, so ignored touches
    // do not prolong the wait.
    CTrigger& on = trigger(3);
    EXPECT_TRUE(at(on, 0)) << "a reset turns type 3 on";
    EXPECT_FALSE(at(on, 1100, true));
    EXPECT_FALSE(at(on, 1600, true)) << "second touch 500 ms later changes nothing";
    EXPECT_FALSE(at(on, 2100, true)) << "still within 1001 ms of the change";
    EXPECT_TRUE(at(on, 2101, true));

    CTrigger& off = trigger(4);
    EXPECT_FALSE(at(off, 0)) << "a reset turns type 4 off";
    EXPECT_TRUE(at(off, 1001, true));
}

TEST_F(TriggerTest, TimerWaitsForItsDelayThenCycles)
{
    // delay 1000, on 2000, off 5000, run with 10 ms frames: off for the first
    // second, on for two, off for five, on again.
    CTrigger& t = trigger(0, 2000, 5000, 1000);
    // The phases change at 1000, 3000, 8000, 10000 and 15000 ms, and the cases near them stay 200
    // ms away. Case times must be multiples of 10 within the run, because a missing key reads as
    // off.
    std::map<int, bool> output;
    for (int ms = 0; ms <= 16000; ms += 10)
        output[ms] = at(t, ms);
    struct Case {
        int ms;
        bool on;
    } cases[] = {{500, false},  {1200, true},  {2800, true},   {3200, false}, {7800, false},
                 {8200, true},  {9800, true},  {10200, false}, {14800, false}, {15200, true}};
    for (const Case& c : cases)
        EXPECT_EQ(output[c.ms], c.on) << c.ms << " ms";
}

TEST_F(TriggerTest, OutsidePlayTriggersAreHeldInReset)
{
    CTrigger& t = trigger(4);
    EXPECT_TRUE(at(t, 2000, true));
    game->m_iState = GAME_STATE_LEVEL_STATS;
    EXPECT_FALSE(at(t, 2100)) << "reset every frame while not playing";
    // This touch comes long after the last change, so it is the reset, not the toggle's wait, that
    // keeps it off.
    EXPECT_FALSE(at(t, 4000, true));
}

TEST_F(TriggerTest, HitMessageIndexOutsideTheTriggersChangesNothing)
{
    testing::internal::CaptureStderr();
    // 16 is the first index past the end. It is still logged, but marks no trigger.
    game->markTriggerHit(16);
    game->markTriggerHit(-1);
    game->markTriggerHit(5);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("GAME_NG_TRIGGER_HIT 16\n"), std::string::npos);
    EXPECT_NE(err.find("GAME_NG_TRIGGER_HIT 5\n"), std::string::npos);
    for (int i = 0; i < CLevel::TRIGGER_COUNT; ++i)
        EXPECT_EQ(game->m_Level.m_Triggers[i].hitPending, i == 5) << i;
}

class FenceTest : public TriggerTest {
protected:
    CFence& fence(int triggerIndex)
    {
        CFence f;
        f.a = CVertex(0, 0, 0);
        f.b = CVertex(1, 0, 0);
        f.trigger = triggerIndex;
        // Adding a fence may move the earlier ones, so a returned reference holds only until the
        // next call.
        game->m_Level.m_Fences.push_back(f);
        CFence& added = game->m_Level.m_Fences.back();
        added.triggers = game->m_Level.m_Triggers;
        return added;
    }

    void frames(CFence& f, int count, int ms = 30)
    {
        s_iFrameMs = ms;
        s_iLastFrameTicks = 0;
        for (int i = 0; i < count; ++i)
            game->updateFence(f);
    }
};

TEST_F(FenceTest, OpensAt1Point5DegreesPer30msAndStopsAt90)
{
    CTrigger& t = trigger(3);
    ASSERT_TRUE(game->triggerOutput(t));
    CFence& f = fence(t.index);
    frames(f, 12);
    EXPECT_NEAR(f.angle, 18, 1e-9);
    frames(f, 48);
    EXPECT_NEAR(f.angle, 90, 1e-9) << "60 frames of 30 ms";
    frames(f, 5, 50);
    EXPECT_EQ(f.angle, 90) << "clamped";
    // Set directly, to close the gate without a touch or the toggle's wait.
    t.state = false;
    // 59 steps of 1.5 take 88.5 off 90. The next three would pass 0 and must stop there exactly.
    frames(f, 59);
    EXPECT_NEAR(f.angle, 1.5, 1e-9);
    frames(f, 3);
    EXPECT_EQ(f.angle, 0) << "clamped closed";
}

TEST_F(FenceTest, FenceNamingATriggerOutsideTheSixteenNeverMoves)
{
    for (int index : {16, 99, -1, 1 << 30}) {
        CFence& f = fence(index);
        frames(f, 10);
        EXPECT_EQ(f.angle, 0) << index;
    }
}

}  // namespace
