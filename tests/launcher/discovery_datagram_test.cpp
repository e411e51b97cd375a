/*
 * Pins down the discovery datagrams byte by byte and checks that the decoders refuse whatever
 * departs from that layout. Good datagrams come from encodeQuery and encodeAnswer; bad ones are
 * made by changing, cutting or extending a good one, or by rawAnswer, which inserts a name without
 * the encoder's treatment. Names get most of the attention, since they arrive from other machines
 * and are shown to the user: length, UTF-8 validity and hidden characters are all checked.
 */
#include "launcher/discovery_datagram.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Fills the id with one repeated byte, so different arguments give ids that differ everywhere and
// are easy to tell apart.
CGuid guid(std::uint8_t fill)
{
    CGuid g;
    std::memset(g.m_aBytes, fill, sizeof(g.m_aBytes));
    return g;
}

// For tests that care about acceptance and perhaps the name. The name is handed out even after a
// refusal, so check the result before using it.
bool decodes(const std::vector<std::uint8_t>& bytes, std::string* nameOut = nullptr)
{
    CGuid instance;
    std::string name;
    const bool ok = decodeAnswer(bytes.data(), bytes.size(), instance, name);
    if (nameOut)
        *nameOut = name;
    return ok;
}

// An answer as a peer that does not check its name would write it.
std::vector<std::uint8_t> rawAnswer(const std::string& name)
{
    // An answer with an empty name is the 42-byte fixed part. The name's byte length goes into its
    // last two bytes, high byte first, so 256 bytes give 1 and 0. Names above 65535 bytes do not
    // fit.
    std::vector<std::uint8_t> bytes = encodeAnswer(guid(3), "");
    bytes[40] = static_cast<std::uint8_t>(name.size() >> 8);
    bytes[41] = static_cast<std::uint8_t>(name.size() & 0xff);
    bytes.insert(bytes.end(), name.begin(), name.end());
    return bytes;
}

}  // namespace

TEST(DiscoveryDatagram, QueryLayout)
{
    const std::vector<std::uint8_t> q = encodeQuery();
    ASSERT_EQ(q.size(), 24u);
    // The exact bytes are written out instead of being taken from the encoder, so a change to
    // encoder and decoder together still fails here.
    const std::uint8_t expected[24] = {'V',  'X',  'D',  'S',  1,    1,    0,    0,    0x28, 0xA0, 0x5A, 0xFB,
                                       0x4C, 0xAA, 0x4F, 0x88, 0xAE, 0x3B, 0x4B, 0x40, 0x47, 0xEE, 0x4C, 0x75};
    EXPECT_EQ(std::memcmp(q.data(), expected, 24), 0);
    EXPECT_TRUE(decodeQuery(q.data(), q.size()));
}

TEST(DiscoveryDatagram, QueryRefusals)
{
    const std::vector<std::uint8_t> good = encodeQuery();
    // (byte to change, new value): magic, version, kind, each end of the GUID.
    const std::pair<size_t, std::uint8_t> changes[] = {{0, 'W'}, {3, 0}, {4, 2}, {5, 2}, {8, 0x29}, {23, 0x76}};
    // One byte is changed at a time, so each refusal can only come from the field that byte
    // belongs to.
    for (const auto& c : changes) {
        std::vector<std::uint8_t> bad = good;
        bad[c.first] = c.second;
        EXPECT_FALSE(decodeQuery(bad.data(), bad.size())) << "byte " << c.first;
    }
    // The length must be exactly 24: one byte more, one byte less and nothing at all are refused.
    std::vector<std::uint8_t> longer = good;
    longer.push_back(0);
    EXPECT_FALSE(decodeQuery(longer.data(), longer.size()));
    EXPECT_FALSE(decodeQuery(good.data(), good.size() - 1));
    EXPECT_FALSE(decodeQuery(good.data(), 0));
    // An answer is not a query.
    const std::vector<std::uint8_t> answer = encodeAnswer(guid(1), "x");
    // The size is given as 24, not the answer's own, so the length is right and the content has to
    // give it away.
    EXPECT_FALSE(decodeQuery(answer.data(), 24));
}

