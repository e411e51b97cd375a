#include <gtest/gtest.h>

#include <memory>

#include "gfx/bump_shader_ati.h"
#include "gfx/bump_shader_nv.h"
#include "gfx/gl.h"
#include "gfx/gl_caps.h"
#include "gfx/shader_choice.h"
#include "gfx/simple_shader.h"
#include "tests/gfx/shader_scene.h"
#include "tests/support/gl_window.h"

namespace {

CGLCaps allExtensions()
{
    CGLCaps caps;
    caps.ARB_multitexture = caps.ARB_vertex_program = caps.ATI_fragment_shader = true;
    caps.NV_vertex_program = caps.NV_vertex_program1_1 = caps.NV_register_combiners = caps.NV_texture_shader = true;
    return caps;
}

struct CChoiceCase {
    const char* name;
    bool CGLCaps::*missing[3];  // extensions removed from the full set
    EShaderPath path;
};

TEST(ShaderChoiceTest, NVPathFirstThenATIThenPlain)
{
    CTestWindow window(64, 64);
    const unsigned int colour = shader_scene::solidTexture(4, 200, 200, 200, 255);
    const unsigned int normalMap = shader_scene::flatNormalMap();
    const CChoiceCase cases[] = {
        {"every extension", {}, SHADER_PATH_NV},
        {"no NV_vertex_program1_1", {&CGLCaps::NV_vertex_program1_1}, SHADER_PATH_ATI},
        {"no NV_texture_shader", {&CGLCaps::NV_texture_shader}, SHADER_PATH_ATI},
        {"no NV_register_combiners", {&CGLCaps::NV_register_combiners}, SHADER_PATH_ATI},
        {"no NV_vertex_program (1.1 alone suffices)", {&CGLCaps::NV_vertex_program}, SHADER_PATH_NV},
        {"no NV set, no ATI_fragment_shader",
         {&CGLCaps::NV_vertex_program1_1, &CGLCaps::ATI_fragment_shader},
         SHADER_PATH_PLAIN},
        {"no NV set, no ARB_vertex_program",
         {&CGLCaps::NV_texture_shader, &CGLCaps::ARB_vertex_program},
         SHADER_PATH_PLAIN},
        {"no multitexture at all", {&CGLCaps::ARB_multitexture}, SHADER_PATH_PLAIN},
    };
    for (const CChoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        CGLCaps caps = allExtensions();
        for (bool CGLCaps::*m : c.missing)
            if (m)
                caps.*m = false;
        overrideGLCaps(caps);
        EXPECT_EQ(c.path, bumpShaderPath());
        EXPECT_EQ(c.path == SHADER_PATH_NV, CBumpShaderAmbientNV::isSupported());
        EXPECT_EQ(c.path != SHADER_PATH_PLAIN, CBumpShaderAmbientNV::isSupported() ||
                                                   CBumpShaderAmbientATI::isSupported());

        std::unique_ptr<IBumpShader> fromColour(createBumpShader(colour, 10.0));
        std::unique_ptr<IBumpShader> fromMap(createBumpShader(colour, normalMap));
        for (IBumpShader* shader : {fromColour.get(), fromMap.get()}) {
            switch (c.path) {
            case SHADER_PATH_NV: EXPECT_NE(nullptr, dynamic_cast<CBumpShaderAmbientNV*>(shader)); break;
            case SHADER_PATH_ATI: EXPECT_NE(nullptr, dynamic_cast<CBumpShaderAmbientATI*>(shader)); break;
            case SHADER_PATH_PLAIN: EXPECT_EQ(nullptr, shader); break;
            }
        }
    }
}

TEST(ShaderChoiceTest, CreatedShadersOwnOnlyTheNormalMapTheyMade)
{
    CTestWindow window(64, 64);
    const unsigned int colour = shader_scene::solidTexture(4, 200, 200, 200, 255);
    const unsigned int normalMap = shader_scene::flatNormalMap();
    CGLCaps caps = allExtensions();
    caps.NV_texture_shader = false;
    overrideGLCaps(caps);
    std::unique_ptr<IBumpShader> fromColour(createBumpShader(colour, 10.0));
    std::unique_ptr<IBumpShader> fromMap(createBumpShader(colour, normalMap));
    auto* made = dynamic_cast<CBumpShaderAmbientATI*>(fromColour.get());
    auto* given = dynamic_cast<CBumpShaderAmbientATI*>(fromMap.get());
    ASSERT_TRUE(made && given);
    EXPECT_TRUE(made->ownsNormalMap());
    EXPECT_FALSE(given->ownsNormalMap());
    EXPECT_EQ(normalMap, given->getNormalMap());
}

TEST(ShaderChoiceTest, ConstantAlphaReachesEitherBumpClassAndNotAPlainShader)
{
    CTestWindow window(64, 64);
    const unsigned int colour = shader_scene::solidTexture(4, 200, 200, 200, 255);
    const unsigned int normalMap = shader_scene::flatNormalMap();
    CBumpShaderAmbientATI ati(colour, normalMap);
    CBumpShaderAmbientNV nv(colour, normalMap);
    CSimpleShader simple(colour);

    EXPECT_TRUE(isBumpShader(&ati));
    EXPECT_TRUE(isBumpShader(&nv));
    EXPECT_FALSE(isBumpShader(&simple));
    EXPECT_FALSE(isBumpShader(nullptr));

    EXPECT_TRUE(setShaderConstantAlpha(&ati, 0.2));
    EXPECT_TRUE(setShaderConstantAlpha(&nv, 0.3));
    EXPECT_FALSE(setShaderConstantAlpha(&simple, 0.2));
    EXPECT_FALSE(setShaderConstantAlpha(nullptr, 0.2));
    EXPECT_EQ(0.2, ati.getConstantAlpha());
    EXPECT_FALSE(ati.usesTextureAlpha());
    EXPECT_EQ(0.3, nv.getConstantAlpha());
    EXPECT_FALSE(nv.usesTextureAlpha());
}

}  // namespace
