#include "tools/texgen/generators.h"
#include "tools/texgen/letters.h"
#include "tools/texgen/noise.h"

#include <algorithm>
#include <cmath>

// The intro shows the top three quarters of this 512 x 256 image over the
// whole 4:3 screen, so one image row covers twice the screen height of one
// column. The picture is designed in a "virtual" 512 x 512 space and sampled
// with y doubled, which the screen stretches back to true proportions.

namespace {

const int LOGO_W = 512, LOGO_H = 256;
const float LETTER_H = 80.0f, LETTER_W = 76.0f, LETTER_GAP = 4.0f;
const float WORD_TOP = 192.0f - LETTER_H * 0.5f;
const float WORD_LEFT = (512.0f - (6.0f * LETTER_W + 5.0f * LETTER_GAP)) * 0.5f;
const char* const WORD = "VORBIX";

// Plate behind the word, a rounded rectangle.
const float PLATE_X0 = 6.0f, PLATE_X1 = 506.0f, PLATE_Y0 = 132.0f, PLATE_Y1 = 252.0f, PLATE_R = 22.0f;

float plateDistance(float x, float y)
{
    const float cx = (PLATE_X0 + PLATE_X1) * 0.5f, cy = (PLATE_Y0 + PLATE_Y1) * 0.5f;
    const float hx = (PLATE_X1 - PLATE_X0) * 0.5f - PLATE_R, hy = (PLATE_Y1 - PLATE_Y0) * 0.5f - PLATE_R;
    const float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - PLATE_R;
}

// Distance to the word in virtual pixels (negative inside a letter).
float wordDistance(float x, float y)
{
    float d = 1e6f;
    for (int i = 0; i < 6; ++i) {
        const float left = WORD_LEFT + i * (LETTER_W + LETTER_GAP);
        // The letter box is LETTER_W x LETTER_H; distances are scaled by the
        // smaller side so strokes keep their width on both axes.
        const float u = (x - left) / LETTER_W, v = (y - WORD_TOP) / LETTER_H;
        if (u < -0.5f || u > 1.5f || v < -0.5f || v > 1.5f)
            continue;
        d = std::min(d, letterDistance(WORD[i], u, v) * LETTER_W - 1.5f);
    }
    return d;
}

struct CLogoSample {
    float m_dHeight;  // also the brightness
    CRgb m_Colour;
    float m_dGloss;
};

CLogoSample sampleLogo(float x, float y)
{
    CLogoSample s;
    const float plate = plateDistance(x, y);
    const float word = wordDistance(x, y);
    const float grid = std::min(std::fabs(std::fmod(x, 32.0f) - 16.0f), std::fabs(std::fmod(y, 32.0f) - 16.0f));
    const float groove = 1.0f - smoothstep(0.5f, 1.8f, 16.0f - grid);
    const float dust = fbm2(x / 64.0f, y / 64.0f, 8, 8, 4, 91u);
    const float brush = fbm2(x / 64.0f, y / 3.0f, 8, 170, 3, 97u);

    const float bgH = (0.05f + 0.04f * dust) * (1.0f - 0.6f * groove);
    const float plateUp = plate < 0.0f ? smoothstep(0.0f, 10.0f, -plate) : 0.0f;
    const float plateH = 0.16f + 0.1f * plateUp + 0.04f * brush;
    const float letterUp = word < 0.0f ? smoothstep(0.0f, 9.0f, -word) : 0.0f;
    const float letterH = 0.55f + 0.45f * letterUp;

    const float inPlate = plate < 0.0f ? 1.0f : 0.0f;
    const float inWord = word < 0.0f ? 1.0f : 0.0f;
    s.m_dHeight = inWord ? letterH : (inPlate ? plateH : bgH);

    const CRgb bg = CRgb(0.55f, 0.7f, 1.0f) * bgH;
    const CRgb steel = CRgb(0.78f, 0.82f, 0.9f) * plateH * 1.2f;
    const CRgb silver = mix(CRgb(0.95f, 0.98f, 1.0f), CRgb(0.62f, 0.7f, 0.85f), clamp01((y - WORD_TOP) / LETTER_H)) * letterH;
    s.m_Colour = inWord ? silver : (inPlate ? steel : bg);
    s.m_dGloss = inWord ? 1.0f : (inPlate ? 0.5f : 0.0f);
    return s;
}

template <typename F>
CImage renderLogo(F channel)
{
    CImage img(LOGO_W, LOGO_H);
    const int n = 3;
    for (int y = 0; y < LOGO_H; ++y) {
        for (int x = 0; x < LOGO_W; ++x) {
            CRgb sum;
            for (int sy = 0; sy < n; ++sy)
                for (int sx = 0; sx < n; ++sx)
                    sum = sum + channel(sampleLogo(x + (sx + 0.5f) / n, 2.0f * (y + (sy + 0.5f) / n)));
            img.at(x, y) = sum * (1.0f / (n * n));
        }
    }
    return img;
}

}

CImage makeLogo()
{
    return renderLogo([](const CLogoSample& s) { return s.m_Colour; });
}

CImage makeLogoAlpha()
{
    return renderLogo([](const CLogoSample& s) { return CRgb(s.m_dGloss, s.m_dGloss, s.m_dGloss); });
}
