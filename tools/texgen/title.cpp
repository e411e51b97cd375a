#include "tools/texgen/generators.h"
#include "tools/texgen/letters.h"
#include "tools/texgen/noise.h"

#include <algorithm>
#include <cmath>

namespace {

const int LETTER_SIZE = 128;
// Width of the bevel from the letter's edge to its flat top, in letter units.
const float BEVEL = 0.07f;
// The flat background of the relief is 0; the letter's edge starts this high
// so that its outline is a crisp step in the normal map.
const float EDGE_HEIGHT = 0.25f;

float bevelHeight(float d)
{
    if (d >= 0.0f)
        return 0.0f;
    return EDGE_HEIGHT + (1.0f - EDGE_HEIGHT) * smoothstep(0.0f, BEVEL, -d);
}

}

// The letter's height field, 4 x 4 samples per pixel.
CImage makeLetterRelief(char letter)
{
    CImage img(LETTER_SIZE, LETTER_SIZE);
    const int n = 4;
    for (int y = 0; y < LETTER_SIZE; ++y) {
        for (int x = 0; x < LETTER_SIZE; ++x) {
            float sum = 0.0f;
            for (int sy = 0; sy < n; ++sy)
                for (int sx = 0; sx < n; ++sx)
                    sum += bevelHeight(letterDistance(letter, (x + (sx + 0.5f) / n) / LETTER_SIZE,
                                                      (y + (sy + 0.5f) / n) / LETTER_SIZE));
            const float h = sum / (n * n);
            img.at(x, y) = CRgb(h, h, h);
        }
    }
    return img;
}

// Gold running to copper from top to bottom, with the bevel lit from the
// top left baked in, on pure black. The edge is hard: the game keys out
// near-black pixels, so no letter pixel may fade towards black.
CImage makeLetterColour(char letter)
{
    CImage img(LETTER_SIZE, LETTER_SIZE);
    const float px = 1.0f / LETTER_SIZE;
    for (int y = 0; y < LETTER_SIZE; ++y) {
        for (int x = 0; x < LETTER_SIZE; ++x) {
            const float u = (x + 0.5f) * px, v = (y + 0.5f) * px;
            const float d = letterDistance(letter, u, v);
            if (d >= 0.0f)
                continue;
            const float gx = (letterDistance(letter, u + px, v) - letterDistance(letter, u - px, v)) / (2.0f * px);
            const float gy = (letterDistance(letter, u, v + px) - letterDistance(letter, u, v - px)) / (2.0f * px);
            // 1 on the slope of the bevel, 0 on the flat top.
            const float slope = 1.0f - smoothstep(0.0f, BEVEL, -d);
            const float facing = -(gx + gy) * 0.7071f;
            const float shade = 0.78f + 0.5f * slope * facing;
            const float brush = fbm2((x + 0.5f) / 32.0f, (y + 0.5f) / 2.0f, 4, 64, 3, 83u);

            CRgb c = mix(CRgb(1.0f, 0.9f, 0.62f), CRgb(0.78f, 0.42f, 0.16f), v);
            c = c * (shade * (0.9f + 0.2f * brush));
            c = CRgb(std::max(c.r, 0.2f), std::max(c.g, 0.16f), std::max(c.b, 0.1f));
            img.at(x, y) = c;
        }
    }
    return img;
}
