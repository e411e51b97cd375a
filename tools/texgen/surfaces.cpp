#include "tools/texgen/generators.h"
#include "tools/texgen/noise.h"

#include <algorithm>
#include <cmath>

namespace {

const int SURFACE_SIZE = 256;

// The floor: a 4 x 4 pattern of 64-pixel metal plates (it repeats 2.5 times
// across the arena). Brightness carries the relief: dark grout, bevelled
// plate edges, an engraved inset line and four rivets per plate.
struct CFloorSample {
    CRgb m_Colour;
    float m_dGloss;
};

CFloorSample sampleFloor(int x, int y)
{
    const int tile = 64;
    const int tx = x / tile, ty = y / tile;
    const float lx = static_cast<float>(x % tile) + 0.5f;
    const float ly = static_cast<float>(y % tile) + 0.5f;
    const float edge = std::min(std::min(lx, tile - lx), std::min(ly, tile - ly));

    const float groove = 1.0f - smoothstep(1.5f, 3.0f, edge);
    const float bevel = smoothstep(2.0f, 6.5f, edge);
    const float inset = 1.0f - smoothstep(0.0f, 1.2f, std::fabs(edge - 13.0f));

    // Neighbouring plates are brushed across each other, like tread plates.
    const bool bAcross = ((tx + ty) & 1) == 0;
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    const float brush = bAcross ? fbm2(fx / 32.0f, fy / 2.0f, 8, 128, 3, 11u)
                                : fbm2(fx / 2.0f, fy / 32.0f, 128, 8, 3, 13u);
    const float stain = fbm2(fx / 64.0f, fy / 64.0f, 4, 4, 4, 17u);
    const float tint = hashUnit(tx, ty, 0, 7u);

    float rivet = 0.0f;
    const float rc[2] = {8.0f, tile - 8.0f};
    for (float cx : rc) {
        for (float cy : rc) {
            const float d = std::hypot(lx - cx, ly - cy);
            if (d < 2.8f)
                rivet = std::max(rivet, std::sqrt(1.0f - (d / 2.8f) * (d / 2.8f)));
        }
    }

    // A dark blue-grey, little varied from plate to plate: a calm ground.
    const CRgb steel = mix(CRgb(0.25f, 0.29f, 0.36f), CRgb(0.28f, 0.29f, 0.33f), tint);
    // Gentle bevels: bright plate edges made a busy grid behind the entities.
    float height = 0.6f + 0.3f * bevel;
    // The brushing stays faint in the relief: the bump shader turns every
    // brightness step into a slope that catches the highlights.
    height *= 0.96f + 0.06f * brush;
    height *= 0.9f + 0.2f * stain;
    height *= 1.0f - 0.15f * inset;
    height += 0.2f * rivet;

    CFloorSample s;
    // The grout only a little darker than the plates: the bump shader turns
    // every brightness step into a slope that catches the light.
    s.m_Colour = mix(steel * height, steel * 0.45f, groove);
    s.m_dGloss = 0.42f + 0.12f * brush + 0.1f * (stain - 0.5f);
    s.m_dGloss *= 1.0f - 0.3f * inset;
    s.m_dGloss = s.m_dGloss * (1.0f - groove) + 0.22f * groove;
    s.m_dGloss = std::max(s.m_dGloss, 0.8f * rivet);
    return s;
}

}

CImage makeFloor()
{
    CImage img(SURFACE_SIZE, SURFACE_SIZE);
    for (int y = 0; y < SURFACE_SIZE; ++y)
        for (int x = 0; x < SURFACE_SIZE; ++x)
            img.at(x, y) = sampleFloor(x, y).m_Colour;
    return img;
}

CImage makeFloorAlpha()
{
    CImage img(SURFACE_SIZE, SURFACE_SIZE);
    for (int y = 0; y < SURFACE_SIZE; ++y) {
        for (int x = 0; x < SURFACE_SIZE; ++x) {
            const float g = sampleFloor(x, y).m_dGloss;
            img.at(x, y) = CRgb(g, g, g);
        }
    }
    return img;
}

