// The header comment of a one-tree file: a line of free text about the file,
// written by the saver and read back by the loader.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/persist/persist_test_types.h"

namespace {

std::string readBack(CPersistTestDir& dir, const std::string& name)
{
    CPersistFactory* factory = CPersistFactory::get();
    std::unique_ptr<IPersistObject> loaded(factory->loadInstance(dir.file(name).c_str()));
    EXPECT_NE(loaded, nullptr);
    return factory->lastComment();
}

TEST(PersistComment, IsWrittenEscapedInTheHeaderAndReadBackAsItWas)
{
    leaveDataMode();
    CPersistTestDir dir;
    CTestNode node;
    CPersistFactory* factory = CPersistFactory::get();
    const std::string text = "Reach <the> gate & \"win\" \xe2\x80\x94 fast";
    ASSERT_TRUE(factory->saveInstance(&node, dir.file("with").c_str(), text));
    const std::string file = dir.read("with");
    EXPECT_NE(file.find("<comment>\nReach &lt;the&gt; gate &amp; \"win\" \xe2\x80\x94 fast\n</comment>\n"),
              std::string::npos)
        << file;
    EXPECT_EQ(readBack(dir, "with"), text);

    // Without one the header is as it always was, and a load finds none
    // (nothing is left over from the file read before).
    ASSERT_TRUE(factory->saveInstance(&node, dir.file("without").c_str()));
    EXPECT_NE(dir.read("without").find("<comment>\n</comment>\n"), std::string::npos);
    EXPECT_EQ(readBack(dir, "without"), "");
}

TEST(PersistComment, AHandWrittenCommentIsTrimmedFlattenedAndBounded)
{
    leaveDataMode();
    CPersistTestDir dir;
    const std::string body = "<persist_instances>\n<instance type=\"CTestNode\" id=\"0\"></instance>\n"
                             "</persist_instances>\n</persist>\n";
    const auto withComment = [&](const std::string& comment) {
        std::string text = expectedHeader();
        const std::string empty = "<comment>\n</comment>";
        text.replace(text.find(empty), empty.size(), "<comment>" + comment + "</comment>");
        return text + body;
    };
    struct SCase {
        const char* what;
        std::string comment;
        std::string read;
    };
    const SCase cases[] = {
        {"trimmed", "\n   two\twords \n\n", "two words"},
        {"control characters", "a\tb\rc\x7f" "d", "a b c d"},
        {"blank", " \n\t ", ""},
        {"an XML comment is no comment text", "<!-- hidden -->seen", "seen"},
        {"bounded", std::string(3000, 'x'), std::string(CPersistFactory::MAX_COMMENT, 'x')},
    };
    for (const SCase& c : cases) {
        dir.write("level", withComment(c.comment));
        EXPECT_EQ(readBack(dir, "level"), c.read) << c.what;
    }
}

}  // namespace
