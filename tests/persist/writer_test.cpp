// Golden text of the two kinds of file, and what each reads back into.

#include <gtest/gtest.h>

#include <memory>

#include "tests/persist/persist_test_types.h"

namespace {

// Member lines of a node whose members are all defaults but the ones given.
std::string defaultMembers(const std::string& size, const std::string& ptrLine, const std::string& children)
{
    // Only the size, the pointer line and the children block vary. The last two are passed as
    // complete lines with indentation and newline, and the caller adds the custom line and the
    // enclosing element itself.
    return "    <member name=\"m_iCount\">0</member>\n"
           "    <member name=\"m_dSize\">" + size + "</member>\n"
           "    <member name=\"m_bFlag\">0</member>\n"
           "    <member name=\"m_Name\"></member>\n"
           "    <member name=\"m_Point\">0 0</member>\n"
           "    <sequence name=\"m_Values\" size=\"0\">\n"
           "    </sequence>\n"
           "    <sequence name=\"m_Points\" size=\"0\">\n"
           "    </sequence>\n"
           "    <sequence name=\"m_Words\" size=\"0\">\n"
           "    </sequence>\n" +
           ptrLine + children;
}

// A null pointer is written as id -1, and its mem attribute still says "object".
const char* const kNullNext = "    <ptr name=\"m_pNext\" id=\"-1\" mem=\"object\"></ptr>\n";
const char* const kNoChildren = "    <ptrsequence name=\"m_Children\" size=\"0\">\n"
                                "    </ptrsequence>\n";

}  // namespace

