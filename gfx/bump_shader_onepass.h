#ifndef VORBIX_GFX_BUMP_SHADER_ONEPASS_H
#define VORBIX_GFX_BUMP_SHADER_ONEPASS_H

#include "gfx/shader.h"

// Per-pixel bump mapping of the same light model as the ATI and NV shaders
// (C.rgb * (ambient + diffuse * N.L) + specular * gloss * (N.H)^8 per light),
// from a GLSL vertex and fragment program that sums up to MAX_LIGHTS lights
// in a single pass. Each light's term is clamped to [0, 1] before the sum,
// as the framebuffer clamps every additive pass of the multi-pass shaders.
//
// The light setters write the selected light slot (selectLight) and every
// slot after it, so a value given once (a material's specular colour) holds
// for all lights until a later broadcast gives a slot its own. The programs
// depend only on the light count and are shared by every shader of the class.
// Vertex inputs as on the ATI path: position, normal, tangent and binormal
// in the generic attributes 0, 2, 10 and 11, texture coordinates in set 0.
class CBumpShaderOnePass : public IBumpShader {
public:
    static const int MAX_LIGHTS = 4;

    // Makes its own normal map from the colour texture, and owns it.
    CBumpShaderOnePass(unsigned int colourTexture, double bumpScale);
    // Uses the caller's normal map, which stays the caller's.
    CBumpShaderOnePass(unsigned int colourTexture, unsigned int normalMap);
    ~CBumpShaderOnePass() override;

    static bool isSupported();
    // The programs belong to the GL context that linked them: once it is
    // gone (a window closed and another opened), this drops them unreleased
    // and the next begin() links them anew in the current context.
    static void forgetPrograms();

    // How many slots the next begin() sums (1..MAX_LIGHTS), and the slot the
    // light setters write; slot MAX_LIGHTS writes none (a broadcast then
    // reaches only the other shader classes and the fixed-function light).
    static void setLightCount(int count);
    static int lightCount();
    static void selectLight(int slot);
    static int selectedLight();

    void init() override;
    void begin() override;
    void end() override;
    bool supportsAdditiveLighting() override { return true; }
    void setLightPosition(const CVertex& position) override;
    void setDiffuse(const CVertex& colour) override;
    void setAmbient(const CVertex& colour) override;
    void setTextures(unsigned int colourTexture, unsigned int normalMap) override;
    void setSpecular(const CVertex& colour) override;
    void setTint(const CVertex& tint) override;

    // From now on the output alpha is this constant instead of the colour
    // texture's alpha.
    void setConstantAlpha(double alpha);
    // For a surface drawn with the alpha test GL_GREATER `cutoff` (negative:
    // none): while the output alpha is the texture's, fragments of alpha at
    // most `cutoff`, which the test would drop, are dropped before they are
    // lit. That spares the shading of the holes and leaves the picture as it
    // was; the alpha test stays the caller's to set (it also drops alphas
    // that round to the reference in the colour buffer's precision).
    void setAlphaCutoff(double cutoff);

    unsigned int getColourMap() const { return m_iColourMap; }
    unsigned int getNormalMap() const { return m_iNormalMap; }
    bool ownsNormalMap() const { return m_bOwnsNormalMap; }
    bool usesTextureAlpha() const { return m_bTextureAlpha; }
    double getConstantAlpha() const { return m_dConstantAlpha; }
    const CVertex& lightPosition(int slot) const { return m_LightPos[slot]; }
    const CVertex& diffuse(int slot) const { return m_Diffuse[slot]; }
    const CVertex& ambient(int slot) const { return m_Ambient[slot]; }
    const CVertex& specular(int slot) const { return m_Specular[slot]; }

    CBumpShaderOnePass(const CBumpShaderOnePass&) = delete;
    CBumpShaderOnePass& operator=(const CBumpShaderOnePass&) = delete;

private:
    void construct();
    static void setSlots(CVertex* values, const CVertex& value);
    // The diffuse and specular colours times the tint into the program in use.
    void uploadTintedColours();

    unsigned int m_iNormalMap;
    unsigned int m_iColourMap;
    CVertex m_LightPos[MAX_LIGHTS];
    CVertex m_Diffuse[MAX_LIGHTS];
    CVertex m_Ambient[MAX_LIGHTS];
    CVertex m_Specular[MAX_LIGHTS];
    CVertex m_Tint;
    bool m_bTextureAlpha;
    double m_dConstantAlpha;
    double m_dAlphaCutoff;
    bool m_bOwnsNormalMap;
    // The light count and cut-off of the program in use between begin() and
    // end(); the count is 0 outside.
    int m_iBegunLights;
    bool m_bBegunCutoff;

    static int s_iLightCount;
    static int s_iSelectedLight;
};

#endif
