#include "gfx/shader_choice.h"

#include "gfx/bump_shader_ati.h"
#include "gfx/bump_shader_nv.h"

EShaderPath bumpShaderPath()
{
    // A machine with both extension sets gets the NVIDIA path.
    if (CBumpShaderAmbientNV::isSupported())
        return SHADER_PATH_NV;
    if (CBumpShaderAmbientATI::isSupported())
        return SHADER_PATH_ATI;
    return SHADER_PATH_PLAIN;
}

IBumpShader* createBumpShader(unsigned int colourTexture, double bumpScale)
{
    switch (bumpShaderPath()) {
    case SHADER_PATH_NV: return new CBumpShaderAmbientNV(colourTexture, bumpScale);
    case SHADER_PATH_ATI: return new CBumpShaderAmbientATI(colourTexture, bumpScale);
    default: return nullptr;
    }
}

IBumpShader* createBumpShader(unsigned int colourTexture, unsigned int normalMap)
{
    switch (bumpShaderPath()) {
    case SHADER_PATH_NV: return new CBumpShaderAmbientNV(colourTexture, normalMap);
    case SHADER_PATH_ATI: return new CBumpShaderAmbientATI(colourTexture, normalMap);
    default: return nullptr;
    }
}

bool setShaderConstantAlpha(IShader* shader, double alpha)
{
    if (auto* nv = dynamic_cast<CBumpShaderAmbientNV*>(shader)) {
        nv->setConstantAlpha(alpha);
        return true;
    }
    if (auto* ati = dynamic_cast<CBumpShaderAmbientATI*>(shader)) {
        ati->setConstantAlpha(alpha);
        return true;
    }
    return false;
}

bool isBumpShader(IShader* shader) { return dynamic_cast<IBumpShader*>(shader) != nullptr; }
