// The type objects of the test classes, and the registry's behaviour.

#include <gtest/gtest.h>

#include "tests/persist/persist_test_types.h"

// Defines the type objects for the test classes and sets the application version, all during
// static initialization, and then tests lookup by name and creation through the registry.
// expectedHeader() lists these same types and this version, so a PERSIST_TYPE added here needs a
// matching type line there, in byte order. The last two tests check what the factory and
// PERSIST_TRY_LOAD print to stderr.
PERSIST_TYPE(CTestNode)
PERSIST_TYPE(CTestOther)
PERSIST_TYPE(CTestTwice)
PERSIST_TYPE(CTestThrowing)

// Same translation unit, so the order of the two registrations is fixed.
CPersistType<CTestDupFirst> g_DupFirstType("CTestDup");
CPersistType<CTestDupSecond> g_DupSecondType("CTestDup");

namespace {
// Not a CPersistType: it must not enter the registry.
class CNamelessType : public IPersistType {
public:
    CNamelessType() { m_Name = ""; }
    IPersistObject* create() override { return nullptr; }
    IPersistObject* create(const CPersistLoadTag&) override { return nullptr; }
};
CNamelessType g_NamelessType;
// The comma expression makes the call for its effect and yields true, which gives the static
// something to hold. The version contains angle brackets on purpose: the header must show it as
// "Test ~1$".
const bool s_bVersionSet = (CPersistFactory::setApplicationVersion("Test <1>"), true);
}  // namespace

// Defined here and not in the header because g_NamelessType is visible only in this file.
IPersistType* CTestNameless::getType() { return &g_NamelessType; }

TEST(PersistTypeRegistry, LaterRegistrationOfANameWins)
{
    ASSERT_TRUE(s_bVersionSet);
    EXPECT_EQ(persistFindType("CTestDup"), &g_DupSecondType);

    CPersistTestDir dir;
    dir.write("dup.level", document("<persist_instances>\n"
                                    "  <instance type=\"CTestDup\" id=\"0\">\n"
                                    "  </instance>\n"
                                    "</persist_instances>\n"));
    IPersistObject* loaded = CPersistFactory::get()->loadInstance(dir.file("dup.level").c_str());
    EXPECT_NE(dynamic_cast<CTestDupSecond*>(loaded), nullptr);
    CPersistFactory::get()->unregisterObject(loaded);
    delete loaded;
}

TEST(PersistTypeRegistry, ListsTypesInByteOrderInEveryHeader)
{
    CTestNode root;
    CPersistTestDir dir;
    ASSERT_TRUE(CPersistFactory::get()->saveInstance(&root, dir.file("t").c_str()));
    EXPECT_EQ(dir.read("t").substr(0, expectedHeader().size()), expectedHeader());
}

TEST(PersistTypeRegistry, TypeObjectsCreateTheirClass)
{
    // Data mode: the created object registers as data like any other.
    std::unique_ptr<IPersistObject> created(persistFindType("CTestNode")->create());
    EXPECT_NE(dynamic_cast<CTestNode*>(created.get()), nullptr);
    EXPECT_EQ(created->getId(), 0);
    // The load tag picks the constructor that does not register, so getId throws and the data
    // table still holds just the one object made above.
    std::unique_ptr<IPersistObject> unregistered(persistFindType("CTestOther")->create(CPersistLoadTag()));
    EXPECT_NE(dynamic_cast<CTestOther*>(unregistered.get()), nullptr);
    EXPECT_EQ(messageOf([&] { unregistered->getId(); }), "IPersistObject: trying to access undefined id !");
    EXPECT_EQ(CPersistFactory::get()->m_Datas.size(), 1u);
    // CTestNode has no load constructor.
    EXPECT_EQ(messageOf([] { delete persistFindType("CTestNode")->create(CPersistLoadTag()); }),
              "CPersistType: CTestNode has no load constructor !");
}

TEST(PersistFactory, CreationIsAnnouncedOnce)
{
    // Capturing has to begin before the first get() in the process, because creating the factory
    // is what prints. The second get() must return the same object and add no text.
    testing::internal::CaptureStderr();
    CPersistFactory* factory = CPersistFactory::get();
    EXPECT_EQ(CPersistFactory::get(), factory);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Persist factory created v0.95 XML enabled\n\n");
}

TEST(PersistFactory, TryLoadReportsAMissingFileAndGoesOn)
{
    CPersistTestDir dir;
    const std::string missing = dir.file("vorbix.save");
    // Creates the factory before the capture starts, so that its announcement does not mix with
    // the text of the macro.
    CPersistFactory::get();
    testing::internal::CaptureStderr();
    PERSIST_TRY_LOAD(missing.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "PERSIST_TRY_LOAD: No data.\n");
    // The macro swallows the failure, but the attempt has still ended data mode.
    EXPECT_FALSE(CPersistFactory::get()->m_bRegisterAsData);
}
