// The level file: element texts, round trips through real files, files written
// by hand, and hostile files.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "level/level.h"
#include "math/exception.h"
#include "tests/support/temp_dir.h"

namespace {

// z defaults to 0, so v(1.5, -2) stands for the vertex (1.5,-2,0), the usual case for points on
// the floor.
CVertex v(double x, double y, double z = 0) { return CVertex(x, y, z); }

// Goes through persistWriteValue, so the result is the bare element text without XML around it.
// Trailing blanks are kept, and the comparisons below depend on them.
template <class T>
std::string written(const T& x)
{
    std::ostringstream out;
    persistWriteValue(out, x);
    return out.str();
}

// The game leaves the factory's data mode with its start-up load; so do the tests.
void leaveDataMode()
{
    // The file does not exist, so the load ends in a CPersistException. That is the expected
    // outcome, and it is swallowed because the tests need just the change of mode, not a loaded
    // object.
    try {
        CPersistFactory::get()->load("no-such-save-file");
    } catch (const CPersistException&) {
    }
}

// Loads as the game does: take the root, unregister it, own it.
std::unique_ptr<CLevel> loadLevelFile(const std::string& path)
{
    // The factory hands over a plain IPersistObject, and the cast yields null when the root is of
    // another type. The object is then deleted here, since no caller would ever see it. A null
    // object takes the same path, as dynamic_cast and delete both accept null.
    IPersistObject* object = CPersistFactory::get()->loadInstance(path.c_str());
    CLevel* level = dynamic_cast<CLevel*>(object);
    if (!level) {
        delete object;
        throw CPersistException("not a level: %s", path.c_str());
    }
    // The level leaves the factory's tables before the smart pointer takes it over. Otherwise the
    // tables would still refer to the level after the pointer has deleted it.
    CPersistFactory::get()->unregisterObject(level);
    return std::unique_ptr<CLevel>(level);
}

std::string header()
{
    // The text stops before the instances, so a caller must append persist_instances and close the
    // persist node itself, as levelFile and the unknown type case do.
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
           "<!DOCTYPE persist SYSTEM \"persist.dtd\">\n"
           "<persist version=\"0.95\">\n"
           "<application>\n"
           "<version>Vorbix v1.1.00r</version>\n"
           "<comment>\n"
           "</comment>\n"
           "<type>CGame</type>\n"
           "<type>CLevel</type>\n"
           "</application>\n";
}

// A one-level file around the given member lines.
std::string levelFile(const std::string& members)
{
    // The members must be complete nodes, as sequence() and member() return them. An empty string
    // is fine too and gives a level that sets nothing, which the test of the defaults relies on.
    return header() + "<persist_instances>\n  <instance type=\"CLevel\" id=\"0\">\n" + members +
           "    <custom></custom>\n  </instance>\n</persist_instances>\n</persist>\n";
}

std::string sequence(const std::string& name, const std::vector<std::string>& elements)
{
    // The size attribute is taken from the vector, so it agrees with the number of elements. A
    // case that needs a malformed sequence has to spell out its XML by hand.
    std::string s = "    <sequence name=\"" + name + "\" size=\"" + std::to_string(elements.size()) + "\">\n";
    for (const std::string& e : elements)
        s += "      <element>" + e + "</element>\n";
    return s + "    </sequence>\n";
}

std::string member(const std::string& name, const std::string& text)
{
    return "    <member name=\"" + name + "\">" + text + "</member>\n";
}

size_t countOf(const std::string& text, const std::string& what)
{
    size_t n = 0;
    // The search resumes one character after the start of a hit, not after its end, so overlapping
    // hits count as well: "aa" occurs twice in "aaa". For "<element>" this makes no difference.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Fixture for the tests that touch real files. They pass the same bare names to save(),
// loadLevelFile() and dir, so the temporary directory has to be the current one while a test runs.
// As a member, dir is built before SetUp makes its load attempt.
struct LevelFile : ::testing::Test {
    CTempDir dir;
    void SetUp() override { leaveDataMode(); }
};

}  // namespace

TEST(LevelElementText, WrittenForms)
{
    // The exact text matters, blanks included. A vertex or a wall ends at its closing parenthesis,
    // while a fence, a trigger and a hole end with a blank after their last item. z is written
    // even when it is 0.
    EXPECT_EQ(written(v(1.5, -2)), "(1.5,-2,0)");
    EXPECT_EQ(written(CBlock(v(1.5, -2), v(0, 0.25, 1))), "(1.5,-2,0) (0,0.25,1)");
    EXPECT_EQ(written(CFence(v(0, 0), v(1, 0), 3)), "(0,0,0) (1,0,0) 3 ");
    // onTime and offTime are left alone, so the 2000 and 5000 in the expected text are the
    // defaults of a new trigger. The order in the text is both ends, type, onTime, offTime, delay.
    CTrigger t;
    t.a = v(-1, 1);
    t.b = v(1, 1);
    t.type = 4;
    t.delay = 300;
    EXPECT_EQ(written(t), "(-1,1,0) (1,1,0) 4 2000 5000 300 ");
    EXPECT_EQ(written(CPolygon{v(0, 0), v(1, 0), v(1, 1)}), "3 (0,0,0) (1,0,0) (1,1,0) ");
    EXPECT_EQ(written(CPolygon{}), "0 ");
}

TEST(LevelElementText, FenceExampleReadsWithItsShape)
{
    CFence f;
    // The text holds the two ends and the trigger number; normal and length are worked out while
    // reading. With dx and dy from a to b, the normal is (dy,-dx) divided by the length: (0,0) to
    // (1,0) gives (0,-1), and (1,1) to (1,4) gives (1,0) with length 3.
    persistReadValue("(0,0,0) (1,0,0) 3 ", f);
    EXPECT_EQ(f.a, v(0, 0));
    EXPECT_EQ(f.b, v(1, 0));
    EXPECT_EQ(f.trigger, 3);
    EXPECT_EQ(f.normal, v(0, -1));
    EXPECT_DOUBLE_EQ(f.length, 1);
    EXPECT_EQ(f.angle, 0);
    EXPECT_EQ(f.triggers, nullptr);

    // A fence made by the editor gets its shape on creation; z plays no part.
    const CFence g(v(1, 1, 5), v(1, 4, -2), 0);
    EXPECT_EQ(g.normal, v(1, 0));
    EXPECT_DOUBLE_EQ(g.length, 3);
    // The ends differ in z alone, so the fence has no length on the floor and no normal can be
    // formed. The constructor refuses it instead of leaving a fence without a direction.
    EXPECT_THROW(CFence(v(1, 1, 0), v(1, 1, 3), 2), CException);
}

TEST(LevelElementText, ReadFormsAcceptFreeWhiteSpace)
{
    CBlock b;
    // Blanks and line breaks may stand around numbers, commas and parentheses, and a number may
    // have a plus sign, an exponent or no digit before the point: -4e-1 is -0.4 and .5 is 0.5.
    // Reading stops after the second vertex, so the words behind it are not looked at.
    persistReadValue("\n\t( 1 , 2 , 3 )\n  (-4e-1,+5,.5)  trailing words are ignored", b);
    EXPECT_EQ(b.a, v(1, 2, 3));
    EXPECT_EQ(b.b, v(-0.4, 5, 0.5));

    CTrigger t;
    // The start value is remembered and state is set to true beforehand, so that a reader which
    // replaced the whole trigger with a fresh one would be noticed.
    const unsigned int start = t.cycleStart;
    t.state = true;
    persistReadValue("(1,1,0)(2,2,0) 1 100\n200 \t300", t);
    EXPECT_EQ(t.a, v(1, 1));
    EXPECT_EQ(t.b, v(2, 2));
    EXPECT_EQ(t.type, 1);
    EXPECT_EQ(t.onTime, 100);
    EXPECT_EQ(t.offTime, 200);
    EXPECT_EQ(t.delay, 300);
    EXPECT_TRUE(t.state) << "fields that are not persisted are left alone";
    EXPECT_EQ(t.cycleStart, start);

    CPolygon hole;
    persistReadValue(" 2 (0,0,0)(1,0,0)", hole);
    EXPECT_EQ(hole, (CPolygon{v(0, 0), v(1, 0)}));
    CPolygon negative;
    // A negative count means no vertices, and the vertex behind it is skipped without complaint. A
    // positive count, by contrast, must be met by the vertices present.
    persistReadValue("-5 (0,0,0)", negative);
    EXPECT_TRUE(negative.empty());
}

TEST(LevelElementText, VerticesReadBackAsTheStreamReadsThem)
{
    // The element reader converts numbers itself; it must give the very
    // doubles of the stream extraction, for the writer's own six digits and
    // for any precision a hand-made file may use.
    std::mt19937_64 random(20261218);
    // The generator has a fixed seed, so a failing text comes up again in the next run. x covers
    // magnitudes down to 1e-30 and up to 1e30, y stays below 10 in size, and z is a whole number
    // up to 10000, which is usually printed without a decimal point.
    std::uniform_real_distribution<double> unit(-1, 1);
    std::uniform_int_distribution<int> power(-30, 30);
    const int precisions[] = {6, 3, 10, 15, 17};
    for (int i = 0; i < 20000; ++i) {
        const CVertex x(unit(random) * std::pow(10.0, power(random)), unit(random) * 10, std::round(unit(random) * 1e4));
        std::ostringstream out;
        // The precision changes with a period of 5 and the scientific form with a period of 7. As
        // these have no common factor, each precision is also met in scientific form.
        out.precision(precisions[i % 5]);
        if (i % 7 == 0)
            out << std::scientific;
        out << x;
        CVertex fromStream;
        std::istringstream in(out.str());
        in >> fromStream;
        CVertex fromElement;
        persistReadValue(out.str(), fromElement);
        // The bytes are compared, not the values, because == treats -0 and 0 as equal and would
        // hide a lost sign.
        ASSERT_EQ(std::memcmp(&fromStream, &fromElement, sizeof(CVertex)), 0) << out.str();
    }
    // Texts that the random numbers hardly produce: negative zero, a point without digits on one
    // side, values near and below the smallest double, and whole numbers with more digits than a
    // double holds. 9007199254740993 is 2^53 + 1, which no double represents, so both readers have
    // to round it alike.
    const char* const special[] = {"(-0,0.,+.5)", "(1e-320,4.9e-324,1e-400)", "(12345678901234567890,0.1e1,100000000000000000000000)",
                                   "(0.30000000000000004,9007199254740993,1E22)", "(00012,-000.000,1e+0)"};
    for (const char* text : special) {
        CVertex fromStream;
        std::istringstream in(text);
        in >> fromStream;
        CVertex fromElement;
        persistReadValue(text, fromElement);
        EXPECT_EQ(std::memcmp(&fromStream, &fromElement, sizeof(CVertex)), 0) << text;
    }
}

TEST(LevelElementText, MalformedTextsFailWithAClearMessage)
{
    struct Case {
        const char* kind;
        const char* text;
        const char* message;  // a part of the message
    };
    // nan, inf and 0x10 would pass a plain strtod, yet they are syntax errors here, as is 1e999,
    // which exceeds the range of a double. Hole counts are read with 64 bits: 9223372036854775807
    // is in range and fails for want of vertices, while one more is out of range. A fence trigger
    // must fit an int. The value decides, not the number of digits, so leading zeros neither help
    // nor hurt.
    const Case cases[] = {
        {"vertex", "(1,2)", "CVertex::>> syntax error !"},
        {"vertex", "1,2,3", "CVertex::>> syntax error !"},
        {"vertex", "(1;2;3)", "CVertex::>> syntax error !"},
        {"vertex", "(nan,0,0)", "CVertex::>> syntax error !"},
        {"vertex", "(inf,0,0)", "CVertex::>> syntax error !"},
        {"vertex", "(0x10,0,0)", "CVertex::>> syntax error !"},
        {"vertex", "(1e999,0,0)", "CVertex::>> syntax error !"},
        {"vertex", "(1e,0,0)", "CVertex::>> syntax error !"},
        {"vertex", "", "CVertex::>> syntax error !"},
        {"wall", "(0,0,0)", "CVertex::>> syntax error !"},
        {"wall", "(0,0,0) (a,0,0)", "CVertex::>> syntax error !"},
        {"fence", "(0,0,0) (1,0,0) three", "a number is missing in fence element"},
        {"fence", "(0,0,0) (1,0,0)", "a number is missing in fence element"},
        {"fence", "(0,0,0) (1,0,0) 99999999999", "a number is out of range in fence element"},
        {"fence", "(1,1,0) (1,1,0) 0", "CVertex: cannot normalize zero length vector in CVertex::normalize"},
        {"trigger", "(0,0,0) (1,0,0) 1 2000 5000", "a number is missing in trigger element"},
        {"trigger", "(0,0,0) (1,0,0) 1 2000 x 0", "a number is missing in trigger element"},
        {"hole", "many (0,0,0)", "a number is missing in hole element"},
        {"hole", "4000000000 (0,0,0)", "hole element announces 4000000000 vertices but holds 1"},
        {"hole", "3 (0,0,0) (1,0,0) (1,1)", "CVertex::>> syntax error !"},
        {"hole", "99999999999999999999 (0,0,0)", "a number is out of range in hole element"},
        // The edges of the ranges.
        {"hole", "9223372036854775808 (0,0,0)", "a number is out of range in hole element"},
        {"hole", "-9223372036854775809 (0,0,0)", "a number is out of range in hole element"},
        {"hole", "+9223372036854775807 (0,0,0)", "hole element announces 9223372036854775807 vertices but holds 1"},
        {"fence", "(0,0,0) (1,0,0) 2147483648", "a number is out of range in fence element"},
        {"fence", "(0,0,0) (1,0,0) -2147483649", "a number is out of range in fence element"},
        {"fence", "(0,0,0) (1,0,0) 00000000000000000000000000000002147483648", "a number is out of range"},
    };
    for (const Case& c : cases) {
        // As a std::string the kind is compared by content; == on the two char pointers would
        // compare addresses.
        const std::string kind = c.kind;
        try {
            if (kind == "vertex") {
                CVertex x(7, 7, 7);
                persistReadValue(c.text, x);
                EXPECT_EQ(x, v(7, 7, 7));
            } else if (kind == "wall") {
                CBlock b;
                persistReadValue(c.text, b);
            } else if (kind == "fence") {
                CFence f;
                persistReadValue(c.text, f);
            } else if (kind == "trigger") {
                CTrigger t;
                persistReadValue(c.text, t);
            } else {
                CPolygon p;
                persistReadValue(c.text, p);
            }
            ADD_FAILURE() << kind << " '" << c.text << "' was accepted";
        } catch (const CPersistException& e) {
            // A part of the message is enough, so context added around it does not break the test.
            // An exception of another type is not caught here and fails the test.
            EXPECT_NE(std::string(e.getMessage()).find(c.message), std::string::npos)
                << kind << " '" << c.text << "': " << e.getMessage();
        }
    }
}

TEST(LevelElementText, WholeNumbersUpToTheirLimits)
{
    // INT_MIN and INT_MAX must still be read, the counterpart of the malformed texts above, where
    // the numbers one step further out are refused.
    for (const int trigger : {INT_MIN, -1, 0, 7, INT_MAX}) {
        CFence f;
        persistReadValue("(0,0,0) (1,0,0) " + std::to_string(trigger), f);
        EXPECT_EQ(f.trigger, trigger);
    }
    CFence f;
    persistReadValue("(0,0,0) (1,0,0) +000000000000000000000000000012", f);
    EXPECT_EQ(f.trigger, 12);
    CPolygon p;
    // This is the lowest 64-bit number. It is in range and negative, so it is handled like -5: an
    // empty polygon, with the vertex behind it ignored.
    persistReadValue("-9223372036854775808 (0,0,0)", p);
    EXPECT_TRUE(p.empty()) << "the lowest count is a count of no vertices";
}

TEST(LevelElementText, AnnouncedHoleSizeIsNeverReservedUpFront)
{
    // Four billion vertices announced, a few present: the reader must stop at
    // the end of the text instead of allocating for the claim.
    std::string text = "4000000000";
    // The text holds 1000 vertices, from (0,0,0) to (999,0,0), and the message must report just
    // that number. Reserving room for the announced count would ask for some 96 GB even at 24
    // bytes a vertex.
    for (int i = 0; i < 1000; ++i)
        text += " (" + std::to_string(i) + ",0,0)";
    CPolygon p;
    try {
        persistReadValue(text, p);
        ADD_FAILURE() << "accepted";
    } catch (const CPersistException& e) {
        EXPECT_NE(std::string(e.getMessage()).find("holds 1000"), std::string::npos) << e.getMessage();
    }
    // The 1000 vertices that were read well must not show up in the caller's polygon, so a caller
    // that catches the exception never holds half a hole.
    EXPECT_TRUE(p.empty()) << "a failed element adds nothing";
}

TEST_F(LevelFile, RoundTripOfEveryKindOfElement)
{
    CLevel level;
    level.reset();
    // The writer gives six digits, so the coordinates here are short enough to come back as the
    // very same doubles, and the checks below can ask for equality. A value like 1.0/3 would
    // return as 0.333333 and fail them.
    level.m_BlocksPos = {CBlock(v(-1, -1), v(1, -1)), CBlock(v(0.125, 2.5, 1), v(-0.75, 0.5))};
    level.m_BlocksSecretPos = {CBlock(v(0, 1), v(0.5, 1))};
    level.m_PillarPos = {v(1, 1), v(-1, 1)};
    level.m_Fences = {CFence(v(0, 0), v(1, 0), 3), CFence(v(-2, 1), v(-2, 2), 15)};
    level.m_Repuls = {v(0.5, 0.5, 0.3)};
    level.m_PlayerStart = v(0.25, -0.5);
    level.m_MonsterStart = v(-1, 2);
    level.m_MonstersStart = {v(-1.5, 0), v(1.5, 0)};
    level.m_BallsStart = {v(0, 1), v(0, -1), v(2, 2)};
    level.m_dSceneSize = 3.5;
    level.m_Triggers[0].type = 1;
    level.m_Triggers[0].a = v(-0.5, 0);
    level.m_Triggers[0].b = v(0.5, 0);
    // Index 15 is the last of the sixteen triggers. Filling the first and the last shows that
    // position survives, with the untouched triggers in between holding their defaults.
    level.m_Triggers[15].type = 0;
    level.m_Triggers[15].onTime = 1000;
    level.m_Triggers[15].offTime = 3000;
    level.m_Triggers[15].delay = 250;
    // The empty polygon in the middle must be written as an element of its own. If it were
    // dropped, the third hole would move up to index 1.
    level.m_Holes = {{v(0, 0), v(0, 1), v(1, 1), v(1, 0)}, {}, {v(2, 2), v(3, 2), v(3, 3)}};
    level.m_Bevels = {CBlock(v(-3, 0), v(-2, 1))};
    level.m_bAutoBorders = false;
    level.rebuildBorders();

    ASSERT_TRUE(level.save("round.level"));
    const std::string text = dir.read("round.level");
    // Every trigger is written, also the ones never used.
    EXPECT_NE(text.find("<sequence name=\"m_Triggers\" size=\"16\">"), std::string::npos);
    // The count is limited to the text from the name m_Triggers up to the next closing tag,
    // because the other sequences contain element nodes as well.
    const size_t triggersAt = text.find("m_Triggers");
    const std::string triggerPart = text.substr(triggersAt, text.find("</sequence>", triggersAt) - triggersAt);
    EXPECT_EQ(countOf(triggerPart, "<element>"), 16u);
    // The members in file order, and the borders (not persisted) absent.
    const char* order[] = {"m_BlocksPos", "m_BlocksSecretPos", "m_PillarPos", "m_Repuls", "m_BallsStart",
                           "m_Fences", "m_Triggers", "m_PlayerStart", "m_MonsterStart", "m_MonstersStart",
                           "m_dSceneSize", "m_Holes", "m_Bevels", "m_bAutoBorders"};
    size_t last = 0;
    for (const char* name : order) {
        // The search starts at the top of the file for each name, so a member written too early
        // gives a smaller position than its predecessor and fails the comparison with last. The
        // quotes make sure that the whole name matches.
        const size_t at = text.find(std::string("name=\"") + name + "\"");
        ASSERT_NE(at, std::string::npos) << name;
        EXPECT_GT(at, last) << name;
        last = at;
    }
    EXPECT_EQ(text.find("m_Borders"), std::string::npos);

    const std::unique_ptr<CLevel> back = loadLevelFile("round.level");
    auto sameBlocks = [](const std::vector<CBlock>& x, const std::vector<CBlock>& y) {
        if (x.size() != y.size())
            return false;
        for (size_t i = 0; i < x.size(); ++i)
            if (x[i].a != y[i].a || x[i].b != y[i].b)
                return false;
        return true;
    };
    EXPECT_TRUE(sameBlocks(back->m_BlocksPos, level.m_BlocksPos));
    EXPECT_TRUE(sameBlocks(back->m_BlocksSecretPos, level.m_BlocksSecretPos));
    EXPECT_TRUE(sameBlocks(back->m_Bevels, level.m_Bevels));
    // The file carries no borders and this level has the automatic ones switched off, so nothing
    // may turn up here.
    EXPECT_TRUE(back->m_Borders.empty());
    EXPECT_EQ(back->m_PillarPos, level.m_PillarPos);
    ASSERT_EQ(back->m_Fences.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(back->m_Fences[i].a, level.m_Fences[i].a);
        EXPECT_EQ(back->m_Fences[i].b, level.m_Fences[i].b);
        EXPECT_EQ(back->m_Fences[i].trigger, level.m_Fences[i].trigger);
        // Normal and length are not in the file. They are worked out again from ends that came
        // back unchanged, so they can be compared exactly.
        EXPECT_EQ(back->m_Fences[i].normal, level.m_Fences[i].normal);
        EXPECT_EQ(back->m_Fences[i].length, level.m_Fences[i].length);
    }
    EXPECT_EQ(back->m_Repuls, level.m_Repuls);
    EXPECT_EQ(back->m_PlayerStart, level.m_PlayerStart);
    EXPECT_EQ(back->m_MonsterStart, level.m_MonsterStart);
    EXPECT_EQ(back->m_MonstersStart, level.m_MonstersStart);
    EXPECT_EQ(back->m_BallsStart, level.m_BallsStart);
    EXPECT_EQ(back->m_dSceneSize, 3.5);
    for (int i = 0; i < CLevel::TRIGGER_COUNT; ++i) {
        // Comparing the written texts covers the six persisted fields at once. index and state are
        // not part of that text and are checked separately; a trigger fresh from a file has index
        // -1 and is off.
        EXPECT_EQ(written(back->m_Triggers[i]), written(level.m_Triggers[i])) << "trigger " << i;
        EXPECT_EQ(back->m_Triggers[i].index, -1);
        EXPECT_FALSE(back->m_Triggers[i].state);
    }
    EXPECT_EQ(back->m_Holes, level.m_Holes);
    EXPECT_FALSE(back->m_bAutoBorders);

    // Saving what was read gives the same text.
    ASSERT_TRUE(back->save("again.level"));
    // Comparing the whole file also catches what the member checks miss, such as a changed order
    // or number format, or a level that grows a little with each save.
    EXPECT_EQ(dir.read("again.level"), text);
}

TEST_F(LevelFile, HandWrittenFileInTheDocumentedFormLoads)
{
    // Two elements for sixteen triggers, the second without a blank between its vertices and
    // without one at the end. The remaining fourteen triggers must keep their defaults.
    std::vector<std::string> triggers = {"(-0.5,0,0) (0.5,0,0) 1 1500 5000 0 ", "(0,0,0)(0,1,0) 0 1000 2000 500"};
    const std::string file = levelFile(
        "    <!-- walls around the start -->\n" +
        sequence("m_BlocksPos", {"(-1,-1,0) (1,-1,0)", " ( 1 , 1 , 0 )\n        (-1,1,0) "}) +
        sequence("m_Fences", {"(0,0,0) (1,0,0) 3 "}) + sequence("m_Triggers", triggers) +
        member("m_PlayerStart", "(0.5,0.5,0)") + member("m_MonsterStart", "(-1,2,0)") +
        member("m_dSceneSize", "4") +
        sequence("m_Holes", {"4 (0,0,0) (0,1,0) (1,1,0) (1,0,0) ", "0 "}) +
        member("m_bAutoBorders", "1"));
    dir.write("hand", file);

    const std::unique_ptr<CLevel> level = loadLevelFile("hand");
    ASSERT_EQ(level->m_BlocksPos.size(), 2u);
    EXPECT_EQ(level->m_BlocksPos[1].a, v(1, 1));
    EXPECT_EQ(level->m_BlocksPos[1].b, v(-1, 1));
    ASSERT_EQ(level->m_Fences.size(), 1u);
    EXPECT_EQ(level->m_Fences[0].normal, v(0, -1));
    EXPECT_EQ(level->m_Triggers[0].type, 1);
    EXPECT_EQ(level->m_Triggers[0].onTime, 1500);
    EXPECT_EQ(level->m_Triggers[1].delay, 500);
    // Triggers without an element keep their defaults.
    EXPECT_EQ(level->m_Triggers[2].onTime, 2000);
    EXPECT_EQ(level->m_Triggers[15].offTime, 5000);
    EXPECT_EQ(level->m_PlayerStart, v(0.5, 0.5));
    EXPECT_EQ(level->m_dSceneSize, 4);
    ASSERT_EQ(level->m_Holes.size(), 2u);
    EXPECT_EQ(level->m_Holes[0].size(), 4u);
    // An element that announces no vertices still takes its place in the list, which is why two
    // holes are expected above.
    EXPECT_TRUE(level->m_Holes[1].empty());
    EXPECT_TRUE(level->m_bAutoBorders);
}

TEST_F(LevelFile, MissingMembersTakeTheDefaultsOfANewLevel)
{
    struct Case {
        const char* name;
        std::string members;
        bool autoBorders;
        double sceneSize;
    };
    const Case cases[] = {
        {"nothing at all", "", true, 2.5},
        {"borders switched off", member("m_bAutoBorders", "0"), false, 2.5},
        {"only a scene size", member("m_dSceneSize", "1.75"), true, 1.75},
    };
    for (const Case& c : cases) {
        dir.write("partial", levelFile(c.members));
        const std::unique_ptr<CLevel> level = loadLevelFile("partial");
        EXPECT_EQ(level->m_bAutoBorders, c.autoBorders) << c.name;
        EXPECT_EQ(level->m_dSceneSize, c.sceneSize) << c.name;
        EXPECT_TRUE(level->m_BlocksPos.empty()) << c.name;
        // Reading alone does not fill this list, even when the file lacks it. The single
        // m_MonsterStart of an old file is put in later, by the game's prepareLoadedLevel.
        EXPECT_TRUE(level->m_MonstersStart.empty()) << c.name;
    }
}

TEST_F(LevelFile, TriggerElementsFillTheSixteenTriggersInOrder)
{
    std::vector<std::string> elements;
    // onTime serves as a serial number from 100 to 119. The sixteen triggers take 100 to 115,
    // which makes 116 the first value that must be gone after saving.
    for (int i = 0; i < 20; ++i)
        elements.push_back("(0,0,0) (1,0,0) 1 " + std::to_string(100 + i) + " 5000 0 ");
    dir.write("many", levelFile(sequence("m_Triggers", elements)));
    const std::unique_ptr<CLevel> level = loadLevelFile("many");
    for (int i = 0; i < CLevel::TRIGGER_COUNT; ++i)
        EXPECT_EQ(level->m_Triggers[i].onTime, 100 + i) << i;
    // Elements past the sixteenth are ignored, and the level still writes 16.
    ASSERT_TRUE(level->save("many.saved"));
    const std::string text = dir.read("many.saved");
    EXPECT_NE(text.find("<sequence name=\"m_Triggers\" size=\"16\">"), std::string::npos);
    // The blanks on both sides restrict the search to a complete number, since the writer puts a
    // blank before and after onTime.
    EXPECT_EQ(text.find(" 116 "), std::string::npos);
}

TEST_F(LevelFile, HostileFilesFailWithAClearMessage)
{
    // One intact file serves three purposes: cut in half it is the truncated case, its wall is the
    // pattern for the broken ones, and at the end it proves that loading still works.
    const std::string good = levelFile(sequence("m_BlocksPos", {"(0,0,0) (1,0,0)"}));
    std::string hugeHole = "4000000000";
    for (int i = 0; i < 10; ++i)
        hugeHole += " (0,0,0)";
    struct Case {
        const char* name;
        std::string content;
        const char* message;
    };
    // Content that is no complete XML document is reported as a file that cannot be opened. Once
    // the XML itself is sound, the message names the cause: the node, the type, the member or the
    // kind of element.
    const Case cases[] = {
        {"not XML at all", "this is no level\n", "PERSIST: unable to open"},
        {"truncated document", good.substr(0, good.size() / 2), "PERSIST: unable to open"},
        {"empty file", "", "PERSIST: unable to open"},
        {"unknown node", levelFile("    <wall>(0,0,0) (1,0,0)</wall>\n"), "Unknown XML node (wall)"},
        {"unknown node in a sequence", levelFile("    <sequence name=\"m_BlocksPos\" size=\"1\"><wall/></sequence>\n"),
         "Unknown XML node (wall)"},
        {"unknown type", header() + "<persist_instances>\n  <instance type=\"CWorld\" id=\"0\">\n  </instance>\n"
                                    "</persist_instances>\n</persist>\n",
         "type CWorld not found"},
        {"wall vertex that does not parse", levelFile(sequence("m_BlocksPos", {"(0,0,0) (1,0)"})),
         "CVertex::>> syntax error !"},
        {"start vertex that does not parse", levelFile(member("m_PlayerStart", "[0,0,0]")),
         "CVertex::>> syntax error !"},
        {"scene size not a number", levelFile(member("m_dSceneSize", "big")), "m_dSceneSize"},
        {"border flag not a number", levelFile(member("m_bAutoBorders", "yes")), "m_bAutoBorders"},
        {"fence trigger not a number", levelFile(sequence("m_Fences", {"(0,0,0) (1,0,0) x "})),
         "a number is missing in fence element"},
        {"fence with coinciding ends", levelFile(sequence("m_Fences", {"(0.5,0.5,0) (0.5,0.5,0) 1 "})),
         "CVertex: cannot normalize zero length vector in CVertex::normalize"},
        {"trigger with a missing number", levelFile(sequence("m_Triggers", {"(0,0,0) (1,0,0) 1 2 3"})),
         "a number is missing in trigger element"},
        {"enormous hole count", levelFile(sequence("m_Holes", {hugeHole})),
         "hole element announces 4000000000 vertices but holds 10"},
        {"hole count not a number", levelFile(sequence("m_Holes", {"four (0,0,0)"})),
         "a number is missing in hole element"},
    };
    for (const Case& c : cases) {
        // Each case overwrites the same file, so no content of an earlier case can influence the
        // next one.
        dir.write("hostile", c.content);
        try {
            loadLevelFile("hostile");
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const CPersistException& e) {
            EXPECT_NE(std::string(e.getMessage()).find(c.message), std::string::npos)
                << c.name << ": " << e.getMessage();
        }
    }
    // The run goes on: a good file still loads afterwards.
    dir.write("good", good);
    // This load comes after all the failures in the same factory, so anything an aborted load
    // leaves behind there must not disturb it.
    const std::unique_ptr<CLevel> level = loadLevelFile("good");
    EXPECT_EQ(level->m_BlocksPos.size(), 1u);
}

TEST_F(LevelFile, NegativeHoleCountGivesAnEmptyPolygon)
{
    // The vertices after the negative count must not spill over into the next element. The second
    // hole therefore has to arrive with its own three vertices, still at index 1.
    dir.write("negative", levelFile(sequence("m_Holes", {"-3 (0,0,0) (1,0,0) (1,1,0)", "3 (0,0,0) (1,0,0) (1,1,0)"})));
    const std::unique_ptr<CLevel> level = loadLevelFile("negative");
    ASSERT_EQ(level->m_Holes.size(), 2u);
    EXPECT_TRUE(level->m_Holes[0].empty());
    EXPECT_EQ(level->m_Holes[1].size(), 3u);
}
