// The editor view: the level seen from above in the left H x H square of the
// window, the trigger boxes beside it, the mode title, the help panel and the
// editor's messages. It reads the level and the editor state only.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/game.h"
#include "gfx/font.h"
#include "gfx/gl.h"
#include "gfx/overlay.h"
#include "level/editor.h"
#include "platform/ticks.h"

namespace {

const double PI = 3.14159265358979323846;
const int MESSAGE_MS = 4000;

const char* const MODE_TITLES[EDITOR_MODE_COUNT] = {
    "Editor - blocks", "Editor - entities", "Editor - fences",
    "Editor - triggers", "Editor - holes", "Editor - bevels",
};

const char* const TRIGGER_LABELS[] = {"timer", "switch", "swi off", "swap\noff", "swap\non"};

// The help panel: the keys of every mode, then those of the current one.
const char* const COMMON_HELP[] = {
    "Tab: test run   Left Shift: next mode",
    "Backspace: cancel segment / erase",
    "Ctrl+Z: undo   h: hide this help",
    "Up / Down: arena size   a: auto borders",
    "r: new level   s: save   l: load",
    "n: next trigger   d: description",
};

const std::vector<std::vector<const char*>> MODE_HELP = {
    {"Left: wall (two clicks)", "Middle: post", "Right: secret wall (two clicks)"},
    {"Left: ball   Middle: monster", "Right: player start", "x: repulsor   c / v: its radius + / -"},
    {"Left: gate of the selected trigger", "      (two clicks, hinge first)"},
    {"Left: trigger line (two clicks)", "Space: type", "1 / 2: on time + / -", "3 / 4: off time + / -",
     "5 / 6: delay + / -"},
    {"Right: new polygon   Left: add vertex", "Middle: remove vertex", "i: reverse (hole / island)",
     "u: move polygon to the end", "x: circle   c / v: radius + / -", "b: bevels around the last polygon"},
    {"Left: bevel (two clicks)"},
};

void vertex(const CVertex& v) { glVertex2d(v.x, v.y); }

void line(const CVertex& a, const CVertex& b)
{
    vertex(a);
    vertex(b);
}

void grey(double level) { glColor3d(level, level, level); }

void circlePoints(const CVertex& centre, double radius)
{
    for (int k = 0; k <= 20; ++k) {
        const double a = k * PI / 10;
        glVertex2d(centre.x + radius * std::cos(a), centre.y + radius * std::sin(a));
    }
}

void points(const std::vector<CVertex>& list)
{
    for (const CVertex& p : list)
        vertex(p);
}

void segments(const std::vector<CBlock>& list)
{
    for (const CBlock& b : list)
        line(b.a, b.b);
}

// Grid points closer than this on screen turn the map into a solid block.
const double MIN_GRID_PIXELS = 4;

}  // namespace