// Walls, posts and bevels: x runs along the tube (one repeat every 0.1 of
// length), y around it. Brushed steel along the length with one brass collar
// between two dark grooves per repeat.
CImage makePillarBig()
{
    CImage img(SURFACE_SIZE, SURFACE_SIZE);
    for (int y = 0; y < SURFACE_SIZE; ++y) {
        for (int x = 0; x < SURFACE_SIZE; ++x) {
            const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
            const float streak = fbm2(fx / 64.0f, fy / 2.0f, 4, 128, 4, 23u);
            const float around = fbm2(fx / 2.0f, fy / 64.0f, 128, 4, 3, 29u);
            const float d = std::fabs(fx - 128.0f);

            const float collar = 1.0f - smoothstep(17.0f, 19.0f, d);
            const float groove = (1.0f - smoothstep(1.0f, 2.5f, std::fabs(d - 22.0f)));
            // The collar is rounded: brightest along its middle.
            const float crown = std::cos(std::min(d / 19.0f, 1.0f) * 1.4f);

            const CRgb steel = CRgb(0.56f, 0.6f, 0.66f) * (0.78f + 0.4f * (streak - 0.5f) + 0.1f);
            const CRgb brass = CRgb(0.78f, 0.56f, 0.27f) * (0.55f + 0.4f * crown + 0.15f * (around - 0.5f));
            CRgb c = mix(steel, brass, collar);
            c = c * (1.0f - 0.8f * groove);
            img.at(x, y) = c;
        }
    }
    return img;
}

// Corner towers: x runs along the 2.5-unit height, y once around. Eight
// dark titanium segments separated by ribs, four vertical seams, and a
// faint cyan light strip on every other segment.
CImage makePillar()
{
    CImage img(SURFACE_SIZE, SURFACE_SIZE);
    for (int y = 0; y < SURFACE_SIZE; ++y) {
        for (int x = 0; x < SURFACE_SIZE; ++x) {
            const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
            const float seg = std::fmod(fx, 32.0f);
            const float segEdge = std::min(seg, 32.0f - seg);
            const float rib = 1.0f - smoothstep(1.0f, 3.0f, segEdge);
            const float ribDark = 1.0f - smoothstep(0.0f, 1.0f, std::fabs(segEdge - 3.5f));
            const float seamPos = std::fmod(fy, 64.0f);
            const float seam = 1.0f - smoothstep(0.5f, 1.8f, std::min(seamPos, 64.0f - seamPos));
            const float brush = fbm2(fx / 2.0f, fy / 32.0f, 128, 8, 3, 31u);
            const float strip = (static_cast<int>(fx / 32.0f) % 2 == 1)
                ? 1.0f - smoothstep(1.5f, 3.0f, std::fabs(seamPos - 32.0f)) : 0.0f;

            CRgb c = CRgb(0.33f, 0.35f, 0.4f) * (0.85f + 0.3f * (brush - 0.5f));
            c = mix(c, CRgb(0.62f, 0.65f, 0.7f), rib);
            c = c * (1.0f - 0.7f * ribDark) * (1.0f - 0.6f * seam);
            c = mix(c, CRgb(0.35f, 0.9f, 1.0f), 0.85f * strip);
            img.at(x, y) = c;
        }
    }
    return img;
}

// Gates: diagonal yellow and black hazard stripes, a little worn.
CImage makeFence()
{
    CImage img(SURFACE_SIZE, SURFACE_SIZE);
    const float w = static_cast<float>(SURFACE_SIZE);
    // Stripe phase changes by this much per pixel along its gradient.
    const float rate = std::sqrt(2.0f * 2.0f + 1.0f) / w;
    for (int y = 0; y < SURFACE_SIZE; ++y) {
        for (int x = 0; x < SURFACE_SIZE; ++x) {
            const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
            float s = 2.0f * fx / w + fy / w;
            s -= std::floor(s);
            // Signed distance in pixels to the nearest stripe edge, positive
            // inside the yellow half.
            const float dYellow = std::min(s, 0.5f - s) / rate;
            const float dBlack = std::min(s - 0.5f, 1.0f - s) / rate;
            const float yellow = s < 0.5f ? smoothstep(-1.0f, 1.0f, dYellow) : 1.0f - smoothstep(-1.0f, 1.0f, dBlack);
            const float wear = fbm2(fx / 16.0f, fy / 16.0f, 16, 16, 4, 37u);
            const float scratch = fbm2(fx / 51.2f, fy / 2.0f, 5, 128, 2, 41u);
            const float worn = smoothstep(0.7f, 0.78f, wear * 0.7f + scratch * 0.45f);

            const CRgb paintY = CRgb(0.98f, 0.76f, 0.1f) * (0.9f + 0.15f * (wear - 0.5f));
            const CRgb paintK = CRgb(0.09f, 0.085f, 0.08f);
            const CRgb metal = CRgb(0.5f, 0.52f, 0.55f);
            CRgb c = mix(paintK, paintY, yellow);
            c = mix(c, metal, 0.8f * worn);
            img.at(x, y) = c;
        }
    }
    return img;
}
