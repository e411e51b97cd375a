// Scene presentation: the camera, the intro, the scene lights, the flash
// colours and the monster compass.

#include <cmath>
#include <cstdio>

#include "app/frame_clock.h"
#include "app/game.h"
#include "entities/hero.h"
#include "entities/monster.h"
#include "gfx/camera_matrix.h"
#include "gfx/font.h"
#include "gfx/gl.h"
#include "gfx/overlay.h"
#include "gfx/gl_caps.h"
#include "gfx/shader.h"
#include "gfx/surface_frame.h"
#include "level/lightning.h"
#include "platform/ticks.h"

namespace {

const double PI = 3.14159265359;
const double RAD_TO_DEG = -57.29577951307855;  // negated: the view turns against the camera
// Milliseconds since m_iStateTicks, like the two limits below: the text shows from 10000 until the
// intro ends after 12000.
const int INTRO_LENGTH = 12000;
const int INTRO_TEXT_AFTER = 10000;
const int INTRO_UNSKIPPABLE = 1000;
// Index into m_Materials. finishIntro deletes this entry and leaves null in its place, so a reader
// has to test for null.
const int MATERIAL_INTRO = 4;

double clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Draws the relief once per shader pass, lit by whatever light the caller set just before. Culling
// stays off on return; drawIntro's glPushAttrib(GL_ENABLE_BIT) brings it back.
void drawIntroRelief(IShader& shader)
{
    glDisable(GL_CULL_FACE);
    shader.begin();
    for (int pass = 0; pass < shader.passCount(); ++pass) {
        shader.setPass(pass);
        setSurfaceFrame(CVertex(1, 0, 0), CVertex(0, 1, 0), CVertex(0, 0, 1));
        // The relief image fills the upper middle of the screen, upright.
        glMatrixMode(GL_TEXTURE);
        // The call nearest the vertices applies first: x from -1 to 1 becomes 0 to 1, while y = -1
        // gives -0.25 and y = 1 gives -1.
        glLoadIdentity();
        glTranslated(0, -0.25, 0);
        glScaled(1, -0.75, 1);
        glTranslated(0.5, 0.5, 0);
        glScaled(0.5, 0.5, 1);
        glMatrixMode(GL_MODELVIEW);
        const double side = 0.2;
        glBegin(GL_QUADS);
        for (int i = 0; i < 10; ++i) {
            const double x = -1 + i * side;
            for (int j = 0; j < 10; ++j) {
                const double y = -1 + j * side;
                const double xs[4] = {x, x + side, x + side, x};
                const double ys[4] = {y, y, y + side, y + side};
                for (int v = 0; v < 4; ++v) {
                    glTexCoord2d(xs[v], ys[v]);
                    glVertex3d(xs[v], ys[v], -1);
                }
            }
        }
        glEnd();
        // Without this reset, later textured drawing would inherit the relief's scaling.
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
    }
    shader.end();
}

const char* graphicsPathText()
{
    if (glCaps().ATI_fragment_shader)
        return "ATI card detected !";
    if (glCaps().NV_vertex_program)
        return "NVidia card detected !";
    return "No supported video card :(";
}

}  // namespace

// A live hero is followed exactly. During playback, or once the hero has finished or died, each
// call closes only frameFactor() * 0.01 of the remaining gap: at factor 1, a gap of 10 shrinks by
// 0.1.
void CGame::updateCamera()
{
    if (!m_pHero)
        return;
    const bool easing =
        isPlayingBack() || m_bPlayingReplayFile || m_pHero->m_bFinished || m_pHero->m_bDead;
    if (easing)
        m_CameraTarget += (m_pHero->m_Pos - m_CameraTarget) * (frameFactor() * 0.01);
    else
        m_CameraTarget = m_pHero->m_Pos;
}

