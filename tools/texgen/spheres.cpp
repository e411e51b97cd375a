#include "tools/texgen/generators.h"
#include "tools/texgen/noise.h"

#include <algorithm>
#include <cmath>

namespace {

const float PI = 3.14159265358979f;

struct CDir {
    float x, y, z;
    float dot(const CDir& o) const { return x * o.x + y * o.y + z * o.z; }
};

struct CSample {
    CRgb m_Colour;
    float m_dGloss = 0.0f;
};

// Angle on the unit sphere between a point and the great circle whose
// plane has the unit normal n.
float toGreatCircle(const CDir& p, const CDir& n)
{
    return std::asin(std::min(1.0f, std::fabs(p.dot(n))));
}

float angleBetween(const CDir& a, const CDir& b)
{
    return std::acos(std::max(-1.0f, std::min(1.0f, a.dot(b))));
}

// Patterns are evaluated on the sphere itself (not in the map), so they keep
// their shape near the poles; 3 x 3 samples per texel soften the edges.
template <typename F>
CImage sphereMap(int width, int height, bool bGloss, F sample)
{
    CImage img(width, height);
    const int n = 3;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            CRgb sum;
            float gloss = 0.0f;
            for (int sy = 0; sy < n; ++sy) {
                for (int sx = 0; sx < n; ++sx) {
                    const float u = (x + (sx + 0.5f) / n) / width;
                    const float v = (y + (sy + 0.5f) / n) / height;
                    const float theta = 2.0f * PI * u, phi = (v - 0.5f) * PI;
                    const CDir p{std::cos(phi) * std::cos(theta), std::cos(phi) * std::sin(theta), std::sin(phi)};
                    const CSample s = sample(p);
                    sum = sum + s.m_Colour;
                    gloss += s.m_dGloss;
                }
            }
            const float k = 1.0f / (n * n);
            img.at(x, y) = bGloss ? CRgb(gloss * k, gloss * k, gloss * k) : sum * k;
        }
    }
    return img;
}

// The hero: deep blue with three white great-circle stripes (one per axis)
// and eight white dots ringed in navy, one per octant, so every turn of the
// roll shows.
CSample sampleHero(const CDir& p)
{
    const float aa = 0.018f;
    float stripe = 0.0f;
    const CDir axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (const CDir& a : axes)
        stripe = std::max(stripe, 1.0f - smoothstep(0.07f - aa, 0.07f + aa, toGreatCircle(p, a)));

    float dot = 0.0f, ring = 0.0f;
    const float k = 1.0f / std::sqrt(3.0f);
    for (int i = 0; i < 8; ++i) {
        const CDir c{(i & 1) ? k : -k, (i & 2) ? k : -k, (i & 4) ? k : -k};
        const float a = angleBetween(p, c);
        dot = std::max(dot, 1.0f - smoothstep(0.24f - aa, 0.24f + aa, a));
        ring = std::max(ring, 1.0f - smoothstep(0.31f - aa, 0.31f + aa, a));
    }

    const float shade = fbm3(p.x * 3.0f + 5.0f, p.y * 3.0f, p.z * 3.0f, 3, 51u);
    CRgb c = mix(CRgb(0.02f, 0.25f, 0.95f), CRgb(0.1f, 0.45f, 1.0f), 0.35f + 0.5f * shade);
    c = mix(c, CRgb(0.02f, 0.05f, 0.28f), ring);
    c = mix(c, CRgb(0.55f, 0.85f, 1.0f), dot);
    c = mix(c, CRgb(0.7f, 0.9f, 1.0f), stripe * (1.0f - ring));
    // Little gloss: the bump paths add the light's white specular on top of
    // the colour with a broad lobe, which washed a glossy blue out to cream.
    CSample s;
    s.m_Colour = c;
    s.m_dGloss = 0.22f - 0.1f * std::max(stripe, dot);
    return s;
}

