// Tables, ids, pending pointers and the state a failed load leaves.

#include <gtest/gtest.h>

#include <memory>

#include "tests/persist/persist_test_types.h"

// Drives the factory singleton through its public tables and checks ids, pointers and leftovers
// against exact values. Objects built before the first load attempt land in m_Datas and later ones
// in m_Instances, so the order of constructions and loads in a test body decides each id. The
// bodies compare whole tables, so they need a factory that starts in data mode with nothing
// registered. Input files are literal text written to a CPersistTestDir and read back through load
// or loadInstance, and messageOf turns an exception into text that can be compared.
TEST(PersistFactoryTables, DataObjectsInConstructionOrderUntilTheFirstLoad)
{
    CTestNode first;
    CTestNode second;
    CPersistFactory* factory = CPersistFactory::get();
    EXPECT_TRUE(factory->m_bRegisterAsData);
    // The table keeps the objects' own addresses in construction order, which gives first id 0 and
    // second id 1. For a data object the save id is expected to match the id.
    EXPECT_EQ(factory->m_Datas, (std::vector<IPersistObject*>{&first, &second}));
    EXPECT_EQ(second.getId(), 1);
    EXPECT_EQ(second.getSaveId(), 1);
    EXPECT_FALSE(second.isDynamic());

    // The load inside fails to open its path, yet it must still end data mode. Instance ids then
    // count from 0 again, independent of the two data ids above.
    leaveDataMode();
    EXPECT_FALSE(factory->m_bRegisterAsData);
    CTestNode instance;
    EXPECT_TRUE(instance.isDynamic());
    EXPECT_EQ(instance.getId(), 0);
    EXPECT_EQ(factory->m_Instances, (std::vector<IPersistObject*>{&instance}));
    // A copy is a new object with its own slot, not a second owner of ours.
    CTestNode copy(instance);
    EXPECT_EQ(copy.getId(), 1);
    // Assignment copies members but must leave the registration alone. If the id were copied too,
    // copy would answer 0, which is the slot of instance.
    copy = instance;
    EXPECT_EQ(copy.getId(), 1);
}

TEST(PersistFactoryTables, UnregisteredDataObjectLeavesAHoleThatSavesAndLoadsAround)
{
    CTestNode d0;
    CTestNode d1;
    CTestNode d2;
    CPersistFactory* factory = CPersistFactory::get();
    // Removing a data object nulls its slot instead of closing the gap. Save files name data by
    // position, so d2 has to stay at 2; moving it to 1 would give it the values of another object.
    factory->unregisterObject(&d1);
    EXPECT_EQ(factory->m_Datas, (std::vector<IPersistObject*>{&d0, nullptr, &d2}));
    EXPECT_EQ(messageOf([&] { d1.getId(); }), "IPersistObject: trying to access undefined id !");
    EXPECT_EQ(d2.getId(), 2);

    d0.m_iCount = 10;
    d2.m_iCount = 12;
    CPersistTestDir dir;
    factory->save(dir.file("s").c_str());
    const std::string text = dir.read("s");
    // The size attribute counts slots, not live objects: it is 3 although only ids 0 and 2 are
    // written. The hole takes no entry of its own.
    EXPECT_NE(text.find("<persist_datas size=\"3\">\n  <data type=\"CTestNode\" id=\"0\">"), std::string::npos);
    EXPECT_NE(text.find("  <data type=\"CTestNode\" id=\"2\">"), std::string::npos);
    EXPECT_EQ(text.find("id=\"1\">"), std::string::npos);

    // Cleared so that the 10 and 12 expected below can only have come from the file.
    d0.m_iCount = 0;
    d2.m_iCount = 0;
    factory->load(dir.file("s").c_str());
    EXPECT_EQ(d0.m_iCount, 10);
    EXPECT_EQ(d1.m_iCount, 0);
    EXPECT_EQ(d2.m_iCount, 12);
}