// drawIntro loads its own projection and leaves it in place, so this has to run again before a
// perspective scene is drawn.
void CGame::setProjection()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Square aspect whatever the window's shape, as the game always had.
    gluPerspective(70, 1.0, 0.1, 1000);
    glMatrixMode(GL_MODELVIEW);
}

// Vertices meet these transforms in reverse: the target moves to the origin, the world turns by
// yaw about z, tilts by pitch about x, then backs away by the camera distance. Pitch 0 looks
// straight down the z axis; pitch PI / 2 looks level, with z upwards on the screen.
void CGame::applyCameraView()
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(0, 0, -m_dCameraDistance);
    glRotated(m_dCameraPitch * RAD_TO_DEG, 1, 0, 0);
    glRotated(m_dCameraYaw * RAD_TO_DEG, 0, 0, 1);
    glTranslated(-m_CameraTarget.x, -m_CameraTarget.y, -m_CameraTarget.z);
    double view[16];
    // Read back here, while the matrix holds the view alone, before any object's own transform is
    // multiplied in.
    glGetDoublev(GL_MODELVIEW_MATRIX, view);
    loadCameraMatrix(view);
}

void CGame::drawIntro()
{
    const int now = ticks::now();
    const int elapsed = ticks::elapsed(m_iStateTicks, now);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, 10, -10);
    loadCameraMatrix(nullptr);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    // Saves the enable switches only. The blend function set below outlives glPopAttrib, so later
    // blended drawing has to choose its own.
    glPushAttrib(GL_ENABLE_BIT);
    glEnable(GL_BLEND);
    // Both draws of the relief lie at the same depth; adding them with the depth test off lets the
    // two lights sum up.
    glBlendFunc(GL_ONE, GL_ONE);
    glDisable(GL_DEPTH_TEST);
    if (IShader* relief = MATERIAL_INTRO < int(m_Materials.size()) ? m_Materials[MATERIAL_INTRO] : nullptr) {
        // A material that is not a bump shader is still drawn, just without the specular colour.
        IBumpShader* bump = dynamic_cast<IBumpShader*>(relief);
        const double t = now;

        // A greenish light circling in front of the relief, then a bluish one
        // straight in front of it, each fading in.
        double x = clamp01((elapsed - 3000) / 4500.0);
        if (bump)
            bump->setSpecular(CVertex(0.5 * x, 0.5 * x, 0.5 * x));
        // Black until 3000 ms and full at 7500 ms; at 5250 ms x is 0.5 and the colour is (0.25,
        // 0.5, 0.25).
        setLightDiffuse(CVertex(0.5 * x, x, 0.5 * x));
        setLightPosition(CVertex(0.8 * std::cos(t * 0.005), 0.8 * std::sin(t * 0.005), -0.5));
        drawIntroRelief(*relief);

        // This fade starts before the circling light's: from 1000 ms, full at 6500 ms.
        x = clamp01((elapsed - 1000) / 5500.0);
        if (bump)
            bump->setSpecular(CVertex(0.5 * x, 0.5 * x, 0.5 * x));
        setLightDiffuse(CVertex(0.8 * x, 0.8 * x, x));
        setLightPosition(CVertex(0, 0, 0.1));
        drawIntroRelief(*relief);
    }
    glPopAttrib();

    if (elapsed > INTRO_TEXT_AFTER && m_pFont) {
        glPushAttrib(GL_ENABLE_BIT);
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glDisable(GL_CULL_FACE);
        glColor4d(1, 1, 1, 1);
        glPushMatrix();
        // The HUD's 0..1 space, y downwards, onto the [-1, 1] view.
        glTranslated(-1, 1, 0);
        glScaled(2, -2, 1);
        const char* text = graphicsPathText();
        const double size = 0.05;
        double w = 0, h = 0;
        m_pFont->measureText(size, text, w, h);
        // Centred across the top edge: a text 0.4 wide starts at x = 0.3.
        m_pFont->drawText((1 - w) / 2, 0, size, text);
        glPopMatrix();
        glPopAttrib();
    }

    // Tested after the drawing, because finishIntro deletes the material used above.
    if (elapsed > INTRO_LENGTH)
        finishIntro();
}

