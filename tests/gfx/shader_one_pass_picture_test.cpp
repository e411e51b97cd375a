// The one-pass shader draws the picture of the multi-pass ATI path: every
// shipped level at GO with 1, 2 and 3 lights, its first monster close to the
// hero (alarm on) and the reflection in the floor, and two levels with seven
// other players' replicas ahead (each in its player's colour, reflected too),
// rendered by the screenshots tool (../tools/screenshots beside the game
// directory, the tests' working directory) once per path, compared pixel by
// pixel.
//   limits: mean absolute difference per channel <= 2/255, and at most 0.5 %
//   of the pixels with a channel more than 16/255 apart.
// With VORBIX_SCREENSHOT_DIR set, both pictures of every scene are kept there.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gfx/texture.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

const int WIDTH = 400;
const int HEIGHT = 300;
const double MEAN_LIMIT = 2.0;
const double FAR_SHARE_LIMIT = 0.005;
const int FAR_DIFFERENCE = 16;

struct CPictureDifference {
    double m_dMean[3] = {0, 0, 0};
    double m_dFarShare = 0;
};

CPictureDifference compare(const CTexture& a, const CTexture& b)
{
    CPictureDifference d;
    const int pixels = a.m_iWidth * a.m_iHeight;
    const int bppA = a.bytesPerPixel(), bppB = b.bytesPerPixel();
    long sums[3] = {0, 0, 0};
    int far = 0;
    for (int p = 0; p < pixels; ++p) {
        int largest = 0;
        for (int c = 0; c < 3; ++c) {
            const int diff = std::abs(int(a.m_pData[p * bppA + c]) - int(b.m_pData[p * bppB + c]));
            sums[c] += diff;
            largest = std::max(largest, diff);
        }
        if (largest > FAR_DIFFERENCE)
            ++far;
    }
    for (int c = 0; c < 3; ++c)
        d.m_dMean[c] = double(sums[c]) / pixels;
    d.m_dFarShare = double(far) / pixels;
    return d;
}

// Every level file the game ships, whatever their number.
std::vector<std::string> shippedLevels()
{
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator("levels"))
        if (e.is_regular_file())
            names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class OnePassPictureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Tool = fs::absolute(fs::current_path() / ".." / "tools" / "screenshots" / "screenshots");
        ASSERT_TRUE(fs::exists(m_Tool)) << m_Tool;
        m_Levels = shippedLevels();
        m_pDir = std::make_unique<CTempDir>(true);
    }

    // Renders the levels with 1, 2 and 3 lights on one path into PATH/,
    // with the tool's further options.
    void render(const std::string& path, const std::vector<std::string>& levels, const std::string& options = "")
    {
        fs::create_directories(path);
        std::string cmd = "\"" + m_Tool.string() + "\" -path " + path + " -lights 1,2,3 -monster " + options +
                          " -size " + std::to_string(WIDTH) + " " + std::to_string(HEIGHT) + " " + path;
        for (const std::string& level : levels)
            cmd += " " + level;
        cmd += " >" + path + "/out.txt 2>&1";
        ASSERT_EQ(0, std::system(cmd.c_str())) << m_pDir->read(path + "/out.txt");
    }

    // Both paths' pictures of the levels, within the limits.
    void compareAll(const std::vector<std::string>& levels)
    {
        const char* keep = std::getenv("VORBIX_SCREENSHOT_DIR");
        for (const std::string& level : levels) {
            for (int lights = 1; lights <= 3; ++lights) {
                const std::string shot = "arena_" + level + "_l" + std::to_string(lights) + ".tga";
                SCOPED_TRACE(shot);
                const std::unique_ptr<CTexture> multi(loadTexture(("ati/" + shot).c_str()));
                const std::unique_ptr<CTexture> one(loadTexture(("onepass/" + shot).c_str()));
                ASSERT_EQ(WIDTH, multi->m_iWidth);
                ASSERT_EQ(HEIGHT, multi->m_iHeight);
                ASSERT_EQ(WIDTH, one->m_iWidth);
                ASSERT_EQ(HEIGHT, one->m_iHeight);
                const CPictureDifference d = compare(*multi, *one);
                for (int c = 0; c < 3; ++c)
                    EXPECT_LE(d.m_dMean[c], MEAN_LIMIT) << "channel " << c;
                EXPECT_LE(d.m_dFarShare, FAR_SHARE_LIMIT);
                std::printf("%-22s mean |d| (%.3f, %.3f, %.3f)/255, %.3f %% of pixels > %d/255\n", shot.c_str(),
                            d.m_dMean[0], d.m_dMean[1], d.m_dMean[2], 100 * d.m_dFarShare, FAR_DIFFERENCE);
                if (keep) {
                    for (const char* path : {"ati", "onepass"})
                        fs::copy_file(std::string(path) + "/" + shot,
                                      fs::path(keep) / (std::string(path) + "_" + shot),
                                      fs::copy_options::overwrite_existing);
                }
            }
        }
    }

    fs::path m_Tool;
    std::vector<std::string> m_Levels;
    std::unique_ptr<CTempDir> m_pDir;
};

TEST_F(OnePassPictureTest, EveryShippedLevelLooksTheSameInOnePass)
{
    ASSERT_GE(m_Levels.size(), 5u) << "the shipped levels are found in levels/";
    ASSERT_NO_FATAL_FAILURE(render("ati", m_Levels));
    ASSERT_NO_FATAL_FAILURE(render("onepass", m_Levels));
    compareAll(m_Levels);
}

// The replicas share one shader per kind and are drawn in an order of their
// own (nearest first, the monsters' cover faces around the bodies), in the
// reflection too.
TEST_F(OnePassPictureTest, OtherPlayersReplicasLookTheSameInOnePass)
{
    const std::vector<std::string> levels = {"empty", m_Levels.at(1)};
    ASSERT_NO_FATAL_FAILURE(render("ati", levels, "-replicas 1,2,3,4,5,6,7"));
    ASSERT_NO_FATAL_FAILURE(render("onepass", levels, "-replicas 1,2,3,4,5,6,7"));
    EXPECT_NE(m_pDir->read("ati/out.txt").find("replica 7 monster"), std::string::npos) << "the replicas are there";
    compareAll(levels);
}

}  // namespace