// Instances behave unlike data objects here: the entry is erased, so i2 moves from id 2 to id 1.
// An id read before an unregister can therefore be out of date after it.
TEST(PersistFactoryTables, UnregisteringAnInstanceRenumbersTheOnesAfterIt)
{
    leaveDataMode();
    CTestNode i0;
    CTestNode i1;
    CTestNode i2;
    CPersistFactory* factory = CPersistFactory::get();
    factory->unregisterObject(&i1);
    EXPECT_EQ(factory->m_Instances, (std::vector<IPersistObject*>{&i0, &i2}));
    EXPECT_EQ(i0.getId(), 0);
    EXPECT_EQ(i2.getId(), 1);
    factory->unregisterObject(&i1);  // a second time changes nothing
    EXPECT_EQ(factory->m_Instances.size(), 2u);
}

TEST(PersistFactoryTables, StaleIdAfterAWholeFileLoadFreesNoOtherObjectsSlot)
{
    CTestNode data0;
    leaveDataMode();
    // A raw pointer, because the object has to outlive the load that drops it from the table and
    // then be deleted at a chosen moment.
    auto* old = new CTestNode;  // instance 0
    CPersistTestDir dir;
    dir.write("s", document("<persist_objects>\n<instance type=\"CTestNode\" id=\"0\"></instance>\n"
                            "</persist_objects>\n"));
    CPersistFactory* factory = CPersistFactory::get();
    factory->load(dir.file("s").c_str());
    // The size is 1 and not 2, because the objects section replaces the instance table instead of
    // adding to it. The old object is still alive but no longer listed.
    ASSERT_EQ(factory->m_Instances.size(), 1u);
    std::unique_ptr<IPersistObject> loaded(factory->m_Instances[0]);
    EXPECT_NE(loaded.get(), old);
    // At this point two objects claim id 0. Removal by number alone would erase the entry of
    // loaded, so the entry must survive this delete.
    delete old;  // still believes it is instance 0
    EXPECT_EQ(factory->m_Instances, (std::vector<IPersistObject*>{loaded.get()}));
    EXPECT_EQ(loaded->getId(), 0);
}

TEST(PersistFactoryLoading, FailedWalkLeavesTheFactoryUnlocked)
{
    CTestNode data0;
    CPersistTestDir dir;
    // The count of 5 stands before the unknown element, so it is already applied to data0 when the
    // walk throws.
    dir.write("bad", document("<persist_datas>\n<data id=\"0\"><member name=\"m_iCount\">5</member>"
                              "<bogus></bogus></data>\n</persist_datas>\n"));
    CPersistFactory* factory = CPersistFactory::get();
    EXPECT_EQ(messageOf([&] { factory->load(dir.file("bad").c_str()); }),
              "PERSIST::xmlLoadLoop - Unknown XML node (bogus) !");
    EXPECT_FALSE(factory->m_bLoading);

    // Objects made after the failure are registered again, and both kinds
    // of save work for the rest of the run.
    CTestNode tree;
    // getId throws for an object without a slot, so reaching the comparison already shows that
    // tree was registered after the failure.
    EXPECT_GE(tree.getId(), 0);
    tree.m_iCount = 3;
    factory->save(dir.file("out.save").c_str());
    // The 5 in the saved text comes from the half-finished load: values already given to a data
    // object are not rolled back.
    EXPECT_NE(dir.read("out.save").find("<member name=\"m_iCount\">5</member>"), std::string::npos);
    EXPECT_TRUE(factory->saveInstance(&tree, dir.file("tree").c_str()));
    std::unique_ptr<CTestNode> loaded(dynamic_cast<CTestNode*>(factory->loadInstance(dir.file("tree").c_str())));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->m_iCount, 3);
}

TEST(PersistFactoryLoading, FailedLoadTakesBackWhatItCreated)
{
    CTestNode data0;
    CPersistTestDir dir;
    // Instance 0 points at id 1 before that id exists, so its pointer has to wait. Instance 1 then
    // fails, which leaves both created objects and an open pointer to clear up.
    dir.write("t", document("<persist_instances>\n<instance type=\"CTestNode\" id=\"0\">"
                            "<ptr name=\"m_pNext\" id=\"1\" mem=\"object\"></ptr></instance>\n"
                            "<instance type=\"CTestNode\" id=\"1\"><bogus></bogus></instance>\n"
                            "</persist_instances>\n"));
    CPersistFactory* factory = CPersistFactory::get();
    EXPECT_EQ(messageOf([&] { factory->loadInstance(dir.file("t").c_str()); }),
              "PERSIST::xmlLoadLoop - Unknown XML node (bogus) !");
    // The one live node is data0. The loaded nodes are destroyed, and their table entries and
    // waiting pointers go with them.
    EXPECT_EQ(CAliveCount::s_iAlive, 1);
    EXPECT_TRUE(factory->m_Instances.empty());
    EXPECT_TRUE(factory->m_Pending.empty());
}

