// The layer's message encodings: what goes out is what comes back, and what
// is too short to hold its fields is refused.

#include <gtest/gtest.h>

#include "net/ghost_messages.h"

namespace {

TEST(LayerMessages, AnnouncementCarriesIdTypeOwnerByteAndCreationBytes)
{
    const unsigned char creation[3] = {7, 8, 9};
    const CBytes bytes = encodeNewGhost(1000001, 2, 3, creation, 3);
    // Three 4-byte fields make 12 bytes, and the 3 creation bytes follow them.
    ASSERT_EQ(bytes.size(), 15u);
    const CBytes head(bytes.begin(), bytes.begin() + 12);
    // 1000001 is 0x000F4241, which goes out low byte first as 41 42 0F 00.
    EXPECT_EQ(head, (CBytes{0x41, 0x42, 0x0F, 0x00, 2, 0, 0, 0, 3, 0, 0, 0})) << "little-endian";

    CNewGhost out;
    ASSERT_TRUE(decodeNewGhost(bytes.data(), bytes.size(), out));
    EXPECT_EQ(out.id, 1000001);
    EXPECT_EQ(out.type, 2);
    EXPECT_EQ(out.owner, 3);
    ASSERT_EQ(out.size, 3);
    EXPECT_EQ(out.data[2], 9);

    // Only the low byte of the owner field names the owner.
    CBytes noisy = bytes;
    // The owner field fills bytes 8 to 11. Read whole, it would now be 0xCD00AB03 instead of 3.
    noisy[9] = 0xAB;
    noisy[11] = 0xCD;
    ASSERT_TRUE(decodeNewGhost(noisy.data(), noisy.size(), out));
    EXPECT_EQ(out.owner, 3);
}

TEST(LayerMessages, ShortOrImpossiblePayloadsAreRefused)
{
    // With no creation bytes the message is just its 12-byte header, so passing 11 as the size
    // cuts into the last field.
    const CBytes announcement = encodeNewGhost(5, 1, 0, nullptr, 0);
    const CBytes update = encodeGhostUpdate(5, nullptr, 0);
    const CBytes range = encodeIdRange(10, 20);
    // Here valid is what the decoder returned while the table was being built; what it should have
    // returned stands in expected.
    struct Case {
        const char* what;
        bool valid;
    };
    // Shared by all the cases as scratch output. Only the return values are checked, so it does
    // not matter that one case overwrites another's result.
    CNewGhost g;
    CGhostPacket p;
    int a = 0, b = 0;
    const Case cases[] = {
        {"announcement of 12 bytes", decodeNewGhost(announcement.data(), 12, g)},
        {"announcement of 11 bytes", decodeNewGhost(announcement.data(), 11, g)},
        {"announcement with a negative id", decodeNewGhost(encodeNewGhost(-4, 1, 0, nullptr, 0).data(), 12, g)},
        {"update of 4 bytes", decodeGhostUpdate(update.data(), 4, p)},
        {"update of 3 bytes", decodeGhostUpdate(update.data(), 3, p)},
        {"ghost header of 8 bytes", decodeGhostHeader(range.data(), 8, p)},
        {"ghost header of 7 bytes", decodeGhostHeader(range.data(), 7, p)},
        {"integer of 3 bytes", decodeInt(range.data(), 3, a)},
        {"id range of 8 bytes", decodeIdRange(range.data(), 8, a, b)},
        {"id range of 7 bytes", decodeIdRange(range.data(), 7, a, b)},
        {"empty id range", decodeIdRange(encodeIdRange(10, 10).data(), 8, a, b)},
        {"backwards id range", decodeIdRange(encodeIdRange(10, 3).data(), 8, a, b)},
        {"nothing at all", decodeNewGhost(nullptr, 0, g)},
    };
    // Matched to cases by position: the ninth entry, true, belongs to the id range of 8 bytes. A
    // new case needs its entry at the same place here, since the loop counts cases and would read
    // past a shorter array.
    const bool expected[] = {true, false, false, true, false, true, false, false, true, false, false, false, false};
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
        EXPECT_EQ(cases[i].valid, expected[i]) << cases[i].what;
}

TEST(LayerMessages, UpdateAndHeaderSplitIdsFromTheirBytes)
{
    const unsigned char state[5] = {1, 2, 3, 4, 5};
    const CBytes update = encodeGhostUpdate(42, state, 5);
    CGhostPacket p;
    ASSERT_TRUE(decodeGhostUpdate(update.data(), update.size(), p));
    EXPECT_EQ(p.header[0], 42);
    ASSERT_EQ(p.size, 5);
    EXPECT_EQ(p.data[4], 5);

    // The same 9 bytes read with a header of two integers: the id takes 4, the state bytes 1, 2,
    // 3, 4 become 0x04030201 in low-byte-first order, and a single byte is left as data.
    ASSERT_TRUE(decodeGhostHeader(update.data(), update.size(), p));
    EXPECT_EQ(p.header[0], 42);
    EXPECT_EQ(p.header[1], 0x04030201);
    EXPECT_EQ(p.size, 1);

    int first = 0, end = 0;
    // Both bounds must come back as given. The refused ranges in the test above, 10 to 10 and 10
    // to 3, show that the end has to be greater than the start.
    const CBytes range = encodeIdRange(7, 1000007);
    ASSERT_TRUE(decodeIdRange(range.data(), range.size(), first, end));
    EXPECT_EQ(first, 7);
    EXPECT_EQ(end, 1000007);
}

}  // namespace