TEST(PersistWriter, WholeFileSaveTextAndReadBack)
{
    // Objects built before leaveDataMode() go into the data table, so holder, hole and spare get
    // the data ids 0, 1 and 2.
    CTestNode holder;
    auto* hole = new CTestNode;
    CTestNode spare;
    // Deleting hole after spare exists leaves a gap between two live objects. The file then gives
    // size 3 but holds only ids 0 and 2, so spare keeps its id.
    delete hole;
    // From here on new objects are instances with ids of their own, which is why a is instance 0
    // while holder is data 0.
    leaveDataMode();
    CTestNode a;
    CTestNode b;

    holder.m_iCount = -7;
    holder.m_dSize = 3.14159265;
    holder.m_bFlag = true;
    holder.m_Name = "a<b>c d";
    holder.m_Point = {1, -2};
    holder.m_Values = {1, 2, 3};
    holder.m_Points = {{3, 4}, {5, 6}};
    // The empty string must still count as an element, so the sequence is written with size 2 and
    // an empty element line.
    holder.m_Words = {"two words", ""};
    holder.m_pNext = &a;
    // Covers an instance, a null and a data object in one sequence, giving ids 1, -1 and 2. The
    // mem attribute tells which table an id belongs to.
    holder.m_Children = {&b, nullptr, &spare};
    holder.m_Custom = "line1\nline2";
    a.m_dSize = 0.1;
    a.m_pNext = &b;
    // The object a contains itself, and b is reached from both a and holder. Writing pointers as
    // ids keeps such cycles and shared objects from being written twice or without end.
    a.m_Children = {&a};
    b.m_dSize = 1e20;

    CPersistTestDir dir;
    const std::string file = dir.file("vorbix.save");
    // Saves both tables in full: data objects under persist_datas, then instances under
    // persist_objects.
    CPersistFactory::get()->save(file.c_str());

    const std::string expected =
        expectedHeader() +
        "<persist_datas size=\"3\">\n"
        "  <data type=\"CTestNode\" id=\"0\">\n"
        "    <member name=\"m_iCount\">-7</member>\n"
        "    <member name=\"m_dSize\">3.14159</member>\n"
        "    <member name=\"m_bFlag\">1</member>\n"
        "    <member name=\"m_Name\">a~b$c d</member>\n"
        "    <member name=\"m_Point\">1 -2</member>\n"
        "    <sequence name=\"m_Values\" size=\"3\">\n"
        "      <element>1</element>\n"
        "      <element>2</element>\n"
        "      <element>3</element>\n"
        "    </sequence>\n"
        "    <sequence name=\"m_Points\" size=\"2\">\n"
        "      <element>3 4</element>\n"
        "      <element>5 6</element>\n"
        "    </sequence>\n"
        "    <sequence name=\"m_Words\" size=\"2\">\n"
        "      <element>two words</element>\n"
        "      <element></element>\n"
        "    </sequence>\n"
        "    <ptr name=\"m_pNext\" id=\"0\" mem=\"object\"></ptr>\n"
        "    <ptrsequence name=\"m_Children\" size=\"3\">\n"
        "      <ptrelement id=\"1\" mem=\"object\"></ptrelement>\n"
        "      <ptrelement id=\"-1\" mem=\"object\"></ptrelement>\n"
        "      <ptrelement id=\"2\" mem=\"data\"></ptrelement>\n"
        "    </ptrsequence>\n"
        "    <custom>line1\nline2</custom>\n"
        "  </data>\n"
        "  <data type=\"CTestNode\" id=\"2\">\n" +
        defaultMembers("0", kNullNext, kNoChildren) +
        "    <custom></custom>\n"
        "  </data>\n"
        "</persist_datas>\n"
        "<persist_objects>\n"
        "  <instance type=\"CTestNode\" id=\"0\">\n" +
        defaultMembers("0.1", "    <ptr name=\"m_pNext\" id=\"1\" mem=\"object\"></ptr>\n",
                       "    <ptrsequence name=\"m_Children\" size=\"1\">\n"
                       "      <ptrelement id=\"0\" mem=\"object\"></ptrelement>\n"
                       "    </ptrsequence>\n") +
        "    <custom></custom>\n"
        "  </instance>\n"
        "  <instance type=\"CTestNode\" id=\"1\">\n" +
        defaultMembers("1e+20", kNullNext, kNoChildren) +
        "    <custom></custom>\n"
        "  </instance>\n"
        "</persist_objects>\n"
        "</persist>\n";
    // Compares the complete text, so a change in order, indentation or number format shows up
    // here.
    EXPECT_EQ(dir.read("vorbix.save"), expected);

    // Read back into changed objects. Sequences and strings are appended to.
    holder.m_iCount = 0;
    holder.m_dSize = 0;
    holder.m_bFlag = false;
    // This prefix and the 9 in m_Values stay in place to show the appending. The other sequences
    // are emptied so that they compare equal to what was saved.
    holder.m_Name = "old:";
    holder.m_Point = {};
    holder.m_Values = {9};
    holder.m_Points.clear();
    holder.m_Words.clear();
    holder.m_pNext = nullptr;
    holder.m_Children.clear();
    holder.m_Custom.clear();
    // The data objects are filled in place, while the instances are created anew even though a and
    // b still exist.
    CPersistFactory::get()->load(file.c_str());

    EXPECT_EQ(holder.m_iCount, -7);
    // Only the six written digits come back, not the 3.14159265 that was saved.
    EXPECT_DOUBLE_EQ(holder.m_dSize, 3.14159);
    EXPECT_TRUE(holder.m_bFlag);
    EXPECT_EQ(holder.m_Name, "old:a<b>c d");
    EXPECT_EQ(holder.m_Point.y, -2);
    EXPECT_EQ(holder.m_Values, (std::vector<int>{9, 1, 2, 3}));
    ASSERT_EQ(holder.m_Points.size(), 2u);
    EXPECT_EQ(holder.m_Points[1].x, 5);
    EXPECT_EQ(holder.m_Words, (std::vector<std::string>{"two words", ""}));
    EXPECT_EQ(holder.m_Custom, "line1\nline2");
    EXPECT_EQ(holder.m_iLoaded, 1);
    EXPECT_EQ(spare.m_iLoaded, 1);

    // The test owns the instances that the load created, so it takes them into unique_ptrs. The
    // only other pointers to them are plain ones.
    std::unique_ptr<CTestNode> a2(holder.m_pNext);
    ASSERT_NE(a2, nullptr);
    EXPECT_NE(a2.get(), &a);
    ASSERT_EQ(holder.m_Children.size(), 3u);
    std::unique_ptr<CTestNode> b2(holder.m_Children[0]);
    ASSERT_NE(b2, nullptr);
    EXPECT_EQ(holder.m_Children[1], nullptr);
    // A reference into the data table leads to the existing object, not to a copy.
    EXPECT_EQ(holder.m_Children[2], &spare);
    EXPECT_DOUBLE_EQ(a2->m_dSize, 0.1);
    // Both paths to instance 1 must give the same object, which comparing addresses proves and
    // comparing contents would not.
    EXPECT_EQ(a2->m_pNext, b2.get());
    EXPECT_EQ(a2->m_Children, (std::vector<CTestNode*>{a2.get()}));
    EXPECT_DOUBLE_EQ(b2->m_dSize, 1e20);
    EXPECT_EQ(a2->m_iCreated, 1);
    EXPECT_EQ(a2->m_iLoaded, 1);

    CPersistFactory* factory = CPersistFactory::get();
    // Both new instances are listed, in file order.
    EXPECT_EQ(factory->m_Loaded, (std::list<IPersistObject*>{a2.get(), b2.get()}));
    // The load replaced the table's content: a and b are gone from it although they are still
    // alive, and the new objects hold slots 0 and 1.
    EXPECT_EQ(factory->m_Instances, (std::vector<IPersistObject*>{a2.get(), b2.get()}));
    EXPECT_EQ(b2->getId(), 1);
    // Once a load is over, no pointer waits to be resolved, the loading flag is off and the file
    // name is empty again.
    EXPECT_TRUE(factory->m_Pending.empty());
    EXPECT_FALSE(factory->m_bLoading);
    EXPECT_EQ(factory->m_szFileName[0], '\0');
}

