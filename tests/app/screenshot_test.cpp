// F12 through the real window: screenshots of earlier runs are kept, and a
// picture that cannot be written is reported and leaves no file.

#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/game_fixture.h"

namespace fs = std::filesystem;

namespace {

TEST(Screenshot, NumberingGoesOnAfterTheHighestAndAFailureIsReported)
{
    CGameFixture fixture;
    fixture.dir().write("scrshot001.tga", "earlier run");
    fixture.dir().write("scrshot004.tga", "earlier run");
    // Where the next picture would go, something that no file can replace.
    fs::create_directory("scrshot005.tga");
    fixture.frame(30);
    testing::internal::CaptureStderr();
    fixture.press(SDLK_F12);
    fixture.frame(30);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Screenshot: Unable to write scrshot005.tga (Is a directory)"), std::string::npos) << err;
    EXPECT_TRUE(fs::is_directory("scrshot005.tga"));
    EXPECT_TRUE(fs::is_empty("scrshot005.tga"));

    fixture.press(SDLK_F12);
    fixture.frame(30);
    EXPECT_EQ(fixture.dir().read("scrshot001.tga"), "earlier run");
    EXPECT_EQ(fixture.dir().read("scrshot004.tga"), "earlier run");
    EXPECT_GT(fs::file_size("scrshot006.tga"), 18u + 3u * 320u * 240u - 1u);
    EXPECT_FALSE(fs::exists("scrshot000.tga"));
    EXPECT_FALSE(fs::exists("scrshot007.tga"));
    int others = 0;
    for (const auto& e : fs::directory_iterator("."))
        others += e.path().filename().string().find(".tmp.") != std::string::npos;
    EXPECT_EQ(others, 0) << "no temporary left";
}

}  // namespace