void CGame::drawEditor()
{
    const double w = m_iScreenWidth > 0 ? m_iScreenWidth : 1;
    const double h = m_iScreenHeight > 0 ? m_iScreenHeight : 1;
    const double s = m_Level.m_dSceneSize;
    const CEditorState& e = m_Editor;
    const int now = ticks::now();
    const double pulse = ((now % 256 + 256) % 256) / 256.0;

    beginOverlay();
    glPushAttrib(GL_LINE_BIT | GL_POINT_BIT | GL_POLYGON_BIT);
    // Units of the window height in x as in y: the map is the unit square.
    glScaled(h / w, 1, 1);

    // The map is opaque: the grey the map had over a black ground, with
    // nothing of the play view behind it.
    grey(0.4 * 0.4);
    drawOverlayQuad(0, 0, 1, 1);

    glPushMatrix();
    glScaled(0.5 / s, 0.5 / s, 1);
    glTranslated(s, s, 0);

    // Grid; the cursor's row and column pulse. On a big arena only every
    // n-th point is drawn, so that the points stay a few pixels apart (the
    // cursor still snaps to every one).
    const double step = e.gridStep;
    const int cells = static_cast<int>(std::floor(2 * s / step + 1e-7));
    const double pixelsPerStep = step * h / (2 * s);
    const int every = std::max(1, static_cast<int>(std::ceil(MIN_GRID_PIXELS / pixelsPerStep - 1e-9)));
    glPointSize(2);
    glBegin(GL_POINTS);
    for (int i = 0; i <= cells; i += every) {
        const double x = -s + i * step;
        for (int k = 0; k <= cells; k += every) {
            const double y = -s + k * step;
            const bool lit = std::fabs(x - e.cursor.x) < step / 2 || std::fabs(y - e.cursor.y) < step / 2;
            grey(lit ? pulse : 0);
            glVertex2d(x, y);
        }
    }
    glEnd();

    glLineWidth(3);
    glBegin(GL_LINES);
    grey(1);
    segments(m_Level.m_Bevels);
    glColor3d(0, 0, 1);
    segments(m_Level.m_BlocksPos);
    grey(1);
    segments(m_Level.m_Borders);
    glColor3d(0.6, 0.6, 1);
    segments(m_Level.m_BlocksSecretPos);
    for (const CFence& f : m_Level.m_Fences) {
        grey(1);
        vertex(f.a);
        if (f.trigger == e.selectedTrigger)
            glColor3d(1, 0, 0);
        else
            glColor3d(0, 1, 0);
        vertex(f.b);
    }
    for (int i = 0; i < CLevel::TRIGGER_COUNT; ++i) {
        if (i == e.selectedTrigger)
            glColor3d(0.9, 0.9, 0.5);
        else
            grey(0.5);
        line(m_Level.m_Triggers[i].a, m_Level.m_Triggers[i].b);
    }
    if (e.segmentPending) {
        grey(std::fabs(std::cos(now * 0.01)));
        line(e.pendingStart, e.cursor);
    }
    glEnd();

    if (e.mode == EDITOR_MODE_ENTITIES) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        for (const CVertex& r : m_Level.m_Repuls) {
            glColor4d(0, 0, 1, 1);
            glBegin(GL_LINE_STRIP);
            circlePoints(r, r.z);
            glEnd();
            glColor4d(0, 0, 1, 0.2);
            glBegin(GL_POLYGON);
            circlePoints(r, r.z);
            glEnd();
        }
        glDisable(GL_BLEND);
    }

    // Holes and islands: the view turns y downwards, so a hole (clockwise in
    // the level) faces the viewer counter-clockwise and shows red.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    const struct {
        GLenum front;
        double r, g, b;
    } sides[] = {{GL_CCW, 1, 0, 0}, {GL_CW, 1, 1, 1}};
    for (const auto& side : sides) {
        glFrontFace(side.front);
        glColor4d(side.r, side.g, side.b, 0.1);
        for (const CPolygon& polygon : m_Level.m_Holes) {
            glBegin(GL_POLYGON);
            points(polygon);
            glEnd();
        }
    }
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);

    glPointSize(5);
    glBegin(GL_POINTS);
    glColor3d(1, 1, 0);
    for (const CPolygon& polygon : m_Level.m_Holes)
        points(polygon);
    glColor3d(0, 1, 0);
    points(m_Level.m_PillarPos);
    glColor3d(1, 0, 1);
    points(m_Level.m_Repuls);
    // What a shrink left outside the arena shows at the edge, in orange.
    glColor3d(1, 0.5, 0);
    for (const CVertex& p : CLevelEditor(m_Level, m_Editor).elementsOutsideArena())
        glVertex2d(std::max(-s, std::min(s, p.x)), std::max(-s, std::min(s, p.y)));
    glEnd();
    glPointSize(7);
    glBegin(GL_POINTS);
    glColor3d(1, 1, 0);
    vertex(m_Level.m_PlayerStart);
    glColor3d(1, 0, 0);
    points(m_Level.m_MonstersStart);
    glColor3d(0, 0, 1);
    points(m_Level.m_BallsStart);
    if (e.cursorSnapped) {
        grey(pulse);
        vertex(e.cursor);
    }
    glEnd();
    glPopMatrix();

    drawEditorTriggerBoxes();
    if (m_pFont) {
        const CFont& font = *m_pFont;
        char title[64];
        std::snprintf(title, sizeof(title), "%s (h: help)",
                      MODE_TITLES[e.mode >= 0 && e.mode < EDITOR_MODE_COUNT ? e.mode : 0]);
        grey(1);
        font.drawText((1 - overlayTextWidth(font, 0.05, title)) / 2, 0, 0.05, title);
        if (e.helpShown)
            drawEditorHelp();
        if (!e.message.empty() && now - e.messageTicks < MESSAGE_MS) {
            glColor3d(1, 1, 0);
            font.drawText((1 - overlayTextWidth(font, 0.035, e.message.c_str())) / 2, 0.9, 0.035,
                          e.message.c_str());
        }
    }

    glPopAttrib();
    endOverlay();
}

void CGame::drawEditorTriggerBoxes()
{
    for (int i = 0; i < CLevel::TRIGGER_COUNT; ++i) {
        const CTrigger& t = m_Level.m_Triggers[i];
        glPushMatrix();
        glTranslated(1.1 + (i % 2) * 0.11, (i / 2) * 0.11 + 0.02, 0);
        glScaled(0.1, 0.1, 1);
        if (i == m_Editor.selectedTrigger)
            glColor3d(0.7, 0.7, 0.5);
        else
            grey(0.5);
        drawOverlayQuad(0, 0, 1, 1);
        if (m_pFont && t.type >= 0 && t.type <= 4) {
            const CFont& font = *m_pFont;
            const char* label = TRIGGER_LABELS[t.type];
            char text[32];
            grey(1);
            font.drawText((1 - overlayTextWidth(font, 0.25, label)) / 2, 0, 0.25, label);
            // A long value is drawn smaller, never beyond its box.
            const auto value = [&font](double y, const char* text) {
                const double width = overlayTextWidth(font, 0.2, text);
                font.drawText(0, y, width > 1 ? 0.2 / width : 0.2, text);
            };
            if (t.type <= 2) {
                std::snprintf(text, sizeof(text), "on %d", t.onTime);
                value(0.4, text);
            }
            if (t.type == 0) {
                std::snprintf(text, sizeof(text), "off %d", t.offTime);
                value(0.6, text);
                std::snprintf(text, sizeof(text), "dec %d", t.delay);
                value(0.8, text);
            }
        }
        glPopMatrix();
    }
}

void CGame::drawEditorHelp()
{
    const CFont& font = *m_pFont;
    const double size = 0.03;
    const double left = 0.06, top = 0.08;
    std::vector<const char*> lines(std::begin(COMMON_HELP), std::end(COMMON_HELP));
    lines.push_back("");
    const int mode = m_Editor.mode >= 0 && m_Editor.mode < EDITOR_MODE_COUNT ? m_Editor.mode : 0;
    lines.insert(lines.end(), MODE_HELP[mode].begin(), MODE_HELP[mode].end());

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4d(0, 0, 0, 0.75);
    drawOverlayQuad(left - 0.02, top - 0.02, 0.92, size * 1.2 * lines.size() + 0.04);
    glDisable(GL_BLEND);
    grey(1);
    double y = top;
    for (const char* text : lines) {
        font.drawText(left, y, size, text);
        y += size * 1.2;
    }
}
