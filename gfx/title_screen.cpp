/*
 * Animates a title: textured letters slide in one after another, spinning until they arrive, then
 * rock while a highlight passes over them and a prompt appears below. Each draw() builds the GL
 * resources if needed, moves the letters, and only then paints them from the updated positions,
 * angles and settling ticks. Textures and animation state survive reset(), which drops the shader,
 * so a later draw() carries on instead of replaying the entrance.
 */
#include "gfx/title_screen.h"

#include <cmath>
#include <cstdio>

#include "app/frame_clock.h"
#include "gfx/camera_matrix.h"
#include "gfx/explain_texts.h"
#include "gfx/font.h"
#include "gfx/gl.h"
#include "gfx/overlay.h"
#include "gfx/shader.h"
#include "gfx/shader_choice.h"
#include "gfx/simple_shader.h"
#include "gfx/surface_frame.h"
#include "gfx/texture.h"
#include "platform/game_folders.h"
#include "platform/ticks.h"
#include "sound/sound.h"

namespace {

const char LETTERS[CTitleScreen::LETTER_COUNT + 1] = "VORBIX";

// Below this a letter's step counts as rest: it stops spinning and rocks.
const double SETTLE_STEP = 0.0001;

}  // namespace

CTitleScreen::CTitleScreen(CFont* font, int soundSource)
    : m_iStart(0),
      m_pShader(nullptr),
      m_pBumpShader(nullptr),
      m_bReady(false),
      m_pFont(font),
      m_iSoundSource(soundSource),
      m_iSlideSound(CSound::get()->loadSound("slide.wav"))
{
    for (int i = 0; i < LETTER_COUNT; ++i) {
        m_iLetterTex[i] = 0;
        m_iLetterBump[i] = 0;
        // Letters are 0.2 wide on a 0..1 screen, so the sixth spans 0.78 to 0.98; each starts 1.0
        // to the right of its target, beyond the edge.
        m_dTargetX[i] = 0.03 + 0.15 * i;
        m_dX[i] = m_dTargetX[i] + 1.0;
        m_dAngle[i] = 0;
        // -1 means not yet at rest; afterwards this holds the tick of first rest.
        m_iSettled[i] = -1;
        m_bSlidePlayed[i] = false;
    }
}

CTitleScreen::~CTitleScreen()
{
    // m_pBumpShader points to the same object, so it is not deleted separately.
    delete m_pShader;
    for (int i = 0; i < LETTER_COUNT; ++i) {
        if (m_iLetterTex[i])
            glDeleteTextures(1, &m_iLetterTex[i]);
        if (m_iLetterBump[i])
            glDeleteTextures(1, &m_iLetterBump[i]);
    }
}

void CTitleScreen::reset()
{
    delete m_pShader;
    m_pShader = nullptr;
    m_pBumpShader = nullptr;
    m_bReady = false;
    CSound::get()->setPitch(m_iSoundSource, 1.0);
}

void CTitleScreen::build()
{
    // The letters' textures outlive a reset; only the shader is rebuilt.
    if (m_iLetterTex[0] == 0) {
        m_iStart = ticks::now();
        for (int i = 0; i < LETTER_COUNT; ++i) {
            char file[32];
            std::snprintf(file, sizeof(file), "texs/c%c.tga", LETTERS[i]);
            CTexture* colour = loadTexture(dataFile(file).c_str());
            colour->setAlphaFromColor(0, 0, 0, 1);
            m_iLetterTex[i] = gltexUpload(*colour);
            delete colour;

            std::snprintf(file, sizeof(file), "texs/%c.tga", LETTERS[i]);
            CTexture* relief = loadTexture(dataFile(file).c_str());
            relief->computeNormalMap(10.0);
            m_iLetterBump[i] = gltexUpload(*relief);
            delete relief;
        }
    }
    // The first letter's textures only serve to create the shader; drawLetters() selects each
    // letter's own.
    IBumpShader* bump = createBumpShader(m_iLetterTex[0], m_iLetterBump[0]);
    m_pBumpShader = bump;
    m_pShader = bump ? static_cast<IShader*>(bump) : new CSimpleShader(m_iLetterTex[0]);
    m_pShader->init();
    m_bReady = true;
}

void CTitleScreen::draw()
{
    if (!m_bReady)
        build();
    const int now = ticks::now();

    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.5f);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -10, 10);
    // The letters have no camera.
    loadCameraMatrix(nullptr);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // Maps 0..1 onto the -1..1 projection with y upwards: x = 0.03 lands at -0.94.
    glTranslated(-1, -1, 0);
    glScaled(2, 2, 1);

    updateLetters(now);
    drawLetters(now);

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();

    if (isSettled())
        drawPrompt();
    glPopAttrib();
}

