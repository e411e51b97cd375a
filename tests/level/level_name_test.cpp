/*
 * Runs isValidLevelName over a table of names and expects relative paths with plain parts to pass.
 */
#include <gtest/gtest.h>

#include <string>

#include "level/level_name.h"

TEST(LevelName, FollowsTheOneRule)
{
    struct Case {
        std::string name;
        bool valid;
    };
    // The name with the zero byte is given its length, 3, since a plain literal would end after
    // the first letter. The last two rows sit on either side of the length limit.
    const Case cases[] = {
        {"level0", true},
        {"sub/beside", true},
        {"a/b/c", true},
        {"amp&name", true},
        {"with space", true},
        {"", false},
        {"/etc/passwd", false},
        {"..", false},
        {".", false},
        {"../vorbix.save", false},
        {"sub/../../x", false},
        {"sub/./x", false},
        {"sub//x", false},
        {"sub/", false},
        {"c:level", false},
        {"sub\\x", false},
        {std::string("a\0b", 3), false},
        {"tab\tname", false},
        {std::string(LEVEL_NAME_MAX, 'a'), true},
        {std::string(LEVEL_NAME_MAX + 1, 'a'), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isValidLevelName(c.name), c.valid) << "'" << c.name << "'";
}
