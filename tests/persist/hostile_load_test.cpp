// Loads of files from elsewhere: a whole-file load skips a damaged value and
// says so; a one-type load takes one object of that type and nothing else;
// nothing a refused or failed load made stays behind.

#include <gtest/gtest.h>

#include <memory>

#include "tests/persist/persist_test_types.h"

namespace {

// Writes small hand-made documents to a temporary directory, loads them through the one factory
// that CPersistFactory::get() returns, and compares the exact exception text as well as the
// objects left behind. What was built before data mode is left matters: such a data0 receives the
// values of a data block with id 0 and stays out of m_Instances, while an object built afterwards
// is listed there. CAliveCount, held by each CTestNode, shows whether a failed load freed what it
// had created. The message comparisons are literal, so a change of wording in the library has to
// be made here too.
std::string dataBlock(const std::string& body)
{
    return "<persist_datas size=\"1\">\n  <data type=\"CTestNode\" id=\"0\">\n" + body +
           "  </data>\n</persist_datas>\n";
}

TEST(PersistHostileLoad, DamagedValuesAreSkippedAndListed)
{
    CTestNode data0;
    // A value other than the default 0, so that the check for 9 below can tell an untouched member
    // from one that was reset.
    data0.m_iCount = 9;
    CPersistTestDir dir;
    // The sequence announces three elements but only two are readable: z is dropped alone and 1
    // and 3 close up. The point text 7 gives x but no y, so CTestPoint's own reader throws.
    // m_dSize stands last to show that loading goes on after three failures.
    dir.write("s", document(dataBlock("    <member name=\"m_iCount\">abc</member>\n"
                                      "    <sequence name=\"m_Values\" size=\"3\">\n"
                                      "      <element>1</element>\n      <element>z</element>\n"
                                      "      <element>3</element>\n    </sequence>\n"
                                      "    <member name=\"m_Point\">7</member>\n"
                                      "    <member name=\"m_dSize\">2.5</member>\n") +
                           "<persist_objects>\n</persist_objects>\n"));
    CPersistFactory* factory = CPersistFactory::get();
    factory->load(dir.file("s").c_str());
    EXPECT_EQ(data0.m_iCount, 9) << "a damaged value leaves the member as it was";
    EXPECT_EQ(data0.m_Values, (std::vector<int>{1, 3}));
    EXPECT_DOUBLE_EQ(data0.m_dSize, 2.5) << "members after the damage still load";
    // One entry per damaged value, in file order: member name, offending text, then the reader's
    // message. The third lacks the PERSIST prefix because it comes from persistReadValue for
    // CTestPoint. For a sequence the text is that of the bad element, not of the whole sequence.
    EXPECT_EQ(factory->m_Skipped,
              (std::vector<std::string>{"m_iCount (abc): PERSIST: invalid number (abc) !",
                                        "m_Values (z): PERSIST: invalid number (z) !",
                                        "m_Point (7): CTestPoint: bad text (7)"}));
    // The next load starts a new list; a one-tree load never skips.
    dir.write("t", document("<persist_instances>\n  <instance type=\"CTestNode\" id=\"0\">\n"
                            "    <member name=\"m_iCount\">x</member>\n  </instance>\n</persist_instances>\n"));
    // The expected path throws before delete gets a pointer; the delete only frees the object
    // should the load succeed against expectation. The message names the member in front of the
    // reader's own text.
    EXPECT_EQ(messageOf([&] { delete factory->loadInstance(dir.file("t").c_str()); }),
              "PERSIST: member m_iCount - PERSIST: invalid number (x) !");
    // The same file gives three entries again; a list carried over from the first load would hold
    // six.
    factory->load(dir.file("s").c_str());
    EXPECT_EQ(factory->m_Skipped.size(), 3u);
}

TEST(PersistHostileLoad, OneTypeLoadTakesOneObjectOfThatType)
{
    CTestNode data0;
    data0.m_iCount = 5;
    // Separates the two objects: data0 exists before this call and is the possible victim of a
    // data block, registered is built after it and is the one entry m_Instances must keep.
    leaveDataMode();
    CTestNode registered;
    CPersistTestDir dir;
    CPersistFactory* factory = CPersistFactory::get();
    // A valid instance on its own, so cases that reuse it are refused for where it stands or how
    // often it occurs, not for its content.
    const std::string node = "  <instance type=\"CTestNode\" id=\"0\">\n    <member name=\"m_iCount\">1</member>\n"
                             "  </instance>\n";
    const std::string instances = "<persist_instances>\n" + node + "</persist_instances>\n";
    struct Case {
        const char* what;
        std::string text;
        // The words expected after "found" in the refusal; the rest of the message is the same for
        // all cases.
        const char* found;
    } cases[] = {
        {"data for an application object",
         document(dataBlock("    <member name=\"m_iCount\">666</member>\n") + instances), "the element persist_datas"},
        {"an object section", document("<persist_objects>\n" + node + "</persist_objects>\n"),
         "the element persist_objects"},
        {"another type", document("<persist_instances>\n  <instance type=\"CTestOther\" id=\"0\"></instance>\n"
                                  "</persist_instances>\n"),
         "an instance of type CTestOther"},
        {"no type", document("<persist_instances>\n  <instance id=\"0\"></instance>\n</persist_instances>\n"),
         "an instance of type (none)"},
        {"two instances", document("<persist_instances>\n" + node + node + "</persist_instances>\n"),
         "a second instance"},
        {"two sections", document(instances + instances), "a second persist_instances section"},
        {"no instance", document("<persist_instances>\n</persist_instances>\n"), "no instance"},
        {"no section", document(""), "no persist_instances section"},
        {"a pointer to a data object",
         document("<persist_instances>\n  <instance type=\"CTestNode\" id=\"0\">\n"
                  "    <ptr name=\"m_pNext\" id=\"0\" mem=\"data\"></ptr>\n  </instance>\n</persist_instances>\n"),
         "a pointer"},
        {"a stray element", document("<member name=\"m_iCount\">3</member>\n" + instances), "the element member"},
        {"a section nested in the instance",
         document("<persist_instances>\n  <instance type=\"CTestNode\" id=\"0\">\n" + instances +
                  "  </instance>\n</persist_instances>\n"),
         "a nested persist_instances"},
        {"data nested in the instance",
         document("<persist_instances>\n  <instance type=\"CTestNode\" id=\"0\">\n"
                  "<data type=\"CTestNode\" id=\"0\"><member name=\"m_iCount\">666</member></data>\n"
                  "  </instance>\n</persist_instances>\n"),
         "a nested data"},
        // Several at once: the refusal names the first of pointer, section,
        // object, wherever each lies in the file, however deep.
        {"nested data before a pointer",
         document("<persist_instances>\n  <instance type=\"CTestNode\" id=\"0\">\n<data id=\"0\"></data>\n"
                  "    <member name=\"m_iCount\">3<b><ptrsequence/></b></member>\n  </instance>\n"
                  "</persist_instances>\n"),
         "a pointer"},
        {"nested data before a nested object section",
         document("<persist_instances>\n  <instance type=\"CTestNode\" id=\"0\">\n<data id=\"0\"></data>\n"
                  "<persist_objects></persist_objects>\n  </instance>\n</persist_instances>\n"),
         "a nested persist_objects"},
        {"an instance inside a member's text",
         document("<persist_instances>\n  <instance type=\"CTestNode\" id=\"0\">\n"
                  "    <member name=\"m_iCount\">3<instance/></member>\n  </instance>\n</persist_instances>\n"),
         "a nested instance"},
    };
    // Taken once data0 and registered exist, so each refused load has to come back to exactly this
    // number.
    const int alive = CAliveCount::s_iAlive;
    for (const Case& c : cases) {
        dir.write("f", c.text);
        const std::string path = dir.file("f");
        EXPECT_EQ(messageOf([&] { delete factory->loadInstance(path.c_str(), "CTestNode"); }),
                  "PERSIST: not a CTestNode file: " + path + " (one CTestNode and nothing else; found " + c.found +
                      ") !")
            << c.what;
        // The cases with a data block carry 666 for id 0; a loader that applied it before refusing
        // the file would show it here instead of 5.
        EXPECT_EQ(data0.m_iCount, 5) << c.what;
        EXPECT_EQ(CAliveCount::s_iAlive, alive) << c.what;
        // A refused object must also leave the factory's list, or the list would keep a pointer to
        // freed memory.
        EXPECT_EQ(factory->m_Instances, (std::vector<IPersistObject*>{&registered})) << c.what;
        // The refusal leaves by an exception, so the loading flag has to be cleared on that path
        // as well.
        EXPECT_FALSE(factory->m_bLoading) << c.what;
    }
    // The same factory must still accept a proper file after all the refusals, and this one
    // differs from several refused texts only by what surrounds the instance.
    dir.write("good", document(instances));
    std::unique_ptr<IPersistObject> loaded(factory->loadInstance(dir.file("good").c_str(), "CTestNode"));
    ASSERT_NE(dynamic_cast<CTestNode*>(loaded.get()), nullptr);
    EXPECT_EQ(dynamic_cast<CTestNode*>(loaded.get())->m_iCount, 1);
    // Ends the factory's registration while the object is still alive; loaded keeps ownership and
    // deletes it when the test ends.
    factory->unregisterObject(loaded.get());
}

TEST(PersistHostileLoad, ObjectSectionsNeverDropInstances)
{
    CTestNode data0;
    CPersistTestDir dir;
    CPersistFactory* factory = CPersistFactory::get();
    const std::string section = "<persist_objects>\n  <instance type=\"CTestNode\" id=\"0\"></instance>\n"
                                "</persist_objects>\n";
    // Counts data0 too. Both refused loads below are measured against this one number.
    const int alive = CAliveCount::s_iAlive;
    // The first section is valid and is read before the second is met, so the refusal comes when
    // objects may already exist.
    dir.write("two", document(section + section));
    EXPECT_EQ(messageOf([&] { factory->load(dir.file("two").c_str()); }),
              "PERSIST::xmlLoadLoop - more than one persist_objects section !");
    // Here the single object section is valid in itself; only its place behind an instance section
    // is refused.
    dir.write("after", document("<persist_instances>\n  <instance type=\"CTestNode\" id=\"0\"></instance>\n"
                                "</persist_instances>\n" + section));
    EXPECT_EQ(messageOf([&] { factory->load(dir.file("after").c_str()); }),
              "PERSIST::xmlLoadLoop - persist_objects section after other instances !");
    EXPECT_EQ(CAliveCount::s_iAlive, alive) << "the first section's objects are freed";
    EXPECT_TRUE(factory->m_Instances.empty());
    // One section still loads.
    dir.write("one", document(section));
    factory->load(dir.file("one").c_str());
    // Stops the test here if the list is empty, since the next line takes its first entry. data0
    // does not count towards the one.
    ASSERT_EQ(factory->m_Instances.size(), 1u);
    // The object made by load() is reached only through the factory's list, so the test deletes it
    // by hand.
    delete factory->m_Instances[0];
}

}  // namespace