void CTitleScreen::updateLetters(int now)
{
    const double dt = frameFactor();
    for (int i = 0; i < LETTER_COUNT; ++i) {
        if (ticks::elapsed(m_iStart, now) <= LETTER_DELAY_MS * i)
            continue;
        if (!m_bSlidePlayed[i]) {
            CSound::get()->play(m_iSoundSource, m_iSlideSound, CSound::PLAY_INTERRUPT);
            m_bSlidePlayed[i] = true;
        }
        // With dt = 1 a letter covers a tenth of the remaining way: 0.1, then 0.09, and so on,
        // slowing as it arrives.
        const double step = dt * (m_dTargetX[i] - m_dX[i]) * 0.1;
        m_dX[i] += step;
        if (std::fabs(step) > SETTLE_STEP) {
            // Spin follows distance: the whole way of 1.0 gives 720 degrees, two full turns, so
            // the letter arrives nearly upright.
            m_dAngle[i] += 720 * std::fabs(step);
        } else {
            // Recorded once, so a longer frame that lifts the step over the limit again does not
            // restart the rocking or the highlight.
            if (m_iSettled[i] == -1)
                m_iSettled[i] = now;
            // The sine has a period of 2000 ms and sets the turning speed, not the angle: one
            // second turning one way, the next turning back.
            m_dAngle[i] += std::sin(ticks::elapsed(m_iSettled[i], now) * 0.00314159265359) * dt * 0.2;
        }
    }
}

void CTitleScreen::drawLetters(int now)
{
    IBumpShader* bump = static_cast<IBumpShader*>(m_pBumpShader);
    // The third pass is timed from the last letter's settling tick, so it has to wait for rest.
    const int passes = isSettled() ? 3 : 2;
    for (int pass = 0; pass < passes; ++pass) {
        CVertex diffuse, light, specular(0.4, 0.4, 0.4);
        if (pass == 0) {
            diffuse = CVertex(1.0, 0.1, 0.1);
            light = CVertex(1, 1, 4);
            glDisable(GL_BLEND);
        } else if (pass == 1) {
            diffuse = CVertex(252 / 255.0, 225 / 255.0, 130 / 255.0);
            light = CVertex(-1, -1, 2);
            glEnable(GL_BLEND);
            glBlendFunc(GL_ONE, GL_ONE);
        } else {
            // A highlight sweeping from left to right within one second.
            const double t = ticks::elapsed(m_iSettled[LETTER_COUNT - 1], now) / 1000.0;
            // A triangle over one second: t = 0.25 gives 0.5, t = 0.5 gives 1 and t = 1 gives 0;
            // later values are negative and clamp to 0.
            double p = 2 * (0.5 - std::fabs(t - 0.5));
            p = p < 0 ? 0 : (p > 1 ? 1 : p);
            diffuse = CVertex(p, p, p);
            light = CVertex(t, 0, 0.3);
            specular = CVertex(p, p, p);
        }
        m_pShader->setDiffuse(diffuse);
        m_pShader->setLightPosition(light);
        if (bump)
            bump->setSpecular(specular);

        for (int i = 0; i < LETTER_COUNT; ++i) {
            if (bump)
                bump->setTextures(m_iLetterTex[i], m_iLetterBump[i]);
            m_pShader->begin();
            m_pShader->setPass(0);
            // CSimpleShader::begin() binds the texture it was created with, so the letter's own
            // must be bound after it.
            if (!bump)
                glBindTexture(GL_TEXTURE_2D, m_iLetterTex[i]);
            setSurfaceFrame(CVertex(1, 0, 0), CVertex(0, 1, 0), CVertex(0, 0, 1));
            glPushMatrix();
            glTranslated(m_dX[i], 0.7, 0);
            glScaled(0.2, 0.2, 1);
            // The shifts by half a side make the rotation turn the quad about its centre instead
            // of its corner.
            glTranslated(0.5, 0.5, 0);
            glRotated(m_dAngle[i], 0, 0, 1);
            glTranslated(-0.5, -0.5, 0);
            glBegin(GL_QUADS);
            glTexCoord2d(0, 1);
            glVertex2d(0, 0);
            glTexCoord2d(1, 1);
            glVertex2d(1, 0);
            glTexCoord2d(1, 0);
            glVertex2d(1, 1);
            glTexCoord2d(0, 0);
            glVertex2d(0, 1);
            glEnd();
            glPopMatrix();
            m_pShader->end();
        }
    }
}

void CTitleScreen::drawPrompt()
{
    if (!m_pFont)
        return;
    beginOverlay();
    drawCentredText(*m_pFont, 0.4, 0.05, "(press space to begin)");
    // Under the prompt: what the game is about, and the keys that matter.
    drawFittedText(*m_pFont, 0.48, 0.04, TEXT_GOAL, 0.94);
    // A limit of 0.94 leaves at least 0.03 free on each side of the 0..1 overlay; wider text is
    // drawn smaller.
    drawFittedText(*m_pFont, 0.535, 0.04, TEXT_TITLE_KEYS, 0.94);
    endOverlay();
}
