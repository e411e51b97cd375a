#ifndef VORBIX_GFX_BUMP_SHADER_COMMON_H
#define VORBIX_GFX_BUMP_SHADER_COMMON_H

// Construction steps shared by the two bump shader classes.

// Reads the colour texture back, turns it into a tangent-space normal map
// (the caller's scale is negated: a floor's -20 gives a relief of 20) and
// uploads it; the caller owns the new texture.
unsigned int makeNormalMapFromColour(unsigned int colourTexture, double bumpScale);

// The normal map is sampled minified most of the time: trilinear filtering.
void setNormalMapFilters(unsigned int normalMap);

// The text of the OpenGL error code, for the messages that name it.
const char* glErrorText(unsigned int error);

// Binds the per-pixel texture units 0..3 (cube map at L, normal map, cube map
// at H, colour texture) and leaves unit 3 active.
void bindBumpTextureUnits(unsigned int cubeMap, unsigned int normalMap, unsigned int colourMap);

// setTextures of both classes: the caller's textures replace the shader's;
// a normal map the shader made is deleted, unless the caller hands that very
// map back, which then becomes the caller's.
void replaceBumpTextures(unsigned int& colourMap, unsigned int& normalMap, bool& ownsNormalMap,
                         unsigned int newColourMap, unsigned int newNormalMap);

#endif
