// Every message of the reader, each caused by the input that should cause
// it, and documents that no writer of ours produces.

#include <gtest/gtest.h>

#include <memory>

#include "tests/persist/persist_test_types.h"

namespace {

// Runs tables of faulty documents through the two load entry points and compares the full
// exception text. For each case, runCases writes a file, calls the chosen entry, puts the real
// path into the expected message and checks that no pointer is left pending. The cases of one test
// share the factory and its data objects, so a failed load must leave both usable for the next
// case. The last two tests hold unusual documents that must load.
enum EEntry { LOAD, LOAD_INSTANCE };

// One faulty input and the message it must cause. A text of "(none)" is a marker and not content:
// no file is written, so the load meets a missing path. what only labels a failed expectation.
struct CCase {
    const char* what;
    EEntry entry;
    std::string text;     // the whole file
    std::string message;  // "%f" stands for the file's path
};

// Replaces the first "%f" only, and returns a message without one unchanged. The message is taken
// by value, so the table entry stays as written.
std::string withPath(std::string message, const std::string& path)
{
    const std::size_t at = message.find("%f");
    if (at != std::string::npos) {
        message.replace(at, 2, path);
    }
    return message;
}

// Puts body inside the data object with id 0, so the calling test needs a CTestNode registered
// first. It also serves loadInstance cases, because without a type name that entry accepts a data
// section too.
std::string inData(const std::string& body) { return document("<persist_datas>\n<data id=\"0\">" + body + "</data>\n</persist_datas>\n"); }

// Depth 2 with "<a>" and "</a>" gives "<a><a></a></a>". The tags always balance, so the depth is
// the only thing a parser can object to.
std::string nested(const char* open, const char* close, int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i) {
        text += open;
    }
    for (int i = 0; i < depth; ++i) {
        text += close;
    }
    return text;
}

void runCases(const std::vector<CCase>& cases)
{
    CPersistTestDir dir;
    int index = 0;
    for (const CCase& c : cases) {
        // A new name for each case (case0, case1 and so on) keeps a "(none)" case from finding the
        // text of an earlier one.
        const std::string path = dir.file("case" + std::to_string(index++));
        if (c.text != "(none)") {
            // write() prepends the directory itself, so only the part after the last slash is
            // passed on.
            dir.write(path.substr(path.rfind('/') + 1), c.text);
        }
        const std::string message = messageOf([&] {
            // The entry decides how bad values are treated: load skips a damaged member and would
            // report no exception, so cases about member values use LOAD_INSTANCE. Only
            // loadInstance returns an object, which is deleted here if the load unexpectedly
            // succeeds.
            if (c.entry == LOAD) {
                CPersistFactory::get()->load(path.c_str());
            } else {
                delete CPersistFactory::get()->loadInstance(path.c_str());
            }
        });
        EXPECT_EQ(message, withPath(c.message, path)) << c.what;
        // A pending entry left by a failed load could be filled in by the next case, when the
        // object that asked for it is gone.
        EXPECT_TRUE(CPersistFactory::get()->m_Pending.empty()) << c.what;
    }
}

}  // namespace

