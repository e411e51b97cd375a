#ifndef VORBIX_GFX_BUMP_SHADER_NV_H
#define VORBIX_GFX_BUMP_SHADER_NV_H

#include "gfx/shader.h"

class CNormalCubeMap;

// Per-pixel bump mapping (diffuse, ambient, specular) from an NV vertex
// program and the NV register combiners. The vertex program moves the light
// and half vectors into the mesh's tangent frame (T = attribute 10, B = 11,
// N = the normal); the combiners light each pixel from the normal map.
class CBumpShaderAmbientNV : public IBumpShader {
public:
    // Makes its own normal map from the colour texture, and owns it.
    CBumpShaderAmbientNV(unsigned int colourTexture, double bumpScale);
    // Uses the caller's normal map, which stays the caller's.
    CBumpShaderAmbientNV(unsigned int colourTexture, unsigned int normalMap);
    ~CBumpShaderAmbientNV() override;

    static bool isSupported();

    void init() override;
    void begin() override;
    void end() override;
    bool supportsAdditiveLighting() override { return true; }
    void setLightPosition(const CVertex& position) override { m_LightPos = position; }
    void setDiffuse(const CVertex& colour) override { m_Diffuse = colour; }
    void setAmbient(const CVertex& colour) override { m_Ambient = colour; }
    void setTextures(unsigned int colourTexture, unsigned int normalMap) override;
    void setSpecular(const CVertex& colour) override { m_Specular = colour; }
    void setTint(const CVertex& tint) override;

    // From now on the output alpha is this constant instead of the colour
    // texture's alpha.
    void setConstantAlpha(double alpha);

    unsigned int getColourMap() const { return m_iColourMap; }
    unsigned int getNormalMap() const { return m_iNormalMap; }
    unsigned int getCubeMap() const { return m_iCubeMap; }
    bool ownsNormalMap() const { return m_bOwnsNormalMap; }
    bool usesTextureAlpha() const { return m_bTextureAlpha; }
    double getConstantAlpha() const { return m_dConstantAlpha; }

    CBumpShaderAmbientNV(const CBumpShaderAmbientNV&) = delete;
    CBumpShaderAmbientNV& operator=(const CBumpShaderAmbientNV&) = delete;

private:
    void construct();
    void setupCombiners();
    // The diffuse (a combiner constant) and specular (a program parameter)
    // colours times the tint.
    void loadTintedColours();

    unsigned int m_iVertexProgram;
    unsigned int m_iNormalMap;
    unsigned int m_iColourMap;
    unsigned int m_iCubeMap;
    CVertex m_LightPos;
    CVertex m_Diffuse;
    bool m_bTextureAlpha;
    CVertex m_Ambient;
    CVertex m_Specular;
    CVertex m_Tint;
    double m_dConstantAlpha;
    bool m_bOwnsNormalMap;
    bool m_bBegun;

    // Built by the first shader of the class and kept for the whole program.
    static CNormalCubeMap* s_pCubeMap;
};

#endif
