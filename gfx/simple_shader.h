#ifndef VORBIX_GFX_SIMPLE_SHADER_H
#define VORBIX_GFX_SIMPLE_SHADER_H

#include "gfx/shader.h"

// Plain texturing with fixed-function lighting from one positional light: the
// shader of every surface when no bump path is available.
class CSimpleShader : public IShader {
public:
    // The colour texture stays the caller's.
    explicit CSimpleShader(unsigned int texture);

    void init() override {}
    void begin() override;
    void end() override;
    void setPass(int pass) override;
    bool supportsAdditiveLighting() override { return true; }
    void setLightPosition(const CVertex& position) override { m_LightPos = position; }
    void setDiffuse(const CVertex& colour) override { m_Diffuse = colour; }
    void setAmbient(const CVertex& colour) override { m_Ambient = colour; }
    // The light's diffuse colour times the tint (its specular is white).
    void setTint(const CVertex& tint) override;

    unsigned int getTexture() const { return m_iTexture; }

private:
    void loadDiffuse();

    unsigned int m_iTexture;
    CVertex m_LightPos;
    CVertex m_Ambient;
    CVertex m_Diffuse;
    CVertex m_Tint;
    bool m_bBegun;
};

#endif
