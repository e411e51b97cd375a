// Text forms of values, alone and through a file.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <sstream>

#include "tests/persist/persist_test_types.h"

namespace {

// Checks the conversion between values and text at three levels: written() and persistReadValue
// handle single values, feed() and persistMembers go through the declared members of an object
// without a file, and the last two tests use whole documents and the shared factory. Writing and
// reading are not exact mirrors: doubles are shortened, some characters are replaced, and reading
// a string or sequence adds to what the target already holds. Targets therefore start empty or are
// cleared where only the new text should count.
template <class T>
std::string written(const T& value)
{
    std::ostringstream out;
    // The overload is chosen by T, which gives CTestPoint its own form, "3 -4", rather than the
    // "(3,-4)" of its stream operator.
    persistWriteValue(out, value);
    return out.str();
}

// Stored as its number, so the order counts: MODE_AUTO is written as 2, and the text 1 reads as
// MODE_ON.
enum EMode { MODE_OFF, MODE_ON, MODE_AUTO };

// Value kinds beyond int, double, bool and string, read and written
// through the generated member code itself.
class CTestKinds : public IPersistObject {
public:
    // The elements of vector<bool> are proxies, not real bool objects, so code that binds a bool
    // reference to an element would not compile for it.
    std::vector<bool> m_Bits;
    // A stream prints an unsigned char as a character; the file must hold its number instead.
    std::vector<unsigned char> m_Bytes;
    EMode m_eMode = MODE_OFF;
    unsigned m_uSize = 0;

    // Members are written in the order of these declarations, which the expected text in the first
    // test depends on.
    PERSIST_MEMBERS_BEGIN
        PERSIST_SEQUENCE(m_Bits)
        PERSIST_SEQUENCE(m_Bytes)
        PERSIST_MEMBER(m_eMode)
        PERSIST_MEMBER(m_uSize)
    PERSIST_MEMBERS_END
};

// Reads the texts into the member called name: a null stream selects reading, whereas a null name
// with a stream writes all members. The returned list is for pointers still to be bound, so it
// stays empty for a class without pointer members.
std::list<IPersistPointer*> feed(IPersistObject& object, const char* name, std::vector<std::string> values)
{
    CPersistTexts texts;
    for (const std::string& value : values)
        texts.add(value);
    return object.persistMembers(name, texts, nullptr);
}

}  // namespace

TEST(PersistValue, OtherValueKindsThroughMemberDeclarations)
{
    CTestKinds kinds;
    kinds.m_Bits = {true, false, true};
    kinds.m_Bytes = {0, 255};
    kinds.m_eMode = MODE_AUTO;
    // Above the largest 32-bit int, 2147483647, so a detour through int would spoil it.
    kinds.m_uSize = 4000000000u;
    std::ostringstream out;
    EXPECT_TRUE(kinds.persistMembers(nullptr, CPersistTexts(), &out).empty());
    EXPECT_EQ(out.str(),
              "    <sequence name=\"m_Bits\" size=\"3\">\n"
              "      <element>1</element>\n"
              "      <element>0</element>\n"
              "      <element>1</element>\n"
              "    </sequence>\n"
              "    <sequence name=\"m_Bytes\" size=\"2\">\n"
              "      <element>0</element>\n"
              "      <element>255</element>\n"
              "    </sequence>\n"
              "    <member name=\"m_eMode\">2</member>\n"
              "    <member name=\"m_uSize\">4000000000</member>\n");

    CTestKinds read;
    EXPECT_TRUE(feed(read, "m_Bits", {"0", "1"}).empty());
    EXPECT_TRUE(feed(read, "m_Bytes", {"7"}).empty());
    feed(read, "m_eMode", {"1"});
    feed(read, "m_uSize", {"12"});
    // Follows the 12 above; the check for 12 below covers both this call and the misspelt name
    // with its 99.
    feed(read, "m_uSize", {});  // no value: left as it is
    feed(read, "m_uSiz", {"99"});  // names match exactly or not at all
    EXPECT_EQ(read.m_Bits, (std::vector<bool>{false, true}));
    EXPECT_EQ(read.m_Bytes, (std::vector<unsigned char>{7}));
    EXPECT_EQ(read.m_eMode, MODE_ON);
    EXPECT_EQ(read.m_uSize, 12u);
    // A text that fails leaves the sequence as it was.
    EXPECT_EQ(messageOf([&] { feed(read, "m_Bytes", {"8", "256"}); }),
              "PERSIST: member m_Bytes - PERSIST: number out of range (256) !");
    // Elements are appended as they are read: 8 joins the 7 from the earlier call, then 256
    // exceeds the byte range and throws. What was taken before the bad text remains.
    EXPECT_EQ(read.m_Bytes, (std::vector<unsigned char>{7, 8}));
}

