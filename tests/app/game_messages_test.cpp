// Reading the game messages' payloads as a peer may send them.

#include <gtest/gtest.h>

#include "app/game.h"
#include "app/game_messages.h"

namespace {

TEST(GameMessages, TriggerIndicesBelowSixteenOnly)
{
    // Indices 0 and 15 are the two ends of the accepted range and 16 is the first one refused. The
    // row {3, 99} is valid with index 3: only the first byte is read, and a longer payload is no
    // reason to refuse it.
    struct Case {
        std::vector<unsigned char> payload;
        bool valid;
        int index;
    };
    const Case cases[] = {
        {{0}, true, 0}, {{15}, true, 15}, {{16}, false, 0}, {{255}, false, 0}, {{}, false, 0}, {{3, 99}, true, 3},
    };
    for (const Case& c : cases) {
        int index = -1;
        EXPECT_EQ(readTriggerIndex(c.payload.data(), c.payload.size(), index), c.valid) << c.payload.size();
        // What a refused read leaves in index is not checked, so the index column of the invalid
        // rows means nothing.
        if (c.valid) {
            EXPECT_EQ(index, c.index);
        }
    }
}

TEST(GameMessages, KillerNeedsBothIdsAndTextStopsAtItsZeroOrLimit)
{
    int killer = -1, victim = -1;
    const unsigned char one[1] = {4};
    EXPECT_FALSE(readKiller(one, 1, killer, victim));
    const unsigned char two[2] = {255, 2};
    ASSERT_TRUE(readKiller(two, 2, killer, victim));
    EXPECT_EQ(killer, 255) << "no killer travels as 255";
    EXPECT_EQ(victim, 2);

    const unsigned char name[] = {'a', 'b', 0, 'c'};
    EXPECT_EQ(readPayloadText(name, sizeof(name), 31), "ab");
    EXPECT_EQ(readPayloadText(name, 1, 31), "a") << "no zero: the payload's end";
    EXPECT_EQ(readPayloadText(name, sizeof(name), 1), "a");
    // A null pointer is a legal payload here as long as its length is 0.
    EXPECT_EQ(readPayloadText(nullptr, 0, 31), "");
}

}  // namespace