// Shared by the timeout and skipIntro. Clearing the texture name and the pointer keeps a repeated
// call from freeing them twice, though m_iIntroDone still goes up each time.
void CGame::finishIntro()
{
    if (m_iIntroTexture) {
        glDeleteTextures(1, &m_iIntroTexture);
        m_iIntroTexture = 0;
    }
    if (MATERIAL_INTRO < int(m_Materials.size())) {
        delete m_Materials[MATERIAL_INTRO];
        // The slot is kept, not erased, so the indices of the other materials do not shift.
        m_Materials[MATERIAL_INTRO] = nullptr;
    }
    ++m_iIntroDone;
}

// Returns true only when this call ended the intro, so the caller can tell whether the request had
// an effect.
bool CGame::skipIntro()
{
    // The first second belongs to the intro: a key still held from starting
    // the game, or pressed at once, does not throw it away unseen.
    if (m_iState != GAME_STATE_INTRO || m_iIntroDone != 0 || ticks::since(m_iStateTicks) < INTRO_UNSKIPPABLE)
        return false;
    std::fprintf(stderr, "Intro skipped after %d ms\n", ticks::since(m_iStateTicks));
    finishIntro();
    return true;
}

// Over T ms, a pulses 5 times between 0.5 and 1, and b 13 times, scaled by a. At t0 both are 1:
// yellow for a death, white for a ball. With T = 1000, after 100 ms a is 0.5 and b about 0.4, so a
// death shows (0.5, 0.4, 0.6).
CVertex CGame::flashColour(int t0, int T, bool death) const
{
    // A period of zero would divide by zero: such a flash stays at its peak.
    const double phase = T > 0 ? double(ticks::since(t0)) * PI / T : 0.0;
    const double a = (std::fabs(std::cos(phase * 5)) + 1) * 0.5;
    const double b = (std::fabs(std::cos(phase * 13)) + 1) * 0.5 * a;
    return death ? CVertex(a, b, 1 - b) : CVertex(b, b, a);
}

void CGame::setSceneLights()
{
    // Grown before the references below are taken, since a resize could move the elements and
    // leave them dangling.
    if (m_Lights.size() < 3)
        m_Lights.resize(3);
    const int now = ticks::now();
    const CVertex h = m_pHero ? m_pHero->m_Pos : CVertex();
    const CMonster* monster = m_Monsters.empty() ? nullptr : m_Monsters[0];

    CSceneLight& main = m_Lights[0];
    main.on = true;
    main.position = h + CVertex(0, 0, 0.5);
    main.colour1 = CVertex(0.5, 0.5, 0.5);
    main.colour2 = CVertex(0.5, 0.4, 0.05);

    CSceneLight& alarm = m_Lights[1];
    const bool inDanger = m_pHero && m_pHero->m_bInDanger;
    // A win seen in a playback does not light the green signal.
    const bool won = m_pHero && m_pHero->m_bFinished && !isPlayingBack();
    alarm.on = inDanger || won;
    if (alarm.on) {
        const double t = now;
        alarm.position = h + CVertex(0.5 * std::cos(t * 0.006666666666666667),
                                     0.5 * std::sin(t * 0.006666666666666667), 0.15);
        // A win takes precedence over danger. The other branch is reached only with inDanger set,
        // which implies a hero, so m_pHero needs no test there.
        if (won) {
            alarm.colour1 = CVertex(0, 1, 0);
        } else {
            // f = 1 means no red at all, and it stays so when m_dNearestMonster is not above -1.
            // That field holds a squared distance: at 1.0 with both radii 0.25, the gap is 0.5, f
            // about 0.71 and red about 0.29.
            double f = 1;
            if (m_pHero->m_dNearestMonster > -1) {
                // The gap between the two surfaces; red grows within 0.7 of contact.
                const double g = std::sqrt(m_pHero->m_dNearestMonster) - m_pHero->m_dRadius -
                                 (monster ? monster->m_dRadius : 0.0);
                f = g < 0.7 ? g * 1.4285714285714286 : 1;
            }
            alarm.colour1 = CVertex(1 - f, 0, 0);
        }
    }

    CSceneLight& flash = m_Lights[2];
    flash.on = true;
    const CVertex above = monster ? monster->m_Pos : h;
    if ((m_bBallFlash || m_bDeathFlash) && m_iState == GAME_STATE_PLAYING) {
        // While both flags are set, the ball flash's colour shows.
        flash.colour1 = flashColour(m_iStateTicks, m_iFlashDuration, !m_bBallFlash);
        // Only the ball flash expires here; m_bDeathFlash is left as it is. The colour was
        // computed first, so the frame that clears the flag still shows the flash.
        if (ticks::elapsed(m_iStateTicks, now) > m_iFlashDuration)
            m_bBallFlash = false;
        // Drawn in separate statements because C++ does not fix the order in which function
        // arguments are evaluated.
        const double r1 = randomUnit();
        const double r2 = randomUnit();
        const double r3 = randomUnit();
        flash.position = above + CVertex(0.2 * r1, 0.2 * r2, (r3 + 10) * 0.2);
    } else {
        flash.position = above + CVertex(0, 0, 5);
        flash.colour1 = CVertex(0.5, 0.5, 0.55);
    }
}