TEST(PersistValue, WrittenForms)
{
    EXPECT_EQ(written(-42), "-42");
    EXPECT_EQ(written(4000000000u), "4000000000");
    EXPECT_EQ(written(0.1), "0.1");
    // Doubles are written with six significant digits, so a saved value can differ from the one in
    // memory; 123456789 becomes 1.23457e+08 in the same way.
    EXPECT_EQ(written(3.14159265), "3.14159");
    EXPECT_EQ(written(1e-7), "1e-07");
    EXPECT_EQ(written(123456789.0), "1.23457e+08");
    EXPECT_EQ(written(true), "1");
    EXPECT_EQ(written(false), "0");
    EXPECT_EQ(written(static_cast<unsigned char>(200)), "200");
    // Angle brackets are stored as ~ and $, which the reader turns back.
    EXPECT_EQ(written(std::string("a<b>c")), "a~b$c");
    EXPECT_EQ(written(std::string()), "");
    // A raw carriage return would be turned into a line feed by an XML parser, so it is written as
    // a character reference; the line feed can stand as it is.
    EXPECT_EQ(written(std::string("R&D\r\n")), "R&amp;D&#13;\n");
    EXPECT_EQ(written(CTestPoint{3, -4}), "3 -4");
}

TEST(PersistValue, ReadForms)
{
    int i = 0;
    // Leading blanks are skipped and the number ends at the first character that does not fit, so
    // trailing text is no error.
    persistReadValue("  42abc", i);
    EXPECT_EQ(i, 42);
    persistReadValue("-7", i);
    EXPECT_EQ(i, -7);
    unsigned u = 0;
    persistReadValue("4000000000", u);
    EXPECT_EQ(u, 4000000000u);
    double d = 0;
    persistReadValue(" 1.5e3 rest", d);
    EXPECT_EQ(d, 1500.0);
    bool b = false;
    persistReadValue("1", b);
    EXPECT_TRUE(b);
    // Not empty on purpose: reading appends to a string, so the prefix has to survive. The blank
    // at the end of the text is kept too.
    std::string s = "x:";
    persistReadValue("a~b$ c ", s);
    EXPECT_EQ(s, "x:a<b> c ");
}

TEST(PersistValue, DoublesReadAsTheStreamReadsThem)
{
    // The stream extraction in the classic locale is the rule; the reader
    // takes its short way only where it gives the same.
    for (const char* text : {"0.1", "-0.25", "+.5", "5.", "-0", "00012.50", " \t\n2.5", "2.5e-3xyz", "3.25e+2",
                             "1e22", "1e23", "1e-22", "1e-23", "9007199254740992", "9007199254740993",
                             "123456789012345678901234", "0.0000000000000000000000001", "1.7976931348623157e308",
                             "1.8e308", "-1e999", "1e-400", "4.9e-324", "0x1p3", "1e", "1e+", "1ex", ".", "-", ".e1",
                             "inf", "nan", "", "1.2.3", "1e5e3"}) {
        std::istringstream in(text);
        // Keeps the reference independent of the global locale, which might use a decimal comma.
        in.imbue(std::locale::classic());
        double expected = 0;
        // The stream decides whether a text is a number at all, so the list needs no expected
        // values. For 9007199254740993, which a double cannot hold, it also settles the rounding.
        const bool reads = static_cast<bool>(in >> expected);
        double read = 0;
        const std::string message = messageOf([&] { persistReadValue(text, read); });
        if (!reads) {
            EXPECT_EQ(message, std::string("PERSIST: invalid number (") + text + ") !") << text;
            continue;
        }
        EXPECT_EQ(message, "(no exception)") << text;
        // Compares bits because == would accept 0 for -0, and would let a difference in sign pass.
        EXPECT_EQ(std::memcmp(&read, &expected, sizeof(double)), 0) << text << ": " << read << " for " << expected;
    }
}

