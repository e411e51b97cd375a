#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>

#include "app/game.h"
#include "platform/ticks.h"

namespace {

// Trigger timing on the manual clock at any point of the 32-bit tick count:
// times from hostile level files and the wrap of SDL's counter. The sanitizer
// build ends the test on any signed overflow, so every case runs to its end
// only when all of its arithmetic is defined.
class TriggerTimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        game = new CGame();
        game->m_iState = GAME_STATE_PLAYING;
    }

    CTrigger& trigger(int base, int type, int onTime, int offTime, int delay)
    {
        m_iBase = base;
        ticks::setManual(base);
        CTrigger& t = game->m_Level.m_Triggers[next];
        t.index = next++;
        t.type = type;
        t.onTime = onTime;
        t.offTime = offTime;
        t.delay = delay;
        t.cycleStart = static_cast<unsigned int>(base);  // as if the level was loaded at `base`
        game->resetTrigger(t);
        return t;
    }

    bool at(CTrigger& t, int ms, bool touch = false)
    {
        ticks::setManual(ticks::later(m_iBase, ms));
        t.hitPending = touch;
        game->updateTrigger(t);
        return game->triggerOutput(t);
    }

    CGame* game = nullptr;
    int next = 0;
    int m_iBase = 0;
};

TEST_F(TriggerTimeTest, ExtremeTimesFromALevelFileAreDefinedAndKeepTheirMeaning)
{
    struct SCase {
        const char* name;
        int type, onTime, offTime, delay;
        bool onAfterTouch;  // output 10 ms after a touch at 5000 ms
    };
    const SCase cases[] = {
        {"switch, most negative on time", 1, INT_MIN, 5000, 0, false},
        {"switch, largest on time", 1, INT_MAX, 5000, 0, true},
        {"inverted switch, most negative on time", 2, INT_MIN, 5000, 0, true},
        {"timer, most negative on and off times", 0, INT_MIN, INT_MIN, 0, false},
        {"timer, largest times", 0, INT_MAX, INT_MAX, INT_MAX, false},
        {"timer, most negative delay", 0, 2000, 5000, INT_MIN, false},  // off phase: 2000..7000
        {"toggle, most negative times", 4, INT_MIN, INT_MIN, INT_MIN, true},
    };
    const int bases[] = {10000, INT_MAX - 3000, -2000};
    for (const int base : bases) {
        next = 0;
        for (const SCase& c : cases) {
            CTrigger& t = trigger(base, c.type, c.onTime, c.offTime, c.delay);
            const std::string where = std::string(c.name) + " at base " + std::to_string(base);
            for (int ms = 0; ms < 5000; ms += 250)
                at(t, ms);
            at(t, 5000, true);
            EXPECT_EQ(at(t, 5010), c.onAfterTouch) << where;
            for (int ms = 5020; ms < 12000; ms += 250)
                at(t, ms);
        }
    }
}

TEST_F(TriggerTimeTest, SwitchesAndTimersRunOnAcrossTheTickCounterWraps)
{
    // 2^31 ms and 2^32 ms of uptime fall 500 ms after these bases.
    const int bases[] = {INT_MAX - 499, -500};
    for (const int base : bases) {
        next = 0;
        CTrigger& s = trigger(base, 1, 2000, 5000, 0);
        EXPECT_TRUE(at(s, 100, true)) << base;
        EXPECT_TRUE(at(s, 1000)) << "across the wrap, base " << base;
        EXPECT_TRUE(at(s, 2099)) << base;
        EXPECT_FALSE(at(s, 2100)) << base;

        // delay 100, on 1000, off 1000, in 10 ms frames.
        CTrigger& t = trigger(base, 0, 1000, 1000, 100);
        std::map<int, bool> output;
        for (int ms = 0; ms <= 4500; ms += 10)
            output[ms] = at(t, ms);
        const std::pair<int, bool> expected[] = {{50, false}, {150, true}, {1050, true}, {1150, false},
                                                 {2050, false}, {2150, true}, {3050, true}, {3150, false}};
        for (const auto& e : expected)
            EXPECT_EQ(output[e.first], e.second) << e.first << " ms after base " << base;
    }
}

}  // namespace