void CGame::drawMonsterCompass()
{
    // The HUD's 0..1 space; the line width and point size stay set afterwards.
    beginOverlay();
    const double aspect = m_iScreenHeight > 0 ? double(m_iScreenWidth) / m_iScreenHeight : 1.0;
    glTranslated(0.4 * aspect, 0.1, 0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_LINE_SMOOTH);

    // A tenth of PI: 20 steps make a full turn, and i = 20 returns to the first point to close the
    // ring.
    const double step = 0.314159265359;
    glColor3d(1, 1, 1);
    glBegin(GL_LINE_STRIP);
    for (int i = 0; i <= 20; ++i)
        glVertex2d(0.1 * std::cos(i * step), 0.04 * std::sin(i * step));
    glEnd();
    glLineWidth(2);
    glBegin(GL_LINES);
    for (int i = 0; i <= 20; ++i) {
        glVertex2d(0.1 * std::cos(i * step), 0.04 * std::sin(i * step));
        glVertex2d(0.09 * std::cos(i * step), 0.036 * std::sin(i * step));
    }
    glEnd();

    // All dots share one colour, set by the nearest monster: green from distance 3 (9 squared),
    // red at 0. A squared distance of 2.25 gives f = 0.5, an even mix.
    double f = 1;
    if (m_pHero && m_pHero->m_dNearestMonster > -1 && m_pHero->m_dNearestMonster < 9)
        f = std::sqrt(m_pHero->m_dNearestMonster) / 3;
    glColor3d(1 - f, f, 0);
    if (m_pHero) {
        const CVertex& h = m_pHero->m_Pos;
        glEnable(GL_POINT_SMOOTH);
        glPointSize(16);
        glBegin(GL_POINTS);
        for (const CMonster* monster : m_Monsters) {
            const CVertex& m = monster->m_Pos;
            // The bearing relative to the view, mirrored because y runs downwards here. At yaw 0 a
            // monster straight ahead (+y) gives 3/2 PI, the top of the ring, and one at +x lands
            // on the right. Distance does not move the dot off the rim.
            const double b = 6.28318530718 - (std::atan2(m.y - h.y, m.x - h.x) - m_dCameraYaw);
            glVertex2d(0.1 * std::cos(b), 0.04 * std::sin(b));
        }
        glEnd();
    }
    endOverlay();
}
