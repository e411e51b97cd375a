// Centred overlay text, judged by where its ink lands in the picture: the
// game's own font in a real window, nothing measured by the code under test.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gfx/font.h"
#include "gfx/gl.h"
#include "gfx/overlay.h"
#include "tests/support/gl_window.h"

namespace {

struct CInk {
    int left = -1, right = -1, top = -1, bottom = -1;  // pixels, rows counted from the top
};

class OverlayTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pWindow = std::make_unique<CTestWindow>(W, H);
        m_pFont = std::make_unique<CFont>("texs/font.tga", true);
    }

    // Draws with `draw` inside the overlay and finds the box of lit pixels.
    template <class TDraw>
    CInk inkOf(TDraw draw) const
    {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        beginOverlay();
        draw();
        endOverlay();
        std::vector<unsigned char> rgb(size_t(W) * H * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, W, H, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        CInk ink;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                const unsigned char* p = &rgb[(size_t(y) * W + x) * 3];
                if (p[0] + p[1] + p[2] < 3 * 60)
                    continue;
                const int row = H - 1 - y;
                if (ink.left < 0 || x < ink.left)
                    ink.left = x;
                if (x > ink.right)
                    ink.right = x;
                if (ink.top < 0 || row < ink.top)
                    ink.top = row;
                if (row > ink.bottom)
                    ink.bottom = row;
            }
        }
        return ink;
    }

    static constexpr int W = 640, H = 160;
    std::unique_ptr<CTestWindow> m_pWindow;
    std::unique_ptr<CFont> m_pFont;
};

const char* const TEXTS[] = {"I", "WARNING", "Level Stats", "\"level2\"", "GO!"};

// Where the ink of `text` drawn centred at this size should start: its ink
// drawn at x 0, moved by half of what the line's advance leaves free. The
// advance is read off the picture too, as the distance between the ends of
// the text written once and twice.
class OverlayCentreTest : public OverlayTextTest {
protected:
    double expectedLeft(const char* text, double size, double y) const
    {
        const std::string twice = std::string(text) + text;
        const CInk once = inkOf([&] { m_pFont->drawText(0, y, size, text); });
        const CInk both = inkOf([&] { m_pFont->drawText(0, y, size, twice.c_str()); });
        const int advance = both.right - once.right;
        EXPECT_GT(advance, 0);
        EXPECT_LT(both.right, W - 1) << "the doubled text fits the window";
        return once.left + (W - advance) / 2.0;
    }
};

TEST_F(OverlayCentreTest, CentredTextStartsHalfTheFreeWidthIn)
{
    for (const char* text : TEXTS) {
        for (const double size : {0.05, 0.08}) {
            SCOPED_TRACE(std::string(text) + " at " + std::to_string(size));
            const double left = expectedLeft(text, size, 0.4);
            const CInk atLeft = inkOf([&] { m_pFont->drawText(0, 0.4, size, text); });
            const CInk centred = inkOf([&] { drawCentredText(*m_pFont, 0.4, size, text); });
            ASSERT_GE(centred.left, 0) << "the text is drawn";
            EXPECT_NEAR(centred.left, left, 1.5);
            EXPECT_NEAR(centred.right - centred.left, atLeft.right - atLeft.left, 1.0) << "the same text, moved";
            EXPECT_EQ(centred.top, atLeft.top) << "at the line asked for";
        }
    }
}

// Centred both ways: also the line (one size high) starts (1 - size) / 2 down.
TEST_F(OverlayCentreTest, MiddleTextIsCentredBothWays)
{
    for (const double size : {0.05, 0.1, 0.2}) {
        SCOPED_TRACE(size);
        const double left = expectedLeft("GO!", size, 0);
        const CInk atTop = inkOf([&] { m_pFont->drawText(0, 0, size, "GO!"); });
        const CInk middle = inkOf([&] { drawMiddleText(*m_pFont, size, "GO!"); });
        ASSERT_GE(middle.top, 0);
        EXPECT_NEAR(middle.top - atTop.top, (1 - size) / 2 * H, 1.0);
        EXPECT_NEAR(middle.bottom - middle.top, atTop.bottom - atTop.top, 1.0);
        EXPECT_NEAR(middle.left, left, 1.5);
    }
}

// Wrapped text keeps every word in order, no line wider than asked unless
// one word alone is, and a dash between words never begins a line.
TEST_F(OverlayTextTest, WrappedLinesFitAndKeepTheirWords)
{
    const std::string text = "Herd the balls into the monsters \u2014 only monsters destroy balls";
    const double size = 0.04;
    for (const double width : {0.3, 0.45, 0.6, 0.75, 2.0}) {
        const std::vector<std::string> lines = wrapText(*m_pFont, size, text, width);
        std::string joined;
        for (const std::string& line : lines) {
            joined += (joined.empty() ? "" : " ") + line;
            EXPECT_NE(line.rfind("\u2014", 0), 0u) << width << ": " << line;
            const bool oneWord = line.find(' ') == std::string::npos;
            const bool endsInDash = line.size() >= 3 && line.compare(line.size() - 3, 3, "\u2014") == 0;
            if (!oneWord && !endsInDash) {
                EXPECT_LE(overlayTextWidth(*m_pFont, size, line.c_str()), width) << width << ": " << line;
            }
        }
        EXPECT_EQ(joined, text) << width;
        if (width == 2.0) {
            EXPECT_EQ(lines.size(), 1u);
        }
    }
    EXPECT_EQ(wrapText(*m_pFont, size, "   ", 1.0).size(), 0u);
    EXPECT_EQ(wrapText(*m_pFont, size, "Unbreakable", 0.01), std::vector<std::string>{"Unbreakable"});
}

}  // namespace