TEST(PersistWriter, OneTreeSaveTextAndReadBack)
{
    // Built in data mode, so it is data object 0 and the tree below can refer to it without
    // containing it.
    CTestNode holder;
    leaveDataMode();
    // Takes instance slot 0, so root and child sit at 1 and 2 in the table. Their ids in the file
    // are still 0 and 1, which shows that a tree file numbers its own objects from its root.
    CTestNode earlier;
    CTestNode root;
    CTestNode child;
    root.m_iCount = 1;
    root.m_pNext = &child;
    // Holds a data object, the root itself and a child already reached through m_pNext. The child
    // must appear once in the file and be referred to by id 1 both times.
    root.m_Children = {&holder, &root, &child};
    child.m_Words = {"x"};

    CPersistTestDir dir;
    const std::string file = dir.file("tree");
    // Writes the root and the instances its pointers lead to. The instance earlier is not among
    // them and is left out, and holder appears only as a reference without its members.
    EXPECT_TRUE(CPersistFactory::get()->saveInstance(&root, file.c_str()));

    const std::string expected = expectedHeader() +
                                 "<persist_instances>\n"
                                 "  <instance type=\"CTestNode\" id=\"0\">\n"
                                 "    <member name=\"m_iCount\">1</member>\n"
                                 "    <member name=\"m_dSize\">0</member>\n"
                                 "    <member name=\"m_bFlag\">0</member>\n"
                                 "    <member name=\"m_Name\"></member>\n"
                                 "    <member name=\"m_Point\">0 0</member>\n"
                                 "    <sequence name=\"m_Values\" size=\"0\">\n"
                                 "    </sequence>\n"
                                 "    <sequence name=\"m_Points\" size=\"0\">\n"
                                 "    </sequence>\n"
                                 "    <sequence name=\"m_Words\" size=\"0\">\n"
                                 "    </sequence>\n"
                                 "    <ptr name=\"m_pNext\" id=\"1\" mem=\"object\"></ptr>\n"
                                 "    <ptrsequence name=\"m_Children\" size=\"3\">\n"
                                 "      <ptrelement id=\"0\" mem=\"data\"></ptrelement>\n"
                                 "      <ptrelement id=\"0\" mem=\"object\"></ptrelement>\n"
                                 "      <ptrelement id=\"1\" mem=\"object\"></ptrelement>\n"
                                 "    </ptrsequence>\n"
                                 "    <custom></custom>\n"
                                 "  </instance>\n"
                                 "  <instance type=\"CTestNode\" id=\"1\">\n"
                                 "    <member name=\"m_iCount\">0</member>\n"
                                 "    <member name=\"m_dSize\">0</member>\n"
                                 "    <member name=\"m_bFlag\">0</member>\n"
                                 "    <member name=\"m_Name\"></member>\n"
                                 "    <member name=\"m_Point\">0 0</member>\n"
                                 "    <sequence name=\"m_Values\" size=\"0\">\n"
                                 "    </sequence>\n"
                                 "    <sequence name=\"m_Points\" size=\"0\">\n"
                                 "    </sequence>\n"
                                 "    <sequence name=\"m_Words\" size=\"1\">\n"
                                 "      <element>x</element>\n"
                                 "    </sequence>\n"
                                 "    <ptr name=\"m_pNext\" id=\"-1\" mem=\"object\"></ptr>\n"
                                 "    <ptrsequence name=\"m_Children\" size=\"0\">\n"
                                 "    </ptrsequence>\n"
                                 "    <custom></custom>\n"
                                 "  </instance>\n"
                                 "</persist_instances>\n"
                                 "</persist>\n";
    EXPECT_EQ(dir.read("tree"), expected);

    // The root lands after the three instances already registered.
    CPersistFactory* factory = CPersistFactory::get();
    // The result comes back as a base class pointer, so it is cast to reach the node's members. A
    // failed cast would give null and stop the test at the next line.
    std::unique_ptr<CTestNode> loaded(dynamic_cast<CTestNode*>(factory->loadInstance(file.c_str())));
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(loaded.get(), &root);
    // File ids are shifted by the number of registered instances: with three in the table, root 0
    // becomes 3 and child 1 becomes 4.
    EXPECT_EQ(loaded->getId(), 3);
    // Unlike a whole-file load, which lists each new instance, a tree load lists only the root.
    EXPECT_EQ(factory->m_Loaded, (std::list<IPersistObject*>{loaded.get()}));
    EXPECT_EQ(loaded->m_iCount, 1);
    std::unique_ptr<CTestNode> loadedChild(loaded->m_pNext);
    ASSERT_NE(loadedChild, nullptr);
    EXPECT_EQ(loadedChild->getId(), 4);
    EXPECT_EQ(loadedChild->m_Words, (std::vector<std::string>{"x"}));
    // The data reference leads to the live holder, while the two instance references lead to the
    // new objects and not to root and child.
    EXPECT_EQ(loaded->m_Children, (std::vector<CTestNode*>{&holder, loaded.get(), loadedChild.get()}));
    EXPECT_EQ(loaded->m_iLoaded, 1);
    // The holder was only pointed at, not read, so its load count stays at zero.
    EXPECT_EQ(holder.m_iLoaded, 0);

    // A second load gives a second, distinct tree.
    std::unique_ptr<CTestNode> again(dynamic_cast<CTestNode*>(factory->loadInstance(file.c_str())));
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again.get(), loaded.get());
    // Slots 0 to 4 are taken by now, so the second root lands at 5.
    EXPECT_EQ(again->getId(), 5);
    // Takes ownership of the second child, which again would otherwise not free.
    std::unique_ptr<CTestNode> againChild(again->m_pNext);

    // The caller takes the root out of the table, which renumbers the rest.
    factory->unregisterObject(loaded.get());
    // Removing slot 3 closes the gap, so each later instance moves down by one: 4 becomes 3 and 5
    // becomes 4. An instance id kept across an unregister call is therefore stale.
    EXPECT_EQ(loadedChild->getId(), 3);
    EXPECT_EQ(again->getId(), 4);
}

