// Text forms of values, alone and through a file.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "tests/persist/persist_test_types.h"

namespace {

template <class T>
std::string written(const T& value)
{
    std::ostringstream out;
    persistWriteValue(out, value);
    return out.str();
}

}  // namespace

TEST(PersistValue, WrittenForms)
{
    EXPECT_EQ(written(-42), "-42");
    EXPECT_EQ(written(4000000000u), "4000000000");
    EXPECT_EQ(written(0.1), "0.1");
    EXPECT_EQ(written(3.14159265), "3.14159");
    EXPECT_EQ(written(1e-7), "1e-07");
    EXPECT_EQ(written(123456789.0), "1.23457e+08");
    EXPECT_EQ(written(true), "1");
    EXPECT_EQ(written(false), "0");
    EXPECT_EQ(written(static_cast<unsigned char>(200)), "200");
    EXPECT_EQ(written(std::string("a<b>c")), "a~b$c");
    EXPECT_EQ(written(std::string()), "");
    EXPECT_EQ(written(std::string("R&D\r\n")), "R&amp;D&#13;\n");
    EXPECT_EQ(written(CTestPoint{3, -4}), "3 -4");
}

TEST(PersistValue, ReadForms)
{
    int i = 0;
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
    std::string s = "x:";
    persistReadValue("a~b$ c ", s);
    EXPECT_EQ(s, "x:a<b> c ");
}

TEST(PersistValue, TextsThatAreNotValues)
{
    struct CBad {
        std::string text;
        std::function<void(const std::string&)> read;
        std::string message;
    };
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
    for (int c = 1; c < 256; ++c) {
        bytes += static_cast<char>(c);
    }
    game.m_Name = bytes;
    game.m_Words = {" lead and trail ", "\t"};
    CPersistTestDir dir;
    CPersistFactory::get()->save(dir.file("s").c_str());
    game.m_Name.clear();
    game.m_Words.clear();
    CPersistFactory::get()->load(dir.file("s").c_str());

    // '~' and '$' come back as '<' and '>'; the control bytes that no XML
    // document can hold come back as '?'.
    std::string expected;
    for (const char c : bytes) {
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
    EXPECT_EQ(game.m_Words, (std::vector<std::string>{" lead and trail ", "\t"}));
}