TEST(PersistFactoryLoading, FailedLoadKeepsObjectsThatADataObjectPointsTo)
{
    CTestNode data0;
    CPersistTestDir dir;
    // The objects section comes first, so instance 0 exists by the time data0 is given its
    // pointer. The unknown element follows that pointer, so the failure finds data0 already linked
    // to a loaded node.
    dir.write("s", document("<persist_objects>\n<instance type=\"CTestNode\" id=\"0\">"
                            "<member name=\"m_iCount\">8</member></instance>\n</persist_objects>\n"
                            "<persist_datas>\n<data id=\"0\"><ptr name=\"m_pNext\" id=\"0\" mem=\"object\"></ptr>"
                            "<bogus></bogus></data>\n</persist_datas>\n"));
    EXPECT_EQ(messageOf([&] { CPersistFactory::get()->load(dir.file("s").c_str()); }),
              "PERSIST::xmlLoadLoop - Unknown XML node (bogus) !");
    // Unlike the loadInstance case above, the created node has to stay. Freeing it would leave
    // m_pNext dangling in an object that outlives the load. The two live nodes are data0 and its
    // target.
    ASSERT_NE(data0.m_pNext, nullptr);
    EXPECT_EQ(data0.m_pNext->m_iCount, 8);
    EXPECT_EQ(CAliveCount::s_iAlive, 2);
}

TEST(PersistFactoryLoading, FileThatDoesNotParseLeavesSavesPossible)
{
    CTestNode data0;
    CPersistTestDir dir;
    dir.write("broken", "<persist><persist_datas>");
    CPersistFactory* factory = CPersistFactory::get();
    EXPECT_EQ(messageOf([&] { factory->load(dir.file("absent").c_str()); }),
              "Persist: unable to open " + dir.file("absent") + " !");
    EXPECT_EQ(messageOf([&] { factory->load(dir.file("broken").c_str()); }),
              "Persist: unable to open " + dir.file("broken") + " !");
    EXPECT_FALSE(factory->m_bLoading);
    // Neither file got as far as being walked, but the attempt alone ends data mode. data0 keeps
    // its slot, so the save below still writes one data entry.
    EXPECT_FALSE(factory->m_bRegisterAsData);
    factory->save(dir.file("vorbix.save").c_str());
    EXPECT_NE(dir.read("vorbix.save").find("<persist_datas size=\"1\">"), std::string::npos);
}

TEST(PersistFactoryLoading, PendingPointersFilledWhenDefinedLaterOrLeftNull)
{
    leaveDataMode();
    CPersistTestDir dir;
    // Covers each way a pointer can resolve. Ids 1 and 2 are named before their instances appear,
    // 7 is never defined, and -1 stands for a null pointer. Instance 1 points back to one already
    // read, and instance 2 points to itself. A ptrelement without a mem attribute is taken as an
    // object pointer.
    dir.write("t", document("<persist_instances>\n"
                            "<instance type=\"CTestNode\" id=\"0\">"
                            "<ptr name=\"m_pNext\" id=\"2\" mem=\"object\"></ptr>"
                            "<ptrsequence name=\"m_Children\" size=\"4\"><ptrelement id=\"1\"></ptrelement>"
                            "<ptrelement id=\"7\" mem=\"object\"></ptrelement><ptrelement id=\"-1\"></ptrelement>"
                            "<ptrelement id=\"2\"></ptrelement></ptrsequence></instance>\n"
                            "<instance type=\"CTestNode\" id=\"1\"><ptr name=\"m_pNext\" id=\"0\" mem=\"object\">"
                            "</ptr></instance>\n"
                            "<instance type=\"CTestNode\" id=\"2\"><ptr name=\"m_pNext\" id=\"2\" mem=\"object\">"
                            "</ptr></instance>\n"
                            "</persist_instances>\n"));
    // It holds slot 0, so file ids 0, 1 and 2 land in slots 1, 2 and 3. Pointers that used file
    // ids as slots directly would link to the wrong nodes.
    CTestNode before;  // shifts the file's ids by one
    CPersistFactory* factory = CPersistFactory::get();
    std::unique_ptr<CTestNode> root(dynamic_cast<CTestNode*>(factory->loadInstance(dir.file("t").c_str())));
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(factory->m_Instances.size(), 4u);
    // The nodes point at one another through plain pointers and CTestNode deletes none of them, so
    // each one gets an owner here.
    std::unique_ptr<CTestNode> one(dynamic_cast<CTestNode*>(factory->m_Instances[2]));
    std::unique_ptr<CTestNode> two(dynamic_cast<CTestNode*>(factory->m_Instances[3]));
    EXPECT_EQ(root->m_pNext, two.get());
    // Elements keep their positions: the undefined 7 and the -1 become null entries in the middle
    // instead of being left out.
    EXPECT_EQ(root->m_Children, (std::vector<CTestNode*>{one.get(), nullptr, nullptr, two.get()}));
    EXPECT_EQ(one->m_pNext, root.get());
    EXPECT_EQ(two->m_pNext, two.get());
    EXPECT_TRUE(factory->m_Pending.empty());
    EXPECT_EQ(before.m_pNext, nullptr);
}

