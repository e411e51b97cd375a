#ifndef VORBIX_GFX_SHADER_H
#define VORBIX_GFX_SHADER_H

#include "math/vertex.h"

// A surface shader: sets the GL state before a batch of geometry and restores
// it afterwards. Used as: begin(); for each pass setPass(i) and draw; end().
// Setters take effect at the next begin(), all but setTint.
class IShader {
public:
    virtual ~IShader() {}
    virtual void init() = 0;
    virtual void begin() = 0;
    virtual void end() = 0;
    virtual int passCount() { return 1; }
    virtual void setPass(int /*pass*/) {}
    virtual bool supportsAdditiveLighting() { return false; }
    virtual void setLightPosition(const CVertex& /*position*/) {}
    virtual void setReserved(int /*unused*/) {}
    virtual void setDiffuse(const CVertex& /*colour*/) {}
    virtual void setAmbient(const CVertex& /*colour*/) {}
    // A factor on the diffuse and specular colours (the ambient stays as it
    // is): the colour of one of the objects that share the shader. It takes
    // effect at once, between begin() and end() too, for what is drawn next,
    // so that each object of one batch is drawn in its own colour.
    virtual void setTint(const CVertex& /*tint*/) {}
};

// The two per-pixel bump shaders: colour + normal-map textures and a specular colour.
class IBumpShader : public IShader {
public:
    virtual void setTextures(unsigned int colourTexture, unsigned int normalMap) = 0;
    virtual void setSpecular(const CVertex& colour) = 0;
};

#endif
