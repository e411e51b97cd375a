#ifndef VORBIX_GFX_BUMP_SHADER_ATI_H
#define VORBIX_GFX_BUMP_SHADER_ATI_H

#include "gfx/shader.h"

class CNormalCubeMap;

// Per-pixel bump mapping (diffuse, ambient, specular) from an ARB vertex
// program and an ATI fragment shader. The vertex program moves the light and
// half vectors into the mesh's tangent frame (T = attribute 10, B = 11,
// N = 2); the fragment shader lights each pixel from the normal map.
class CBumpShaderAmbientATI : public IBumpShader {
public:
    // Makes its own normal map from the colour texture, and owns it.
    CBumpShaderAmbientATI(unsigned int colourTexture, double bumpScale);
    // Uses the caller's normal map, which stays the caller's.
    CBumpShaderAmbientATI(unsigned int colourTexture, unsigned int normalMap);
    ~CBumpShaderAmbientATI() override;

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
    // texture's alpha (the alpha source is part of the fragment shader).
    void setConstantAlpha(double alpha);

    // Loads an ARB vertex program text into the bound program; a text that does
    // not compile prints where it failed and ends the process (a broken program
    // text is a build fault, not a run-time condition).
    static void loadVertexProgramText(const char* text);

    unsigned int getColourMap() const { return m_iColourMap; }
    unsigned int getNormalMap() const { return m_iNormalMap; }
    unsigned int getCubeMap() const { return m_iCubeMap; }
    bool ownsNormalMap() const { return m_bOwnsNormalMap; }
    bool usesTextureAlpha() const { return m_bTextureAlpha; }
    double getConstantAlpha() const { return m_dConstantAlpha; }

    CBumpShaderAmbientATI(const CBumpShaderAmbientATI&) = delete;
    CBumpShaderAmbientATI& operator=(const CBumpShaderAmbientATI&) = delete;

private:
    void construct();
    void buildFragmentShader();
    // The diffuse and specular colours times the tint into the bound program.
    void loadTintedColours();

    unsigned int m_iVertexProgram;
    unsigned int m_iFragmentShader;
    unsigned int m_iNormalMap;
    unsigned int m_iColourMap;
    unsigned int m_iCubeMap;
    CVertex m_LightPos;
    CVertex m_Diffuse;
    CVertex m_Specular;
    CVertex m_Tint;
    bool m_bTextureAlpha;
    CVertex m_Ambient;
    double m_dConstantAlpha;
    bool m_bOwnsNormalMap;
    bool m_bBegun;

    // Built by the first shader of the class and kept for the whole program.
    static CNormalCubeMap* s_pCubeMap;
};

#endif