TEST(PersistFactorySaving, TypeAndIdFaults)
{
    // Built in data mode, so all three also sit in the data table with noType first. That is why
    // the whole-file save below stops with the message of noType.
    CTestNoType noType;
    CTestNullType nullType;
    CTestNameless nameless;
    CPersistTestDir dir;
    CPersistFactory* factory = CPersistFactory::get();
    const std::string file = dir.file("t");
    // The faults arise at three stages: no getType override, an override that returns null, and a
    // type object that is not in the registry. The first two messages differ only in their prefix.
    EXPECT_EQ(messageOf([&] { factory->saveInstance(&noType, file.c_str()); }),
              "IPersistObject: Object has no type id !!\n\tPlease use PERSIST_ID macro to create a type id for your "
              "objects.");
    EXPECT_EQ(messageOf([&] { factory->saveInstance(&nullType, file.c_str()); }),
              "CPersistFactory: Object has no type id !!\n\tPlease use PERSIST_ID macro to create a type id for your "
              "objects.");
    EXPECT_EQ(messageOf([&] { factory->saveInstance(&nameless, file.c_str()); }),
              "CPersistFactory::saveObject - unknown type !");
    EXPECT_EQ(messageOf([&] { factory->save(file.c_str()); }),
              "IPersistObject: Object has no type id !!\n\tPlease use PERSIST_ID macro to create a type id for your "
              "objects.");
    // The directory must be empty after four failed saves, so neither the target nor a temporary
    // file is left behind.
    EXPECT_TRUE(dir.entries().empty());
    EXPECT_EQ(messageOf([&] { factory->saveInstance(nullptr, file.c_str()); }),
              "CPersistFactory::saveInstance - no object to save !");
    CTestNode typed;
    EXPECT_EQ(messageOf([&] { factory->saveInstance(&typed, dir.file("no/such/dir").c_str()); }),
              "CPersistFactory: file " + dir.file("no/such/dir") + " cannot be written ! (No such file or directory)");

    leaveDataMode();
    CTestNode a;
    CTestNode b;
    CTestNode c;
    // The chain makes one save reach all three nodes. Saving c alone afterwards renumbers c from 2
    // to 0, while b still holds 1 from the earlier save. A number from an earlier save has to be
    // rejected, or it could name another object in the new file.
    a.m_pNext = &b;
    b.m_pNext = &c;
    factory->saveInstance(&a, file.c_str());  // a 0, b 1, c 2
    factory->saveInstance(&c, file.c_str());  // c 0: b's 1 is left over
    EXPECT_EQ(c.getSaveId(), 0);
    EXPECT_EQ(messageOf([&] { b.getSaveId(); }), "IPersistObject: requested an invalid save id !");
    CTestNode fresh;
    std::ostringstream out;
    // Calling saveObject directly skips the numbering that saveInstance does first, so fresh has
    // no save id to write.
    EXPECT_EQ(messageOf([&] { factory->saveObject(out, &fresh); }), "IPersistObject: requested an invalid save id !");
}
