#ifndef VORBIX_GFX_SHADER_CHOICE_H
#define VORBIX_GFX_SHADER_CHOICE_H

#include <string>

class IShader;
class IBumpShader;

// The one rule by which every owner of a lit surface picks its shader class:
// the one-pass GLSL path when the driver offers it, else the NVIDIA bump
// path, else the ATI one, else plain texturing. Reads the capability table,
// so it needs initGLCaps() first.
//
// The environment variable VORBIX_SHADER_PATH ("onepass", "nv", "ati" or
// "plain") forces a path the driver offers; a path it does not offer, or
// another word, is reported once on stderr and the rule above decides.
enum EShaderPath { SHADER_PATH_PLAIN, SHADER_PATH_ATI, SHADER_PATH_NV, SHADER_PATH_ONEPASS };

EShaderPath bumpShaderPath();
bool shaderPathSupported(EShaderPath path);
const char* shaderPathName(EShaderPath path);
// The path a word names; false for any other word.
bool parseShaderPath(const std::string& word, EShaderPath& path);
// Forces a path as the variable does (tests, tools); clearForcedShaderPath
// goes back to the rule. The variable is read on the first call of
// bumpShaderPath() that finds nothing forced.
void forceShaderPath(EShaderPath path);
void clearForcedShaderPath();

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
