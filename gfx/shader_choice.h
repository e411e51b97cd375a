#ifndef VORBIX_GFX_SHADER_CHOICE_H
#define VORBIX_GFX_SHADER_CHOICE_H

class IShader;
class IBumpShader;

// The one rule by which every owner of a lit surface picks its shader class:
// the NVIDIA bump path when the driver offers it, else the ATI one, else plain
// texturing. Reads the capability table, so it needs initGLCaps() first.
enum EShaderPath { SHADER_PATH_PLAIN, SHADER_PATH_ATI, SHADER_PATH_NV };

EShaderPath bumpShaderPath();

// The bump shader of the chosen path, or null on the plain path (the caller
// then makes a CSimpleShader). The shader is returned NOT initialised: the
// caller calls init() at once, with the GL context current. The first form
// makes and owns a normal map from the colour texture; the second uses the
// caller's normal map.
IBumpShader* createBumpShader(unsigned int colourTexture, double bumpScale);
IBumpShader* createBumpShader(unsigned int colourTexture, unsigned int normalMap);

// setConstantAlpha of whichever bump class the shader is; false (and nothing
// changed) for a shader that is not a bump shader.
bool setShaderConstantAlpha(IShader* shader, double alpha);
bool isBumpShader(IShader* shader);

#endif
