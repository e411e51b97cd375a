// The arena as it appears on screen, on the ATI bump path and on the plain
// path: holes and islands in the floor and its reflection, the corner towers,
// the gates, and the lightning of a kill.

#include <gtest/gtest.h>

#include <cstdlib>

#include "entities/monster.h"
#include "platform/ticks.h"
#include "tests/level/scene_fixture.h"

using namespace scene_fixture;

namespace {

// Looking along +y from the middle of the arena's right side towards the
// (+,+) corner tower, whose reflection lies on the floor around the target.
const CVertex TOWER_VIEW_TARGET(2.3, 1.3, 0);
const CVertex TOWER_MIDDLE(2.3, 2.3, 1.25);

class LevelDrawTest : public CSceneTest {
protected:
    void towerView()
    {
        lookAt(TOWER_VIEW_TARGET, 0, 1.2, 2);
        oneLight(CVertex(2.3, 0.8, 1.5), CVertex(0.8, 0.8, 0.8), CVertex(0.3, 0.3, 0.3));
    }
};

}  // namespace

TEST_P(LevelDrawTest, HolesCutFloorAndReflectionAndIslandsRestoreThem)
{
    towerView();
    bareLevel(2.5, true);
    renderArena();
    const CPixel whole = pixelAt(TOWER_VIEW_TARGET);
    const CPixel beside = pixelAt(CVertex(2.3, 0.8, 0));
    ASSERT_GT(whole.sum(), 30) << "the floor at the target is lit";

    // The same floor point without the tower has no reflection in it.
    bareLevel(2.5, false);
    renderArena();
    EXPECT_NE(whole, pixelAt(TOWER_VIEW_TARGET)) << "the tower is reflected at the target";

    struct CCase {
        const char* name;
        std::vector<CPolygon> holes;
        bool open;
    };
    const CCase cases[] = {
        {"clockwise hole", {square(2.3, 1.3, 0.15, false)}, true},
        {"counter-clockwise island listed after the hole", {square(2.3, 1.3, 0.15, false), square(2.3, 1.3, 0.08, true)},
         false},
        {"counter-clockwise polygon alone", {square(2.3, 1.3, 0.15, true)}, false},
        {"island listed before the hole", {square(2.3, 1.3, 0.08, true), square(2.3, 1.3, 0.15, false)}, true},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        bareLevel(2.5, true);
        game().m_Level.m_Holes = c.holes;
        renderArena();
        const CPixel centre = pixelAt(TOWER_VIEW_TARGET);
        if (c.open) {
            EXPECT_EQ(CPixel(), centre) << "neither floor nor reflection inside the hole";
        } else {
            EXPECT_NEAR(whole.r, centre.r, 3);
            EXPECT_NEAR(whole.g, centre.g, 3);
            EXPECT_NEAR(whole.b, centre.b, 3);
        }
        const CPixel outside = pixelAt(CVertex(2.3, 0.8, 0));
        EXPECT_NEAR(beside.sum(), outside.sum(), 6) << "the floor outside the polygons is untouched";
    }
}

TEST_P(LevelDrawTest, CornerTowersStandOnlyWithAutomaticBorders)
{
    towerView();
    bareLevel(2.5, false);
    renderArena();
    EXPECT_EQ(CPixel(), pixelAt(TOWER_MIDDLE)) << "no tower without automatic borders";

    bareLevel(2.5, true);
    renderArena();
    EXPECT_GT(pixelAt(TOWER_MIDDLE).sum(), 30) << "the tower ahead of the target is drawn";
}

TEST_P(LevelDrawTest, GateSwingsUpAboutItsHinge)
{
    // From the side, at the height of the gate, with nothing but the night
    // behind both test points: the arena is small enough for the view to pass
    // over its far edge.
    lookAt(CVertex(0.3, 0, 0.7), 0, 1.570796326795, 2.5);
    oneLight(CVertex(0.3, -2, 1), CVertex(1, 1, 1), CVertex(0.4, 0.4, 0.4));
    const CVertex upright(0, 0, 1.2);   // near the top of an open gate
    const CVertex closed(0.5, 0, 0.3);  // the middle of a closed one
    struct CCase {
        double angle;
        bool up;
    };
    for (const CCase& c : {CCase{0, false}, CCase{90, true}}) {
        SCOPED_TRACE(c.angle);
        bareLevel(1.2, false);
        CFence fence(CVertex(0, 0, 0), CVertex(1, 0, 0), 0);
        fence.angle = c.angle;
        game().m_Level.m_Fences.push_back(fence);
        renderArena();
        EXPECT_EQ(c.up, brightestNear(upright, 2).sum() > 30) << brightestNear(upright, 2);
        EXPECT_EQ(!c.up, brightestNear(closed, 2).sum() > 30) << brightestNear(closed, 2);
    }
}

TEST_P(LevelDrawTest, LightningShowsAroundTheFlashMonsterForThreeSeconds)
{
    ticks::setManual(100000);
    bareLevel(2.5, false);
    CMonster* monster = new CMonster(&game());
    monster->m_Pos = CVertex(0, 0, monster->m_dRadius);
    game().m_Monsters.push_back(monster);
    lookAt(CVertex(0, 0, 0), 0, 0, 3);
    oneLight(CVertex(0, 0, 2), CVertex(0.5, 0.5, 0.5), CVertex(0.2, 0.2, 0.2));

    auto frame = [&]() {
        std::srand(7);
        renderArena();
        std::vector<unsigned char> pixels(size_t(m_Window.width()) * m_Window.height() * 4);
        glReadPixels(0, 0, m_Window.width(), m_Window.height(), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    };
    auto differing = [](const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
        int n = 0;
        for (size_t i = 0; i < a.size(); i += 4)
            if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2])
                ++n;
        return n;
    };
    // Each comparison is made at one tick, so that only the flash differs.
    auto flashAgainstCalm = [&]() {
        game().m_bBallFlash = false;
        const std::vector<unsigned char> calm = frame();
        game().m_bBallFlash = true;
        return differing(calm, frame());
    };

    game().m_iFlashMonster = 0;
    game().m_Flash.startLightning();
    ticks::advance(500);
    EXPECT_GT(flashAgainstCalm(), 100) << "bolts around the monster";
    EXPECT_FALSE(game().m_Flash.done);

    ticks::advance(2501);
    EXPECT_EQ(0, flashAgainstCalm()) << "no bolt once the lightning is over, though the flag stays";
    EXPECT_TRUE(game().m_Flash.done);
}

INSTANTIATE_TEST_SUITE_P(Paths, LevelDrawTest, ::testing::ValuesIn(PATHS), pathName);