TEST(DiscoveryDatagram, AnswerRoundTrip)
{
    const char* const names[] = {"Vorbix server", "", "caf\xc3\xa9 \xe2\x82\xac", "a"};
    for (const char* n : names) {
        const std::vector<std::uint8_t> a = encodeAnswer(guid(7), n);
        EXPECT_EQ(a.size(), 42u + std::strlen(n));
        // Both outputs start with other values, so the decoder has to overwrite them, even when
        // the name received is empty.
        CGuid instance = guid(0);
        std::string name = "stale";
        ASSERT_TRUE(decodeAnswer(a.data(), a.size(), instance, name)) << n;
        EXPECT_EQ(instance, guid(7));
        EXPECT_EQ(name, n);
    }
}

TEST(DiscoveryDatagram, AnswerNameCutTo128Characters)
{
    std::string longName;
    for (int i = 0; i < 200; ++i)
        longName += "\xc3\xa9";  // two bytes each
    std::string name;
    ASSERT_TRUE(decodes(encodeAnswer(guid(1), longName), &name));
    // 200 characters of two bytes are cut to 128 characters, which is 256 bytes. This also needs
    // the high byte of the length field, as 256 does not fit in one byte.
    EXPECT_EQ(name.size(), 256u);
    EXPECT_EQ(name, longName.substr(0, 256));
}

TEST(DiscoveryDatagram, AnswerRefusals)
{
    const std::vector<std::uint8_t> good = encodeAnswer(guid(3), "name");
    ASSERT_TRUE(decodes(good));
    // Shows that rawAnswer builds acceptable datagrams and that 128 characters still pass. The
    // refusals below that use it are thus due to the name itself.
    ASSERT_TRUE(decodes(rawAnswer(std::string(128, 'x'))));
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases;
    auto changed = [&](size_t at, std::uint8_t value) {
        std::vector<std::uint8_t> b = good;
        b[at] = value;
        return b;
    };
    cases.push_back({"other application", changed(12, 0)});
    cases.push_back({"a query's kind", changed(5, DISCOVERY_KIND_QUERY)});
    cases.push_back({"other version", changed(4, 9)});
    cases.push_back({"bad magic", changed(1, 'Y')});
    // The name "name" has 4 bytes. A length of 5 reaches past the end, 3 leaves a byte over, and a
    // high byte of 1 claims 260. The stated length must match the datagram's end exactly.
    cases.push_back({"length too long", changed(41, 5)});
    cases.push_back({"length too short", changed(41, 3)});
    cases.push_back({"length high byte", changed(40, 1)});
    // 41 bytes is one short of the fixed part, so the length field itself is incomplete.
    std::vector<std::uint8_t> truncated(good.begin(), good.begin() + 41);
    cases.push_back({"shorter than the fixed part", truncated});
    std::vector<std::uint8_t> trailing = good;
    trailing.push_back('!');
    cases.push_back({"trailing byte", trailing});
    cases.push_back({"control character", rawAnswer("a\nb")});
    cases.push_back({"delete character", rawAnswer("a\x7f")});
    cases.push_back({"invalid UTF-8", rawAnswer("\xff\xfe")});
    cases.push_back({"over-long UTF-8", rawAnswer("\xc0\xaf")});
    cases.push_back({"surrogate", rawAnswer("\xed\xa0\x80")});
    cases.push_back({"half a character", rawAnswer("ab\xc3")});
    cases.push_back({"129 characters", rawAnswer(std::string(129, 'x'))});
    cases.push_back({"65535-byte name", rawAnswer(std::string(0xffff, 'x'))});
    for (const Case& c : cases) {
        CGuid instance = guid(0);
        std::string name = "stale";
        EXPECT_FALSE(decodeAnswer(c.bytes.data(), c.bytes.size(), instance, name)) << c.what;
        // A refused datagram must leave both outputs as they were, not half filled in.
        EXPECT_EQ(name, "stale") << c.what;
        EXPECT_EQ(instance, guid(0)) << c.what;
    }
}