TEST(PersistValue, TextsThatAreNotValues)
{
    struct CBad {
        std::string text;
        // Each case wraps its own target type. The local v may stay uninitialised because the
        // reader is expected to throw, and nothing looks at v afterwards.
        std::function<void(const std::string&)> read;
        std::string message;
    };
    // The two messages separate text that is no number from a number that does not fit: -1 is out
    // of range for unsigned instead of wrapping round, and 2 for bool. A double that overflows,
    // such as 1e999, is reported as invalid instead.
    const std::vector<CBad> cases = {
        {"abc", [](const std::string& t) { int v; persistReadValue(t, v); }, "PERSIST: invalid number (abc) !"},
        {"", [](const std::string& t) { int v; persistReadValue(t, v); }, "PERSIST: invalid number () !"},
        {"99999999999", [](const std::string& t) { int v; persistReadValue(t, v); },
         "PERSIST: number out of range (99999999999) !"},
        {"-1", [](const std::string& t) { unsigned v; persistReadValue(t, v); }, "PERSIST: number out of range (-1) !"},
        {"300", [](const std::string& t) { unsigned char v; persistReadValue(t, v); },
         "PERSIST: number out of range (300) !"},
        {"2", [](const std::string& t) { bool v; persistReadValue(t, v); }, "PERSIST: number out of range (2) !"},
        {"true", [](const std::string& t) { bool v; persistReadValue(t, v); }, "PERSIST: invalid number (true) !"},
        {"x", [](const std::string& t) { double v; persistReadValue(t, v); }, "PERSIST: invalid number (x) !"},
        {"1e999", [](const std::string& t) { double v; persistReadValue(t, v); }, "PERSIST: invalid number (1e999) !"},
    };
    for (const CBad& c : cases) {
        EXPECT_EQ(messageOf([&] { c.read(c.text); }), c.message) << c.text;
    }
}

TEST(PersistValue, EveryByteOfAStringSurvivesAFile)
{
    CTestNode game;
    std::string bytes;
    // Starts at 1, leaving out the zero byte. The counter is an int because an unsigned char could
    // not reach 256 and the loop would not end.
    for (int c = 1; c < 256; ++c) {
        bytes += static_cast<char>(c);
    }
    game.m_Name = bytes;
    // Blanks at the ends and a lone tab would be lost if element texts were trimmed.
    game.m_Words = {" lead and trail ", "\t", bytes};
    CPersistTestDir dir;
    CPersistFactory::get()->save(dir.file("s").c_str());
    // Emptied so that whatever is compared below can only have come from the file.
    game.m_Name.clear();
    game.m_Words.clear();
    CPersistFactory::get()->load(dir.file("s").c_str());

    // '~' and '$' come back as '<' and '>'; the control bytes that no XML
    // document can hold come back as '?'.
    std::string expected;
    for (const char c : bytes) {
        // Where plain char is signed, bytes from 0x80 up are negative and would wrongly count as
        // below 0x20.
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '~') {
            expected += '<';
        } else if (c == '$') {
            expected += '>';
        } else if (u < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            expected += '?';
        } else {
            expected += c;
        }
    }
    EXPECT_EQ(game.m_Name, expected);
    EXPECT_EQ(game.m_Words, (std::vector<std::string>{" lead and trail ", "\t", expected}));
}

TEST(PersistValue, TextsComeBackAsTheDocumentEncodesThem)
{
    struct Case {
        const char* what;
        const char* encoding;
        // The same text is placed in a member and in two elements, so both ways of collecting text
        // are covered.
        std::string text;  // as it stands in the file
        std::string read;
    } cases[] = {
        {"an ISO-8859-1 byte", "ISO-8859-1", "caf\xe9", "caf\xe9"},
        {"a character beyond ISO-8859-1", "ISO-8859-1", "&#x263A;", "\xe2\x98\xba"},
        {"UTF-8 stays UTF-8", "UTF-8", "caf\xc3\xa9", "caf\xc3\xa9"},
        {"a text in pieces", "ISO-8859-1", "a<!-- x --><![CDATA[<b>]]>\xe9<i>c</i>", "a<b>\xe9" "c"},
        {"entities", "UTF-8", "&lt;&amp;&gt;&#13;", "<&>\r"},
    };
    CPersistTestDir dir;
    for (const Case& c : cases) {
        // A much shorter header than document() gives: no DOCTYPE and no application block, only
        // the encoding that the case needs.
        dir.write("f", std::string("<?xml version=\"1.0\" encoding=\"") + c.encoding +
                           "\"?>\n<persist>\n<persist_instances>\n  <instance type=\"CTestNode\" id=\"0\">\n"
                           "    <member name=\"m_Name\">" + c.text + "</member>\n"
                           "    <sequence name=\"m_Words\" size=\"2\">\n      <element>" + c.text +
                           "</element>\n      <element>" + c.text + "</element>\n    </sequence>\n"
                           "  </instance>\n</persist_instances>\n</persist>\n");
        std::unique_ptr<IPersistObject> loaded(CPersistFactory::get()->loadInstance(dir.file("f").c_str()));
        CPersistFactory::get()->unregisterObject(loaded.get());
        const CTestNode* node = dynamic_cast<const CTestNode*>(loaded.get());
        ASSERT_NE(node, nullptr) << c.what;
        EXPECT_EQ(node->m_Name, c.read) << c.what;
        // Two equal elements show that no text runs over from one to the next. In the case in
        // pieces, a, the CDATA text <b>, the byte e9 and the c inside the i element are joined,
        // and the XML comment is left out.
        EXPECT_EQ(node->m_Words, (std::vector<std::string>{c.read, c.read})) << c.what;
    }
}