TEST(PersistReaderErrors, EachMessageByItsCause)
{
    CTestNode data0;
    // Built and deleted at once to leave a null slot at id 1. The data table then has two slots,
    // data0 and a hole, so the cases can ask for an id that was emptied (1) and one past the end
    // (5) and get different messages.
    auto* hole = new CTestNode;
    delete hole;
    // The two entries word an unopenable file differently, "Persist:" for load and "PERSIST:" for
    // loadInstance, and the comparison is exact. In the coherence case the section holds an
    // instance and a type element, and only the instance fills a slot. The doubly declared m_pA is
    // given id -1, so the fault lies in the two binders and not in the target. The ptrsequence
    // case gives two elements to m_pNext, which is a single pointer.
    const std::vector<CCase> cases = {
        {"missing file", LOAD, "(none)", "Persist: unable to open %f !"},
        {"unescaped ampersand", LOAD_INSTANCE, document("<persist_instances>a & b</persist_instances>\n"),
         "PERSIST: unable to open %f !"},
        {"slot never filled", LOAD,
         document("<persist_objects>\n<instance type=\"CTestNode\" id=\"0\"></instance>\n<type></type>\n"
                  "</persist_objects>\n"),
         "CPersistFactory::load - coherence fault"},
        {"unknown node", LOAD, document("<bogus></bogus>\n"), "PERSIST::xmlLoadLoop - Unknown XML node (bogus) !"},
        {"unknown type", LOAD_INSTANCE,
         document("<persist_instances>\n<instance type=\"CNoSuch\" id=\"0\"></instance>\n</persist_instances>\n"),
         "CPersistFactory: type CNoSuch not found in registred types !"},
        {"data id beyond table", LOAD,
         document("<persist_datas>\n<data type=\"CTestNode\" id=\"5\"></data>\n</persist_datas>\n"),
         "CPersistFactory::xmlLoadLoop - corrupted data id (5)"},
        {"data hole", LOAD, document("<persist_datas>\n<data type=\"CTestNode\" id=\"1\"></data>\n</persist_datas>\n"),
         "CPersistFactory::xmlLoadLoop - IPersistObject (1) was unregistred before loading !"},
        {"ptr to no member", LOAD, inData("<ptr name=\"m_pNope\" id=\"0\" mem=\"object\"></ptr>"),
         "PERSIST::xmlLoadLoop - ptr m_pNope undefined !"},
        {"ptr declared twice", LOAD_INSTANCE,
         document("<persist_instances>\n<instance type=\"CTestTwice\" id=\"0\">"
                  "<ptr name=\"m_pA\" id=\"-1\" mem=\"object\"></ptr></instance>\n</persist_instances>\n"),
         "PERSIST::xmlLoadLoop - multiple definition of ptr m_pA !"},
        {"ptrsequence of a single pointer", LOAD,
         inData("<ptrsequence name=\"m_pNext\" size=\"2\"><ptrelement id=\"0\"></ptrelement>"
                "<ptrelement id=\"1\"></ptrelement></ptrsequence>"),
         "PERSIST::xmlLoadLoop - some ptr m_pNext are not correctly defined in sequence CTestNode !"},
        {"comment in a sequence", LOAD,
         inData("<sequence name=\"m_Values\" size=\"1\"><!-- c --><element>1</element></sequence>"),
         "PERSIST::xmlLoadLoopElement - Unknown XML node (comment) !"},
        {"element in a ptrsequence", LOAD,
         inData("<ptrsequence name=\"m_Children\" size=\"1\"><element>1</element></ptrsequence>"),
         "PERSIST::xmlLoadLoopPTRElement - Unknown XML node (element) !"},
    };
    runCases(cases);
}

