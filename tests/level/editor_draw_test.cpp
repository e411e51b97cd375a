// The editor view as it reaches the window: every element of a small level
// in its colour, the holes and islands, the repulsor discs of the entities
// mode, the trigger boxes, the pulsing cursor row, the mode title and the
// help panel.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <vector>

#include "app/game.h"
#include "gfx/gl.h"
#include "platform/ticks.h"
#include "tests/support/game_fixture.h"

namespace {

const int W = 400, H = 300;  // the map: the left 300 x 300 pixels, 60 a unit

struct CColour {
    int r, g, b;
};

std::ostream& operator<<(std::ostream& out, const CColour& c)
{
    return out << "(" << c.r << "," << c.g << "," << c.b << ")";
}

bool near(const CColour& a, const CColour& b, int tolerance = 3)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

const CColour BACKGROUND = {41, 41, 41};  // grey 0.4 over black, blended by its own colour

class EditorDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fixture.reset(new CGameFixture(nullptr, W, H));
        CLevel& l = game().m_Level;
        l.reset();
        l.m_MonstersStart.clear();
        l.m_PlayerStart = CVertex(-1.5, -2, 0);
        l.m_BlocksPos.emplace_back(CVertex(-2, -1, 0), CVertex(-1, -1, 0));
        l.m_BlocksSecretPos.emplace_back(CVertex(-2, -0.5, 0), CVertex(-1, -0.5, 0));
        l.m_Bevels.emplace_back(CVertex(-2, 0, 0), CVertex(-1, 0, 0));
        l.m_Fences.emplace_back(CVertex(0, -2, 0), CVertex(1, -2, 0), 1);
        l.m_Fences.emplace_back(CVertex(0, -1.5, 0), CVertex(1, -1.5, 0), 2);
        l.m_Triggers[1].a = CVertex(0, -1, 0);
        l.m_Triggers[1].b = CVertex(1, -1, 0);
        l.m_Triggers[3].a = CVertex(0, -0.5, 0);
        l.m_Triggers[3].b = CVertex(1, -0.5, 0);
        l.m_PillarPos.push_back(CVertex(1.5, -2, 0));
        l.m_BallsStart.push_back(CVertex(1.5, -1.5, 0));
        l.m_MonstersStart.push_back(CVertex(1.5, -1, 0));
        l.m_Repuls.push_back(CVertex(-1.5, 1.5, 0.5));
        // A hole (clockwise) and an island (counter-clockwise), 0.6 across.
        l.m_Holes.push_back({CVertex(-1.2, 0.2, 0), CVertex(-1.8, 0.2, 0), CVertex(-1.8, 0.8, 0), CVertex(-1.2, 0.8, 0)});
        l.m_Holes.push_back({CVertex(1.2, 0.2, 0), CVertex(1.8, 0.2, 0), CVertex(1.8, 0.8, 0), CVertex(1.2, 0.8, 0)});
        l.rebuildBorders();
        game().m_Editor.selectedTrigger = 1;
        game().m_Editor.cursor = CVertex(0.5, 2, 0);
        game().m_iState = GAME_STATE_EDITOR;
    }
    CGame& game() { return fixture->game(); }

    void render()
    {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        game().drawEditor();
        ASSERT_EQ(GLenum(GL_NO_ERROR), glGetError());
    }
    CColour pixel(int x, int yFromTop) const
    {
        const std::vector<unsigned char> p = fixture->window().readPixel(x, H - 1 - yFromTop);
        return {p[0], p[1], p[2]};
    }
    // The pixel over a level point.
    CColour at(double x, double y) const
    {
        return pixel(static_cast<int>((x + 2.5) * 60), static_cast<int>((y + 2.5) * 60));
    }
    // A digest of a window region, to tell two drawings apart.
    unsigned long long region(int x0, int y0, int x1, int y1) const
    {
        unsigned long long sum = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const CColour c = pixel(x, y);
                sum = sum * 31 + static_cast<unsigned>(c.r * 7 + c.g * 3 + c.b);
            }
        return sum;
    }
    int whitePixels(int x0, int y0, int x1, int y1) const
    {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const CColour c = pixel(x, y);
                count += c.r > 200 && c.g > 200 && c.b > 200;
            }
        return count;
    }

    std::unique_ptr<CGameFixture> fixture;
};

