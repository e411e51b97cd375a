// The screens with which the game explains itself: the goal card before a
// level's first attempt, the help page (F1) and the pause mark.

#include <algorithm>
#include <string>
#include <vector>

#include "app/game.h"
#include "entities/hero.h"
#include "gfx/explain_texts.h"
#include "gfx/font.h"
#include "gfx/gl.h"
#include "gfx/overlay.h"

namespace {

// Distance between line tops as a multiple of the text size: text of size 0.04 advances by 0.046.
const double LINE_SPACING = 1.15;
const double HEADING_COLOUR[3] = {1.0, 0.85, 0.45};

}  // namespace

bool CGame::isGoalCardShown() const
{
    // The name test keeps the card away when no named level is loaded; without it an empty name
    // would count as not yet attempted.
    return m_iState == GAME_STATE_COUNTDOWN && !isPlayingBack() && !m_LevelName.empty() &&
           m_AttemptedLevels.count(m_LevelName) == 0;
}

bool CGame::isDeathExplained() const
{
    // The order matters: the hero pointer is tested before m_bDead is read, and the list is tested
    // for emptiness before its first entry is compared. A second death while the level runs finds
    // the count at 1 and is not explained.
    return m_iState == GAME_STATE_PLAYING && !isNetworkGame() && !isPlayingBack() && !m_bPlayingReplayFile &&
           m_pHero && m_pHero->m_bDead && !m_LevelFiles.empty() && m_LevelName == m_LevelFiles[0] &&
           // The first death: while it ends the attempt (not yet counted)
           // and on the screen after it.
           (m_iFirstLevelDeaths == 0 || (m_iFirstLevelDeaths == 1 && !m_bLevelRunning));
}

void CGame::drawGoalCard()
{
    if (!m_pFont)
        return;
    const CFont& font = *m_pFont;
    const double x = 0.08, width = 0.84, top = 0.17;
    const double nameSize = 0.06, textSize = 0.04, countSize = 0.035;
    // The text is wrapped before anything is drawn because the panel behind it needs the line
    // count for its height.
    const std::vector<std::string> lines =
        wrapText(font, textSize, goalCardDescription(m_Level.m_sDescription), width - 0.06);
    // These terms must match the steps of y below, or the text leaves the panel. Two description
    // lines give 0.03 + 0.069 + 0.092 + 0.015 + 0.04025 + 0.02 = 0.26625.
    const double height = 0.03 + nameSize * LINE_SPACING + textSize * LINE_SPACING * lines.size() + 0.015 +
                          countSize * LINE_SPACING + 0.02;
    beginOverlay();
    drawOverlayPanel(x, top, width, height);
    double y = top + 0.03;
    glColor3dv(HEADING_COLOUR);
    // The height above allows one line for the name, so it gets a width limit instead of being
    // wrapped.
    drawFittedText(font, y, nameSize, m_LevelName.c_str(), width - 0.06);
    glColor3d(1, 1, 1);
    y += nameSize * LINE_SPACING;
    for (const std::string& line : lines) {
        drawCentredText(font, y, textSize, line.c_str());
        y += textSize * LINE_SPACING;
    }
    y += 0.015;
    const std::string counts = goalCardCounts(static_cast<int>(m_Level.m_BallsStart.size()),
                                              static_cast<int>(m_Monsters.size()),
                                              static_cast<int>(m_Level.m_Fences.size()));
    glColor3d(0.8, 0.85, 1.0);
    drawCentredText(font, y, countSize, counts.c_str());
    endOverlay();
}

namespace {

struct CHelpLayout {
    double size = 0;
    double textX = 0;
    // Holds the wrapped lines in the order of helpEntries(), so drawHelp() can use one index for
    // both.
    std::vector<std::vector<std::string>> lines;  // per entry
};

// The largest text size at which the whole page fits between the title and
// the closing line: the headings in a column, their texts wrapped beside.
CHelpLayout layoutHelp(const CFont& font, double left, double right, double top, double bottom)
{
    CHelpLayout layout;
    // Tries sizes from 0.034 downwards in steps of 0.002. If none fits, the layout of the last
    // size tried is returned.
    for (double size = 0.034; size > 0.012; size -= 0.002) {
        // The widest heading sets where the text column starts. It is measured again for each
        // size, since a smaller size narrows the headings and leaves more width for the texts.
        double headings = 0;
        for (const CHelpEntry& entry : helpEntries())
            headings = std::max(headings, overlayTextWidth(font, size, entry.heading));
        layout.size = size;
        layout.textX = left + headings + size;
        layout.lines.clear();
        double height = 0;
        for (const CHelpEntry& entry : helpEntries()) {
            layout.lines.push_back(wrapText(font, size, entry.text, right - layout.textX));
            // An entry takes its lines plus a gap of 0.45 text sizes: two lines at size 0.03 take
            // 0.069 + 0.0135 = 0.0825.
            height += size * LINE_SPACING * layout.lines.back().size() + size * 0.45;
        }
        if (top + height <= bottom)
            break;
    }
    return layout;
}

}  // namespace

void CGame::drawHelp()
{
    if (!m_pFont)
        return;
    const CFont& font = *m_pFont;
    const double left = 0.08, right = 0.92, top = 0.15, bottom = 0.87;
    // The same top goes into the layout and the drawing, so the measured height holds for what is
    // drawn.
    const CHelpLayout layout = layoutHelp(font, left, right, top, bottom);
    beginOverlay();
    drawOverlayPanel(0.04, 0.03, 0.92, 0.94, 0.95);
    glColor3d(1, 1, 1);
    drawCentredText(font, 0.05, 0.07, TEXT_HELP_TITLE);
    double y = top;
    const std::vector<CHelpEntry>& entries = helpEntries();
    for (size_t i = 0; i < entries.size(); ++i) {
        glColor3dv(HEADING_COLOUR);
        // The heading shares its baseline position with the first text line, so y advances only in
        // the loop over the lines.
        font.drawText(left, y, layout.size, entries[i].heading);
        glColor3d(1, 1, 1);
        for (const std::string& line : layout.lines[i]) {
            font.drawText(layout.textX, y, layout.size, line.c_str());
            y += layout.size * LINE_SPACING;
        }
        // Must equal the gap used in layoutHelp(), or the fitted page would run longer or shorter
        // than measured.
        y += layout.size * 0.45;
    }
    glColor3d(0.8, 0.85, 1.0);
    drawFittedText(font, 0.9, 0.04, TEXT_HELP_CLOSE, 0.84);
    endOverlay();
}

void CGame::drawPauseMarks()
{
    // Can be called on any frame; without a font or a pause it draws nothing and leaves the
    // overlay unopened.
    if (!m_pFont || !m_bPaused)
        return;
    beginOverlay();
    drawOverlayPanel(0.3, 0.4, 0.4, 0.22);
    glColor3d(1, 1, 1);
    drawCentredText(*m_pFont, 0.42, 0.11, TEXT_PAUSED);
    drawFittedText(*m_pFont, 0.55, 0.04, TEXT_PAUSE_KEYS, 0.36);
    endOverlay();
}
