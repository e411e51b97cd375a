/*
 * Texture helpers for bump shaders: they derive a normal map from a colour texture, bind the maps
 * to the units the shaders sample, and swap maps while keeping track of who deletes the normal
 * map.
 */
#include "gfx/bump_shader_common.h"

#include <memory>

#include "gfx/gl.h"
#include "gfx/texture.h"

unsigned int makeNormalMapFromColour(unsigned int colourTexture, double bumpScale)
{
    const std::unique_ptr<CTexture> image(gltexTextureFromId(colourTexture, GL_RGB));
    image->computeNormalMap(-bumpScale);
    // The result is a new texture that the caller must delete; the image in memory goes when this
    // returns.
    return gltexUpload(*image);
}

void setNormalMapFilters(unsigned int normalMap)
{
    glBindTexture(GL_TEXTURE_2D, normalMap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // This filter samples mipmaps, so the texture needs its full set of levels to be complete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
}

const char* glErrorText(unsigned int error)
{
    const GLubyte* text = gluErrorString(error);
    // gluErrorString returns null for a code it does not know, and callers format the result as a
    // string.
    return text ? reinterpret_cast<const char*>(text) : "unknown error";
}

void bindBumpTextureUnits(unsigned int cubeMap, unsigned int normalMap, unsigned int colourMap)
{
    const GLenum cubeUnits[2] = {GL_TEXTURE0_ARB, GL_TEXTURE2_ARB};
    for (GLenum unit : cubeUnits) {
        glActiveTextureARB(unit);
        glEnable(GL_TEXTURE_CUBE_MAP);
        glDisable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_CUBE_MAP, cubeMap);
    }
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glBindTexture(GL_TEXTURE_2D, normalMap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // An enabled cube map takes precedence over a 2D texture on the same unit, so it must be off
    // here. Unit 3 is still active on return.
    glDisable(GL_TEXTURE_CUBE_MAP);
    glEnable(GL_TEXTURE_2D);
    glActiveTextureARB(GL_TEXTURE3_ARB);
    glBindTexture(GL_TEXTURE_2D, colourMap);
    glDisable(GL_TEXTURE_CUBE_MAP);
    glEnable(GL_TEXTURE_2D);
}

void replaceBumpTextures(unsigned int& colourMap, unsigned int& normalMap, bool& ownsNormalMap,
                         unsigned int newColourMap, unsigned int newNormalMap)
{
    if (ownsNormalMap) {
        // Passing the current normal map back in keeps the texture alive; in either case the
        // caller owns it from then on.
        if (newNormalMap != normalMap)
            glDeleteTextures(1, &normalMap);
        ownsNormalMap = false;
    }
    colourMap = newColourMap;
    normalMap = newNormalMap;
    setNormalMapFilters(normalMap);
}