// The balls: a beach ball of eight orange and yellow gores with dark red
// seams, red polar caps edged in white and a white dot on every gore.
CSample sampleBall(const CDir& p)
{
    const float aa = 0.02f;
    const int gores = 8;
    float theta = std::atan2(p.y, p.x);
    if (theta < 0.0f)
        theta += 2.0f * PI;
    const int gore = static_cast<int>(theta / (2.0f * PI) * gores) % gores;

    float seam = 0.0f;
    for (int i = 0; i < gores / 2; ++i) {
        const float t = PI * i / (gores / 2);
        seam = std::max(seam, 1.0f - smoothstep(0.025f - aa, 0.025f + aa, toGreatCircle(p, CDir{-std::sin(t), std::cos(t), 0.0f})));
    }
    const float lat = std::asin(std::max(-1.0f, std::min(1.0f, p.z)));
    const float fromPole = PI * 0.5f - std::fabs(lat);
    const float cap = 1.0f - smoothstep(0.34f - aa, 0.34f + aa, fromPole);
    const float capRim = 1.0f - smoothstep(0.42f - aa, 0.42f + aa, fromPole);

    const float mid = (gore + 0.5f) * 2.0f * PI / gores;
    const CDir dotCentre{std::cos(mid) * std::cos(0.35f), std::sin(mid) * std::cos(0.35f), (gore & 1) ? std::sin(0.35f) : -std::sin(0.35f)};
    const float dot = 1.0f - smoothstep(0.13f - aa, 0.13f + aa, angleBetween(p, dotCentre));

    const float grain = fbm3(p.x * 6.0f, p.y * 6.0f, p.z * 6.0f + 3.0f, 3, 57u);
    CRgb c = (gore & 1) ? CRgb(1.0f, 0.8f, 0.16f) : CRgb(1.0f, 0.42f, 0.06f);
    c = c * (0.9f + 0.15f * grain);
    c = mix(c, CRgb(0.98f, 0.95f, 0.88f), dot);
    c = mix(c, CRgb(0.45f, 0.05f, 0.03f), seam);
    c = mix(c, CRgb(1.0f, 0.96f, 0.9f), capRim);
    c = mix(c, CRgb(0.82f, 0.1f, 0.06f), cap);
    CSample s;
    s.m_Colour = c;
    s.m_dGloss = 0.3f - 0.2f * seam;
    return s;
}

// The monster's body: almost black flesh crossed by glowing red veins.
CSample sampleMonster(const CDir& p)
{
    const float n = fbm3(p.x * 3.0f, p.y * 3.0f, p.z * 3.0f, 4, 61u);
    const float r1 = 1.0f - std::fabs(2.0f * fbm3(p.x * 2.2f + 7.0f, p.y * 2.2f, p.z * 2.2f, 4, 67u) - 1.0f);
    const float r2 = 1.0f - std::fabs(2.0f * fbm3(p.x * 5.0f, p.y * 5.0f + 11.0f, p.z * 5.0f, 3, 71u) - 1.0f);
    const float vein = std::max(std::pow(r1, 14.0f), 0.7f * std::pow(r2, 22.0f));

    CRgb c = CRgb(0.3f, 0.02f, 0.12f) * (0.45f + 0.9f * n);
    const CRgb glow = mix(CRgb(0.85f, 0.08f, 0.02f), CRgb(1.0f, 0.62f, 0.18f), vein * vein);
    c = mix(c, glow, std::min(1.0f, vein * 1.3f));
    CSample s;
    s.m_Colour = c;
    s.m_dGloss = 0.3f - 0.2f * vein;
    return s;
}

// The cage around the monster: twelve meridian bars and five parallels, each
// bar rounded (brightest along its middle); the holes are cut by the alpha
// test, their colour only matters for the filtered bar edges.
CSample sampleCover(const CDir& p)
{
    const float half = 0.065f, aa = 0.02f;
    float d = 10.0f;
    for (int i = 0; i < 6; ++i) {
        const float t = PI * i / 6.0f;
        d = std::min(d, toGreatCircle(p, CDir{-std::sin(t), std::cos(t), 0.0f}));
    }
    const float lat = std::asin(std::max(-1.0f, std::min(1.0f, p.z)));
    for (int j = -2; j <= 2; ++j)
        d = std::min(d, std::fabs(lat - j * PI / 6.0f));

    const float profile = std::sqrt(std::max(0.0f, 1.0f - (d / half) * (d / half)));
    const float wear = fbm3(p.x * 8.0f, p.y * 8.0f, p.z * 8.0f, 3, 73u);
    // Magenta metal: a monster reads apart from the blue hero and the
    // orange balls at any distance.
    const CRgb metal = CRgb(0.85f, 0.12f, 0.7f) * (0.85f + 0.3f * wear);
    CSample s;
    s.m_Colour = metal * (0.3f + 0.7f * profile);
    s.m_dGloss = 1.0f - smoothstep(half - aa, half + aa, d);
    return s;
}

}

CImage makeHero() { return sphereMap(256, 128, false, sampleHero); }
CImage makeHeroAlpha() { return sphereMap(256, 128, true, sampleHero); }
CImage makeBall() { return sphereMap(256, 128, false, sampleBall); }
CImage makeBallAlpha() { return sphereMap(256, 128, true, sampleBall); }
CImage makeMonster() { return sphereMap(256, 128, false, sampleMonster); }
CImage makeMonsterAlpha() { return sphereMap(256, 128, true, sampleMonster); }
CImage makeMonsterCover() { return sphereMap(256, 128, false, sampleCover); }
CImage makeMonsterCoverAlpha() { return sphereMap(256, 128, true, sampleCover); }
