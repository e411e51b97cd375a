// Other players' replicas in the real arena picture, each in its own
// player's colour, on every shader path the driver offers. The screenshots
// tool (../tools/screenshots beside the game directory, the tests' working
// directory) draws three players of three colours, the same scene with three
// players whose colour is white, and the arena without them; the first two
// say where each replica is. Over the middle of each replica, a channel its
// tint keeps at 1 reads as in the white picture, and a channel its tint
// lowers to 0.4 reads clearly darker. Seen from the game's camera, and from
// close by (the monsters' covers then large enough to be drawn face by face).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "entities/player_colour.h"
#include "gfx/texture.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

const int WIDTH = 640;
const int HEIGHT = 480;
// A kept channel: the same light on the same replica, rounding apart.
const double KEPT_LIMIT = 1.5;
// A lowered channel: the ambient light is not tinted, so it stays above 0.4
// times the white reading (far above on the dim monsters close up), but
// below this share of it.
const double LOWERED_SHARE = 0.9;

struct CReplicaPlace {
    int client = 0;
    std::string kind;
    double x = 0, y = 0, radius = 0;
};

struct CMean {
    double channel[3] = {0, 0, 0};
    int pixels = 0;
};

// The mean colour of the disc of half the replica's radius around its centre.
CMean meanOver(const CTexture& picture, const CReplicaPlace& place)
{
    CMean mean;
    const double r = place.radius / 2;
    const int bpp = picture.bytesPerPixel();
    for (int y = int(place.y - r); y <= int(place.y + r); ++y)
        for (int x = int(place.x - r); x <= int(place.x + r); ++x) {
            if (x < 0 || y < 0 || x >= picture.m_iWidth || y >= picture.m_iHeight)
                continue;
            if ((x - place.x) * (x - place.x) + (y - place.y) * (y - place.y) > r * r)
                continue;
            const unsigned char* p = picture.m_pData + (size_t(y) * picture.m_iWidth + x) * bpp;
            for (int c = 0; c < 3; ++c)
                mean.channel[c] += p[c];
            ++mean.pixels;
        }
    for (double& c : mean.channel)
        c /= mean.pixels > 0 ? mean.pixels : 1;
    return mean;
}

class ReplicaTintPictureTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        m_Tool = fs::absolute(fs::current_path() / ".." / "tools" / "screenshots" / "screenshots");
        ASSERT_TRUE(fs::exists(m_Tool)) << m_Tool;
        m_pDir = std::make_unique<CTempDir>(true);
    }

    // Draws the empty arena with the players' replicas (none: "") into OUT/,
    // with the main light alone and with all three lights; returns where
    // they are.
    std::vector<CReplicaPlace> render(const std::string& out, const std::string& clients)
    {
        fs::create_directories(out);
        const std::string cmd = "\"" + m_Tool.string() + "\" -path " + GetParam() + " -lights 1,3" + m_Camera +
                                (clients.empty() ? "" : " -replicas " + clients) + " -size " + std::to_string(WIDTH) +
                                " " + std::to_string(HEIGHT) + " " + out + " empty >" + out + "/out.txt 2>&1";
        const int status = std::system(cmd.c_str());
        const std::string printed = m_pDir->read(out + "/out.txt");
        if (status != 0 && printed.find("offers no") != std::string::npos)
            m_bNotOffered = true;
        EXPECT_TRUE(status == 0 || m_bNotOffered) << printed;
        std::vector<CReplicaPlace> places;
        std::istringstream lines(printed);
        std::string word;
        while (lines >> word) {
            if (word != "replica")
                continue;
            CReplicaPlace p;
            lines >> p.client >> p.kind >> p.x >> p.y >> p.radius;
            places.push_back(p);
        }
        return places;
    }

    void checkEachReplicasColour(double minimumRadius);

    fs::path m_Tool;
    std::unique_ptr<CTempDir> m_pDir;
    bool m_bNotOffered = false;
    std::string m_Camera;
};

TEST_P(ReplicaTintPictureTest, EachReplicaShowsItsOwnPlayersColour) { checkEachReplicasColour(12); }

TEST_P(ReplicaTintPictureTest, EachReplicaShowsItsOwnPlayersColourCloseUp)
{
    m_Camera = " -camera 0 1.0 1.3";
    checkEachReplicasColour(30);
}

void ReplicaTintPictureTest::checkEachReplicasColour(double minimumRadius)
{
    // Clients 1, 2, 3: green, blue, magenta; 4, 11, 18 are all white.
    const std::vector<CReplicaPlace> tinted = render("tinted", "1,2,3");
    if (m_bNotOffered)
        GTEST_SKIP() << "the driver offers no " << GetParam() << " path";
    const std::vector<CReplicaPlace> white = render("white", "4,11,18");
    ASSERT_TRUE(render("none", "").empty());
    ASSERT_EQ(6u, tinted.size());
    ASSERT_EQ(6u, white.size());
    // The tool prints heroes, then monsters, each by client id: the n-th
    // tinted and the n-th white replica stand in the same place.
    for (int lights : {1, 3}) {
        const std::string shot = "arena_empty_l" + std::to_string(lights) + ".tga";
        const std::unique_ptr<CTexture> tintedPicture(loadTexture(("tinted/" + shot).c_str()));
        const std::unique_ptr<CTexture> whitePicture(loadTexture(("white/" + shot).c_str()));
        const std::unique_ptr<CTexture> nonePicture(loadTexture(("none/" + shot).c_str()));
        for (size_t i = 0; i < tinted.size(); ++i) {
            const CReplicaPlace& place = tinted[i];
            SCOPED_TRACE(shot + ": client " + std::to_string(place.client) + "'s " + place.kind);
            ASSERT_EQ(place.kind, white[i].kind);
            ASSERT_NEAR(place.x, white[i].x, 0.01);
            ASSERT_NEAR(place.y, white[i].y, 0.01);
            ASSERT_GT(place.radius, minimumRadius) << "large enough to read";
            const CMean t = meanOver(*tintedPicture, place);
            const CMean w = meanOver(*whitePicture, place);
            const CMean none = meanOver(*nonePicture, place);
            double apart = 0;
            for (int c = 0; c < 3; ++c)
                apart += std::abs(w.channel[c] - none.channel[c]);
            // Without a replica the spot is the empty arena's to the bit; the
            // plain path's unbumped monster, lit from the hero's side, stands
            // out the least (about 20).
            ASSERT_GT(apart, 15) << "the replica is where it is said to be";
            const CVertex colour = playerColour(place.client);
            const double tint[3] = {colour.x, colour.y, colour.z};
            for (int c = 0; c < 3; ++c) {
                if (tint[c] == 1.0)
                    EXPECT_NEAR(t.channel[c], w.channel[c], KEPT_LIMIT) << "channel " << c << " kept";
                else
                    EXPECT_LT(t.channel[c], LOWERED_SHARE * w.channel[c]) << "channel " << c << " lowered";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, ReplicaTintPictureTest, ::testing::Values("onepass", "nv", "ati", "plain"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