TEST(PersistWriter, DataObjectWrittenAsTreeIsInstanceZeroAndStaysOutOfTheTable)
{
    // The game saves its own embedded level, a data object that left the
    // table at once, as a one-tree file.
    CTestNode game;
    // Still in data mode, so level gets data slot 1 behind game.
    CTestNode level;
    CPersistFactory* factory = CPersistFactory::get();
    // In the data table the slot is emptied and not closed up, unlike in the instance table, so
    // the ids of other data objects do not move.
    factory->unregisterObject(&level);
    leaveDataMode();
    level.m_iCount = 5;

    CPersistTestDir dir;
    // The root of a tree file is written as instance 0 even when it is a data object, and here it
    // is not in any table at all.
    EXPECT_TRUE(factory->saveInstance(&level, dir.file("level").c_str()));
    EXPECT_NE(dir.read("level").find("  <instance type=\"CTestNode\" id=\"0\">\n"), std::string::npos);
    // Must be checked before the load below, which registers a new instance. It shows that saving
    // did not leave level in the table.
    EXPECT_TRUE(factory->m_Instances.empty());

    std::unique_ptr<CTestNode> loaded(dynamic_cast<CTestNode*>(factory->loadInstance(dir.file("level").c_str())));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->m_iCount, 5);
    // Neither saving nor loading put anything into the emptied slot.
    EXPECT_EQ(factory->m_Datas, (std::vector<IPersistObject*>{&game, nullptr}));
}

TEST(PersistWriter, StreamFormatChangedByCustomTextDoesNotLeak)
{
    class CFixedCustom : public CTestNode {
    public:
        // std::fixed stays set on a stream until it is cleared, and with the default precision of
        // six it prints 1.5 as 1.500000.
        void saveCustom(std::ostream& out) override { out << std::fixed << 1.5; }
    };
    leaveDataMode();
    CFixedCustom first;
    CTestNode second;
    // An object's members are written before its custom text, so a format left behind can only
    // show in an object written later. This link brings second into the file after first.
    first.m_pNext = &second;
    second.m_dSize = 0.25;
    CPersistTestDir dir;
    CPersistFactory::get()->saveInstance(&first, dir.file("t").c_str());
    const std::string text = dir.read("t");
    EXPECT_NE(text.find("<custom>1.500000</custom>"), std::string::npos);
    // With the fixed format still in force this would read 0.250000.
    EXPECT_NE(text.find("<member name=\"m_dSize\">0.25</member>"), std::string::npos);
}
