/*
 * Turns integer lattice points into repeatable pseudo-random values and blends them into smooth
 * noise. noise2 and noise3 hash the corners of the cell around a point and interpolate between
 * them with faded weights; fbm2 and fbm3 add up octaves of that. No state is kept, so calls may
 * come in any order.
 */
#include "tools/texgen/noise.h"

#include <cmath>

uint32_t hash3(int x, int y, int z, uint32_t seed)
{
    // Unsigned arithmetic wraps by definition, so negative coordinates hash the same everywhere.
    uint32_t h = seed * 0x9E3779B1u;
    h ^= static_cast<uint32_t>(x) * 0x85EBCA77u;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<uint32_t>(y) * 0xC2B2AE3Du;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<uint32_t>(z) * 0x27D4EB2Fu;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

float hashUnit(int x, int y, int z, uint32_t seed)
{
    // 24 bits fit a float exactly, and dividing by the largest such value makes both 0 and 1
    // reachable.
    return static_cast<float>(hash3(x, y, z, seed) & 0xFFFFFFu) / 16777215.0f;
}

static float fade(float t)
{
    // The slope is zero at 0 and 1, so neighbouring cells join without a crease.
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

static int wrap(int v, int period)
{
    if (period <= 0)
        return v;
    // The remainder takes the sign of v: -1 with period 8 gives -1, then 7.
    const int m = v % period;
    return m < 0 ? m + period : m;
}

float noise2(float x, float y, int periodX, int periodY, uint32_t seed)
{
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    const float tx = fade(x - fx), ty = fade(y - fy);
    // Each corner wraps on its own: with period 8, cell 7 blends towards cell 0.
    const int x0 = wrap(ix, periodX), x1 = wrap(ix + 1, periodX);
    const int y0 = wrap(iy, periodY), y1 = wrap(iy + 1, periodY);
    const float a = hashUnit(x0, y0, 0, seed), b = hashUnit(x1, y0, 0, seed);
    const float c = hashUnit(x0, y1, 0, seed), d = hashUnit(x1, y1, 0, seed);
    const float top = a + (b - a) * tx, bottom = c + (d - c) * tx;
    return top + (bottom - top) * ty;
}

float fbm2(float x, float y, int periodX, int periodY, int octaves, uint32_t seed)
{
    float sum = 0.0f, amplitude = 1.0f, total = 0.0f;
    for (int o = 0; o < octaves; ++o) {
        sum += noise2(x, y, periodX, periodY, seed + static_cast<uint32_t>(o) * 101u) * amplitude;
        total += amplitude;
        amplitude *= 0.5f;
        x *= 2.0f;
        y *= 2.0f;
        // Periods double along with the coordinates, so every octave still repeats over the same
        // width.
        periodX *= 2;
        periodY *= 2;
    }
    // Dividing by the summed amplitudes (1.75 for three octaves) keeps the range 0..1; at least
    // one octave is needed.
    return sum / total;
}

float noise3(float x, float y, float z, uint32_t seed)
{
    const float fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy), iz = static_cast<int>(fz);
    const float tx = fade(x - fx), ty = fade(y - fy), tz = fade(z - fz);
    float layer[2];
    // Blend within the two z planes first, then between them.
    for (int k = 0; k < 2; ++k) {
        const float a = hashUnit(ix, iy, iz + k, seed), b = hashUnit(ix + 1, iy, iz + k, seed);
        const float c = hashUnit(ix, iy + 1, iz + k, seed), d = hashUnit(ix + 1, iy + 1, iz + k, seed);
        const float top = a + (b - a) * tx, bottom = c + (d - c) * tx;
        layer[k] = top + (bottom - top) * ty;
    }
    return layer[0] + (layer[1] - layer[0]) * tz;
}

float fbm3(float x, float y, float z, int octaves, uint32_t seed)
{
    float sum = 0.0f, amplitude = 1.0f, total = 0.0f;
    for (int o = 0; o < octaves; ++o) {
        sum += noise3(x, y, z, seed + static_cast<uint32_t>(o) * 101u) * amplitude;
        total += amplitude;
        amplitude *= 0.5f;
        x *= 2.0f;
        y *= 2.0f;
        z *= 2.0f;
    }
    return sum / total;
}

float clamp01(float x)
{
    return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x);
}

float smoothstep(float e0, float e1, float x)
{
    // The edges must differ; halfway between them the result is 0.5.
    const float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}