// A forged name that starts with a right-to-left override shows its line
// reversed: "10.0.0.9 - \u202e1.2.3.4 -" would read as a fake address first.
// Every hidden character is refused, in an answer and as a name to host
// with; honest names in right-to-left scripts are shown.
TEST(DiscoveryDatagram, NamesWithHiddenCharactersAreRefused)
{
    // Some literals are split in two because a hex escape takes in every hex digit after it:
    // "\xa0b" would be read as one escape, not as a byte and the letter b. Keep the split when
    // adding rows. The no-break space, U+00A0, comes directly after the last refused C1 character,
    // U+009F, and so marks that range's upper end.
    const struct {
        const char* what;
        const char* name;
        bool showable;
    } cases[] = {
        {"Hebrew", "\xd7\xa9\xd7\xa8\xd7\xaa \xd7\x94\xd7\x9e\xd7\xa9\xd7\x97\xd7\xa7", true},
        {"Arabic with digits", "\xd8\xae\xd8\xa7\xd8\xaf\xd9\x85 2", true},
        {"mixed directions", "Arena \xd7\xa9\xd7\xa8\xd7\xaa 7", true},
        {"accents and a symbol", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xae", true},
        {"no-break space", "a\xc2\xa0" "b", true},
        {"forged override", "\xe2\x80\xae" "4.3.2.1 - x", false},
        {"left-to-right mark", "a\xe2\x80\x8e", false},
        {"right-to-left mark", "a\xe2\x80\x8f", false},
        {"left-to-right embedding", "\xe2\x80\xaa" "a", false},
        {"right-to-left embedding", "\xe2\x80\xab" "a", false},
        {"pop directional formatting", "a\xe2\x80\xac", false},
        {"left-to-right override", "\xe2\x80\xad" "a", false},
        {"left-to-right isolate", "\xe2\x81\xa6" "a", false},
        {"right-to-left isolate", "\xe2\x81\xa7" "a", false},
        {"first strong isolate", "\xe2\x81\xa8" "a", false},
        {"pop directional isolate", "a\xe2\x81\xa9", false},
        {"Arabic letter mark", "a\xd8\x9c", false},
        {"C1 next line", "a\xc2\x85" "b", false},
        {"C1 control sequence introducer", "\xc2\x9b" "31m", false},
        {"C1 first", "\xc2\x80", false},
        {"C1 last", "\xc2\x9f", false},
        {"C0", "a\tb", false},
        {"delete", "a\x7f", false},
        {"zero width space", "a\xe2\x80\x8b" "b", false},
        {"line separator", "a\xe2\x80\xa8" "b", false},
        {"byte order mark", "\xef\xbb\xbf" "a", false},
        {"tag character", "a\xf3\xa0\x80\x81", false},
        {"invalid UTF-8", "\xff", false},
    };
    for (const auto& c : cases) {
        // The same table drives both checks, so a name refused for hosting and a name refused on
        // arrival cannot drift apart.
        EXPECT_EQ(isShowableName(c.name), c.showable) << c.what;
        const std::vector<std::uint8_t> bytes = rawAnswer(c.name);
        CGuid instance = guid(0);
        std::string name = "stale";
        EXPECT_EQ(decodeAnswer(bytes.data(), bytes.size(), instance, name), c.showable) << c.what;
        EXPECT_EQ(name, c.showable ? std::string(c.name) : std::string("stale")) << c.what;
    }
}

TEST(DiscoveryDatagram, InstanceIdsDiffer)
{
    const CGuid a = newInstanceId();
    const CGuid b = newInstanceId();
    EXPECT_NE(a, b);
    EXPECT_NE(a, DISCOVERY_APPLICATION_GUID);
    // The high half of byte 6 holds the GUID's version, and 4 is the one for randomly generated
    // ids.
    EXPECT_EQ(a.m_aBytes[6] >> 4, 4);
}

TEST(DiscoveryDatagram, Utf8Prefix)
{
    // The limit counts characters, not bytes: a one-byte letter and a three-byte sign both fit in
    // 2. An incomplete character at the end is dropped even when the limit would leave room for
    // it.
    EXPECT_EQ(utf8Prefix("abcdef", 3), "abc");
    EXPECT_EQ(utf8Prefix("ab", 3), "ab");
    EXPECT_EQ(utf8Prefix("\xc3\xa9\xc3\xa9\xc3\xa9", 2), "\xc3\xa9\xc3\xa9");
    EXPECT_EQ(utf8Prefix("a\xe2\x82\xac", 2), "a\xe2\x82\xac");
    EXPECT_EQ(utf8Prefix("a\xe2\x82", 2), "a");  // never half a character
    EXPECT_TRUE(isValidUtf8("plain \xc3\xa9 \xf0\x9f\x8e\xae"));
    // In turn: a continuation byte with no lead, a lead with nothing after it, a lead followed by
    // a plain letter, and a lead byte for values beyond U+10FFFF.
    EXPECT_FALSE(isValidUtf8("\x80"));
    EXPECT_FALSE(isValidUtf8("\xc3"));
    EXPECT_FALSE(isValidUtf8("\xc3\x41"));
    EXPECT_FALSE(isValidUtf8("\xf5\x80\x80\x80"));
}