TEST_F(EditorDrawTest, EveryElementShowsInItsColour)
{
    render();
    struct Case {
        const char* what;
        double x, y;
        CColour colour;
    } cases[] = {
        {"wall", -1.45, -1, {0, 0, 255}},
        {"secret wall", -1.45, -0.5, {153, 153, 255}},
        {"bevel", -1.45, 0, {255, 255, 255}},
        {"automatic border", -2.5, 1.05, {255, 255, 255}},
        {"gate of the selected trigger, hinge end", 0.02, -2, {250, 250, 250}},
        {"trigger line, selected", 0.45, -1, {230, 230, 128}},
        {"trigger line, another", 0.45, -0.5, {128, 128, 128}},
        {"post", 1.5, -2, {0, 255, 0}},
        {"ball start", 1.5, -1.5, {0, 0, 255}},
        {"monster start", 1.5, -1, {255, 0, 0}},
        {"player start", -1.5, -2, {255, 255, 0}},
        {"repulsor", -1.5, 1.5, {255, 0, 255}},
        {"hole vertex", -1.2, 0.2, {255, 255, 0}},
        {"hole", -1.45, 0.45, {62, 37, 37}},
        {"island", 1.45, 0.45, {62, 62, 62}},
        {"floor", 0.45, 1.45, BACKGROUND},
        {"repulsor disc, outside the entities mode", -1.35, 1.55, BACKGROUND},
    };
    for (const Case& c : cases) {
        const CColour p = at(c.x, c.y);
        EXPECT_TRUE(near(p, c.colour, 6)) << c.what << ": " << p << " instead of " << c.colour;
    }
    // Gates fade from white at the hinge to red (selected trigger) or green.
    const CColour selected = at(0.97, -2), other = at(0.97, -1.5);
    EXPECT_GT(selected.r, 240);
    EXPECT_LT(selected.g, 30);
    EXPECT_GT(other.g, 240);
    EXPECT_LT(other.r, 30);
}

TEST_F(EditorDrawTest, RepulsorDiscsShowInTheEntitiesMode)
{
    game().m_Editor.mode = EDITOR_MODE_ENTITIES;
    render();
    // Blue at 0.2 over the background, and an opaque blue outline.
    const CColour disc = at(-1.35, 1.55);
    EXPECT_TRUE(near(disc, {33, 33, 84})) << disc;
    EXPECT_TRUE(near(at(-1, 1.5), {0, 0, 255}, 6)) << at(-1, 1.5);
}

TEST_F(EditorDrawTest, TriggerBoxesShowTheSelectedOneAndTheTypeLabels)
{
    render();
    // Box i at (1.1 + (i mod 2) 0.11, (i div 2) 0.11 + 0.02) window heights:
    // a spot between the label and the first time line.
    auto spot = [this](int i) {
        const double x = 1.1 + (i % 2) * 0.11 + 0.095, y = (i / 2) * 0.11 + 0.02 + 0.03;
        return pixel(static_cast<int>(x * H), static_cast<int>(y * H));
    };
    EXPECT_TRUE(near(spot(0), {128, 128, 128})) << spot(0);
    EXPECT_TRUE(near(spot(1), {178, 178, 128})) << spot(1);
    EXPECT_TRUE(near(spot(15), {128, 128, 128})) << spot(15);
    EXPECT_TRUE(near(pixel(399, 150), {0, 0, 0})) << "nothing right of the boxes";

    // Box 2 holds white text: "timer" with three times, "swap\non" with none.
    const int x0 = static_cast<int>(1.1 * H), y0 = static_cast<int>(0.13 * H), side = static_cast<int>(0.1 * H);
    const int timer = whitePixels(x0, y0, x0 + side, y0 + side);
    EXPECT_GT(timer, 20);
    const unsigned long long timerLook = region(x0, y0, x0 + side, y0 + side);
    game().m_Level.m_Triggers[2].type = 4;
    render();
    const int toggle = whitePixels(x0, y0, x0 + side, y0 + side);
    EXPECT_GT(toggle, 10);
    EXPECT_LT(toggle, timer);
    EXPECT_NE(region(x0, y0, x0 + side, y0 + side), timerLook);
    // The times are drawn from the trigger itself.
    game().m_Level.m_Triggers[2].type = 0;
    render();
    EXPECT_EQ(region(x0, y0, x0 + side, y0 + side), timerLook);
    game().m_Level.m_Triggers[2].onTime = -500;
    render();
    EXPECT_NE(region(x0, y0, x0 + side, y0 + side), timerLook);
}