TEST(PersistReaderErrors, HostileDocuments)
{
    // Fills slot 0, the only valid data id in this test. Data pointers to 7 and 9 therefore fail
    // at once, whereas an object pointer to an undefined id would wait and end up null.
    CTestNode data0;
    // The depths are chosen around two limits: 300 levels are refused by the parser, while 150
    // parse but exceed the 100 levels of the walk. The binary text is given a length of 6 because
    // it contains a zero byte, which would otherwise end the string early. 99999999999 is a
    // well-formed number that does not fit an int. Instance ids are checked against their section,
    // so with one instance only 0 is valid, and outside a section not even 0 is. The last two
    // cases hit the class check once at reading and once when a pending pointer is filled.
    const std::vector<CCase> cases = {
        // Malformed or unknown
        {"unclosed element", LOAD_INSTANCE, expectedHeader() + "<persist_instances>\n", "PERSIST: unable to open %f !"},
        {"empty file", LOAD, "", "Persist: unable to open %f !"},
        {"binary junk", LOAD_INSTANCE, std::string("\x01\x02\xff\x00zz", 6), "PERSIST: unable to open %f !"},
        {"nested past the parser's limit", LOAD,
         document(nested("<persist_datas>", "</persist_datas>", 300)), "Persist: unable to open %f !"},
        {"nested past the walk's limit", LOAD, document(nested("<persist_datas>", "</persist_datas>", 150)),
         "PERSIST::xmlLoadLoop - document nested too deeply (more than 100 levels) !"},
        {"instance inside application", LOAD_INSTANCE,
         document("<application><instance type=\"CTestNode\" id=\"0\"></instance></application>\n"),
         "PERSIST::xmlLoadLoop - Unknown XML node (instance) !"},
        {"processing instruction", LOAD, document("<?member x?>\n"),
         "PERSIST::xmlLoadLoop - Unknown XML node (member) !"},
        {"declared entity", LOAD,
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<!DOCTYPE persist [<!ENTITY e \"12\">]>\n<persist>"
         "<persist_datas><data id=\"0\"><member name=\"m_iCount\">&e;</member></data></persist_datas></persist>\n",
         "PERSIST::xmlLoadLoop - entity reference (&e;) not supported !"},
        // Missing attributes
        {"instance without id", LOAD_INSTANCE,
         document("<persist_instances><instance type=\"CTestNode\"></instance></persist_instances>"),
         "PERSIST::xmlLoadLoop - missing attribute id in instance"},
        {"instance without type", LOAD_INSTANCE,
         document("<persist_instances><instance id=\"0\"></instance></persist_instances>"),
         "PERSIST::xmlLoadLoop - missing attribute type in instance"},
        {"data without id", LOAD, document("<persist_datas><data></data></persist_datas>"),
         "PERSIST::xmlLoadLoop - missing attribute id in data"},
        {"member without name", LOAD, inData("<member>1</member>"),
         "PERSIST::xmlLoadLoop - missing attribute name in member"},
        {"sequence without name", LOAD, inData("<sequence size=\"0\"></sequence>"),
         "PERSIST::xmlLoadLoop - missing attribute name in sequence"},
        {"sequence without size", LOAD, inData("<sequence name=\"m_Values\"></sequence>"),
         "PERSIST::xmlLoadLoop - missing attribute size in sequence"},
        {"ptr without name", LOAD, inData("<ptr id=\"0\" mem=\"data\"></ptr>"),
         "PERSIST::xmlLoadLoop - missing attribute name in ptr"},
        {"ptr without id", LOAD, inData("<ptr name=\"m_pNext\" mem=\"data\"></ptr>"),
         "PERSIST::xmlLoadLoop - missing attribute id in ptr"},
        {"ptrsequence without name", LOAD, inData("<ptrsequence size=\"0\"></ptrsequence>"),
         "PERSIST::xmlLoadLoop - missing attribute name in ptrsequence"},
        {"ptrsequence without size", LOAD, inData("<ptrsequence name=\"m_Children\"></ptrsequence>"),
         "PERSIST::xmlLoadLoop - missing attribute size in ptrsequence"},
        {"ptrelement without id", LOAD,
         inData("<ptrsequence name=\"m_Children\" size=\"1\"><ptrelement mem=\"data\"></ptrelement></ptrsequence>"),
         "PERSIST::xmlLoadLoopPTRElement - missing attribute id in ptrelement"},
        // No current object
        {"member at top", LOAD, document("<member name=\"m_iCount\">1</member>"),
         "PERSIST::xmlLoadLoop - member (m_iCount) outside an object !"},
        {"sequence in datas", LOAD, document("<persist_datas><sequence name=\"m_Values\" size=\"0\"></sequence></persist_datas>"),
         "PERSIST::xmlLoadLoop - sequence (m_Values) outside an object !"},
        {"ptr at top", LOAD, document("<ptr name=\"m_pNext\" id=\"0\"></ptr>"),
         "PERSIST::xmlLoadLoop - ptr (m_pNext) outside an object !"},
        {"ptrsequence in instances", LOAD_INSTANCE,
         document("<persist_instances><ptrsequence name=\"m_Children\" size=\"0\"></ptrsequence></persist_instances>"),
         "PERSIST::xmlLoadLoop - ptrsequence (m_Children) outside an object !"},
        {"custom at top", LOAD, document("<custom>x</custom>"), "PERSIST::xmlLoadLoop - custom outside an object !"},
        // Numbers that are not numbers (a whole-file load skips damaged
        // values instead: PersistFactoryLoading.DamagedValuesAreSkipped)
        {"instance id", LOAD_INSTANCE,
         document("<persist_instances><instance type=\"CTestNode\" id=\"abc\"></instance></persist_instances>"),
         "PERSIST::xmlLoadLoop - invalid number (abc) in attribute id of instance"},
        {"data id", LOAD, document("<persist_datas><data id=\"0x\"></data></persist_datas>"),
         "PERSIST::xmlLoadLoop - invalid number (0x) in attribute id of data"},
        {"data id overflowing int", LOAD, document("<persist_datas><data id=\"99999999999\"></data></persist_datas>"),
         "PERSIST::xmlLoadLoop - invalid number (99999999999) in attribute id of data"},
        {"negative size", LOAD, inData("<sequence name=\"m_Values\" size=\"-3\"></sequence>"),
         "PERSIST::xmlLoadLoop - invalid number (-3) in attribute size of sequence"},
        {"ptr id", LOAD, inData("<ptr name=\"m_pNext\" id=\"zz\" mem=\"object\"></ptr>"),
         "PERSIST::xmlLoadLoop - invalid number (zz) in attribute id of ptr"},
        {"ptrelement id", LOAD,
         inData("<ptrsequence name=\"m_Children\" size=\"1\"><ptrelement id=\"q\"></ptrelement></ptrsequence>"),
         "PERSIST::xmlLoadLoopPTRElement - invalid number (q) in attribute id of ptrelement"},
        {"int member", LOAD_INSTANCE, inData("<member name=\"m_iCount\">abc</member>"),
         "PERSIST: member m_iCount - PERSIST: invalid number (abc) !"},
        {"empty int member", LOAD_INSTANCE, inData("<member name=\"m_iCount\"></member>"),
         "PERSIST: member m_iCount - PERSIST: invalid number () !"},
        {"double member", LOAD_INSTANCE, inData("<member name=\"m_dSize\">x1</member>"),
         "PERSIST: member m_dSize - PERSIST: invalid number (x1) !"},
        {"bool member", LOAD_INSTANCE, inData("<member name=\"m_bFlag\">2</member>"),
         "PERSIST: member m_bFlag - PERSIST: number out of range (2) !"},
        {"sequence element", LOAD_INSTANCE,
         inData("<sequence name=\"m_Values\" size=\"2\"><element>1</element><element>z</element></sequence>"),
         "PERSIST: member m_Values - PERSIST: invalid number (z) !"},
        {"application value type", LOAD_INSTANCE, inData("<member name=\"m_Point\">1</member>"),
         "PERSIST: member m_Point - CTestPoint: bad text (1)"},
        // Ids outside the tables
        {"instance id beyond its section", LOAD_INSTANCE,
         document("<persist_instances><instance type=\"CTestNode\" id=\"99\"></instance></persist_instances>"),
         "CPersistFactory::xmlLoadLoop - corrupted instance id (99)"},
        {"negative instance id", LOAD_INSTANCE,
         document("<persist_instances><instance type=\"CTestNode\" id=\"-1\"></instance></persist_instances>"),
         "CPersistFactory::xmlLoadLoop - corrupted instance id (-1)"},
        {"instance outside any section", LOAD, document("<instance type=\"CTestNode\" id=\"0\"></instance>"),
         "CPersistFactory::xmlLoadLoop - corrupted instance id (0)"},
        {"instance id twice", LOAD_INSTANCE,
         document("<persist_instances><instance type=\"CTestNode\" id=\"0\"></instance>"
                  "<instance type=\"CTestNode\" id=\"0\"></instance></persist_instances>"),
         "CPersistFactory::xmlLoadLoop - duplicate instance id (0)"},
        {"data pointer beyond the data table", LOAD, inData("<ptr name=\"m_pNext\" id=\"7\" mem=\"data\"></ptr>"),
         "CPersistFactory::xmlLoadLoop - corrupted data id (7)"},
        {"data pointer element beyond the data table", LOAD,
         inData("<ptrsequence name=\"m_Children\" size=\"1\"><ptrelement id=\"9\" mem=\"data\"></ptrelement>"
                "</ptrsequence>"),
         "CPersistFactory::xmlLoadLoop - corrupted data id (9)"},
        // A pointer to an object of another class, now and pending
        {"pointer to another class", LOAD_INSTANCE,
         document("<persist_instances><instance type=\"CTestOther\" id=\"0\"></instance>"
                  "<instance type=\"CTestNode\" id=\"1\"><ptr name=\"m_pNext\" id=\"0\" mem=\"object\"></ptr>"
                  "</instance></persist_instances>"),
         "PERSIST::xmlLoadLoop - the object given to ptr m_pNext is not of its type !"},
        {"pending pointer to another class", LOAD_INSTANCE,
         document("<persist_instances><instance type=\"CTestNode\" id=\"0\">"
                  "<ptrsequence name=\"m_Children\" size=\"1\"><ptrelement id=\"1\"></ptrelement></ptrsequence>"
                  "</instance><instance type=\"CTestOther\" id=\"1\"></instance></persist_instances>"),
         "PERSIST::xmlLoadLoop - the object given to ptr m_Children is not of its type !"},
    };
    // Some cases apply valid parts to data0 before they fail, such as the leading 1 of the
    // sequence case. The expectations look only at messages, so those leftovers do not matter
    // here.
    runCases(cases);
}

TEST(PersistReaderErrors, EnormousSizeOnlyReservesWhatIsThere)
{
    CTestNode data0;
    CPersistTestDir dir;
    // Each size claims four billion entries, while the bodies hold two and one. With four-byte
    // ints, reserving as asked would need about 16 GB for m_Values alone, so the attribute can be
    // no more than a hint.
    dir.write("big", inData("<sequence name=\"m_Values\" size=\"4000000000\"><element>1</element>"
                            "<element>2</element></sequence>"
                            "<ptrsequence name=\"m_Children\" size=\"4000000000\"><ptrelement id=\"0\" mem=\"data\">"
                            "</ptrelement></ptrsequence>"));
    CPersistFactory::get()->load(dir.file("big").c_str());
    // The vectors end up with just the elements that are present and are not padded to the claimed
    // size.
    EXPECT_EQ(data0.m_Values, (std::vector<int>{1, 2}));
    // The element names data id 0, which is data0 itself, so the object becomes its own child.
    EXPECT_EQ(data0.m_Children, (std::vector<CTestNode*>{&data0}));
}

TEST(PersistReaderErrors, WhiteSpaceCommentsAndUnknownMembersAreIgnored)
{
    CTestNode data0;
    // Starts with one value, so that a load which clears the vector can be told from one that
    // appends to it.
    data0.m_Values = {4};
    CPersistTestDir dir;
    // Comments appear at three levels and must be passed over, unlike inside a sequence, where one
    // is an error. m_iGone matches no member and is ignored. The inner persist element is skipped
    // together with its contents: an unknown element that was walked would throw, as it does
    // elsewhere.
    dir.write("f", document("<!-- top -->\n<persist_datas size=\"1\">\n  <!-- in datas -->\n"
                            "  <data type=\"CTestNode\" id=\"0\">\n    <!-- in data -->\n"
                            "    <member name=\"m_iGone\">5</member>\n"
                            "    <member name=\"m_iCount\">  42abc</member>\n"
                            "    <sequence name=\"m_Values\" size=\"0\">\n    </sequence>\n"
                            "    <member name=\"m_Values\">6</member>\n"
                            "    <persist><bogus></bogus></persist>\n"
                            "  </data>\n</persist_datas>\n"));
    CPersistFactory::get()->load(dir.file("f").c_str());
    // Leading spaces are skipped and the text after the digits is ignored, so "  42abc" reads as
    // 42. Id attributes are stricter: "0x" is refused there even though it begins with a digit.
    EXPECT_EQ(data0.m_iCount, 42);
    // An empty sequence adds nothing; a member of the same name feeds it.
    EXPECT_EQ(data0.m_Values, (std::vector<int>{4, 6}));
}
