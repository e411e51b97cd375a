#ifndef VORBIX_TOOLS_TEXGEN_NOISE_H
#define VORBIX_TOOLS_TEXGEN_NOISE_H

#include <cstdint>

// Hash-based value noise: every value is a pure function of its lattice
// coordinates and a seed, so the generated art is the same on every run.

uint32_t hash3(int x, int y, int z, uint32_t seed);
// 0..1 from the hash of a lattice point.
float hashUnit(int x, int y, int z, uint32_t seed);

// 2D value noise in 0..1 on a lattice that repeats every periodX x periodY
// cells, so textures built from it tile without a seam.
float noise2(float x, float y, int periodX, int periodY, uint32_t seed);
// Sum of octaves, each twice the frequency and period of the one before;
// normalised to 0..1.
float fbm2(float x, float y, int periodX, int periodY, int octaves, uint32_t seed);

// 3D value noise in 0..1 (used on sphere points, so no period is needed).
float noise3(float x, float y, float z, uint32_t seed);
float fbm3(float x, float y, float z, int octaves, uint32_t seed);

float smoothstep(float e0, float e1, float x);
float clamp01(float x);

#endif