TEST_F(EditorDrawTest, TheTitleNamesTheModeAtTheTopOfTheMap)
{
    std::vector<unsigned long long> looks;
    for (int mode = 0; mode < EDITOR_MODE_COUNT; ++mode) {
        game().m_Editor.mode = mode;
        render();
        EXPECT_GT(whitePixels(3, 2, H - 3, 15), 30) << mode;
        // Centred over the map: as much white on each side of its middle, roughly.
        const int left = whitePixels(3, 2, H / 2, 15), right = whitePixels(H / 2, 2, H - 3, 15);
        EXPECT_LT(std::abs(left - right), (left + right) / 3 + 5) << mode;
        looks.push_back(region(3, 2, H - 3, 15));
    }
    for (int a = 0; a < EDITOR_MODE_COUNT; ++a)
        for (int b = a + 1; b < EDITOR_MODE_COUNT; ++b)
            EXPECT_NE(looks[a], looks[b]) << a << " and " << b;
}

TEST_F(EditorDrawTest, TheCursorRowAndColumnPulse)
{
    // Grid points at -2 (column) in the cursor's row y = 2, and at (-2, -2)
    // outside it; the grey follows the ticks modulo 256.
    ticks::setManual(256 * 400 + 128);
    render();
    const CColour inRow = at(-2, 2), outside = at(-2.2, 1.2);
    EXPECT_TRUE(near(inRow, {128, 128, 128})) << inRow;
    EXPECT_TRUE(near(outside, {0, 0, 0})) << outside;
    EXPECT_TRUE(near(at(0.5, 1.2), {128, 128, 128})) << "the column";
    ticks::setManual(256 * 400 + 192);
    render();
    EXPECT_TRUE(near(at(-2, 2), {192, 192, 192})) << at(-2, 2);
}

TEST_F(EditorDrawTest, WhatLiesOutsideTheArenaShowsAtItsEdge)
{
    game().m_Level.m_BallsStart.push_back(CVertex(2.9, 0, 0));
    render();
    const CColour edge = pixel(299, 150);
    EXPECT_TRUE(near(edge, {255, 128, 0}, 40)) << edge;
}

TEST_F(EditorDrawTest, OnTheLargestArenaTheGridStaysAFewPixelsApart)
{
    // 0.15 pixels a grid step: every point drawn would paint the map black.
    CLevel& l = game().m_Level;
    l.reset();
    l.m_dSceneSize = 100;
    l.rebuildBorders();
    game().m_Editor.cursor = CVertex(-100, -100, 0);
    render();
    int background = 0, black = 0;
    for (int y = 40; y < 260; ++y)
        for (int x = 40; x < 260; ++x) {
            const CColour c = pixel(x, y);
            background += near(c, BACKGROUND);
            black += near(c, {0, 0, 0});
        }
    EXPECT_GT(background, 220 * 220 * 6 / 10) << black << " black pixels";
    EXPECT_GT(black, 220 * 220 / 50) << "the grid is still there";
}

TEST_F(EditorDrawTest, HelpPanelListsTheKeysOfTheMode)
{
    render();
    const unsigned long long plain = region(20, 30, 280, 200);
    game().m_Editor.helpShown = true;
    std::vector<unsigned long long> looks;
    for (int mode = 0; mode < EDITOR_MODE_COUNT; ++mode) {
        game().m_Editor.mode = mode;
        render();
        EXPECT_GT(whitePixels(20, 30, 280, 200), 300) << mode;
        looks.push_back(region(20, 30, 280, 200));
        EXPECT_NE(looks.back(), plain);
    }
    for (int a = 0; a < EDITOR_MODE_COUNT; ++a)
        for (int b = a + 1; b < EDITOR_MODE_COUNT; ++b)
            EXPECT_NE(looks[a], looks[b]) << a << " and " << b;
}

}  // namespace
