/*
 * Checks which shader path is chosen for a given set of extensions, and which class the factory
 * then creates. overrideGLCaps() replaces the reported capabilities, so the outcome does not
 * depend on the machine's driver. bumpShaderPath() gives the choice and createBumpShader() has to
 * agree with it. A path forced by call or by environment variable takes precedence over the usual
 * order. Forced paths and overridden capabilities outlast a single call, so the tests set them
 * before each choice they check.
 */
#include <gtest/gtest.h>

#include <memory>

#include "gfx/bump_shader_ati.h"
#include "gfx/bump_shader_nv.h"
#include "gfx/bump_shader_onepass.h"
#include "gfx/gl.h"
#include "gfx/gl_caps.h"
#include "gfx/shader_choice.h"
#include "gfx/simple_shader.h"
#include "tests/gfx/shader_scene.h"
#include "tests/support/gl_window.h"

namespace {

// Leaves the three GLSL flags alone, so the one-pass path is not on offer until withGLSL() adds
// them.
CGLCaps allExtensions()
{
    CGLCaps caps;
    caps.ARB_multitexture = caps.ARB_vertex_program = caps.ATI_fragment_shader = true;
    caps.NV_vertex_program = caps.NV_vertex_program1_1 = caps.NV_register_combiners = caps.NV_texture_shader = true;
    return caps;
}

// Names the flags to clear by pointer to member, so one loop can switch off different extensions.
// Slots left out of an initialiser become null and are skipped.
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
    // The rows take requirements away one at a time. The NV path falls away without vertex program
    // 1.1, texture shader or register combiners, but not without the plain NV_vertex_program. With
    // NV gone, losing ATI_fragment_shader or ARB_vertex_program rules out ATI too. Multitexture is
    // needed by both, so clearing it alone leads to the plain path.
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
        // Starts from a fresh full set in each round, so flags cleared for one row do not carry
        // over to the next.
        CGLCaps caps = allExtensions();
        for (bool CGLCaps::*m : c.missing)
            if (m)
                caps.*m = false;
        overrideGLCaps(caps);
        EXPECT_EQ(c.path, bumpShaderPath());
        EXPECT_EQ(c.path == SHADER_PATH_NV, CBumpShaderAmbientNV::isSupported());
        // Plain is expected exactly when neither class reports support.
        EXPECT_EQ(c.path != SHADER_PATH_PLAIN, CBumpShaderAmbientNV::isSupported() ||
                                                   CBumpShaderAmbientATI::isSupported());

        // The type of the second argument picks the overload: a double is a bump scale, an
        // unsigned int a finished normal map. Both must follow the same path.
        std::unique_ptr<IBumpShader> fromColour(createBumpShader(colour, 10.0));
        std::unique_ptr<IBumpShader> fromMap(createBumpShader(colour, normalMap));
        // The loop borrows raw pointers while the unique_ptrs keep ownership. On the plain path
        // the factory returns null, which the switch checks for.
        for (IBumpShader* shader : {fromColour.get(), fromMap.get()}) {
            switch (c.path) {
            case SHADER_PATH_NV: EXPECT_NE(nullptr, dynamic_cast<CBumpShaderAmbientNV*>(shader)); break;
            case SHADER_PATH_ATI: EXPECT_NE(nullptr, dynamic_cast<CBumpShaderAmbientATI*>(shader)); break;
            case SHADER_PATH_PLAIN: EXPECT_EQ(nullptr, shader); break;
            case SHADER_PATH_ONEPASS: ADD_FAILURE() << "no GLSL in this set"; break;
            }
        }
    }
}

// Works on a copy, so the caller's set is unchanged.
CGLCaps withGLSL(CGLCaps caps)
{
    caps.ARB_shader_objects = caps.ARB_vertex_shader = caps.ARB_fragment_shader = true;
    return caps;
}

// The one-pass path comes before every multi-pass path when the driver has
// GLSL and the program matrix; a forced path wins where it is offered.
TEST(ShaderChoiceTest, OnePassFirstAndAForcedPathWhereOffered)
{
    CTestWindow window(64, 64);
    const unsigned int colour = shader_scene::solidTexture(4, 200, 200, 200, 255);
    struct CCase {
        const char* name;
        bool CGLCaps::*missing;
        const char* forced;  // null: nothing forced
        EShaderPath path;
    } const cases[] = {
        {"every extension", nullptr, nullptr, SHADER_PATH_ONEPASS},
        {"no ARB_fragment_shader", &CGLCaps::ARB_fragment_shader, nullptr, SHADER_PATH_NV},
        {"no ARB_vertex_shader", &CGLCaps::ARB_vertex_shader, nullptr, SHADER_PATH_NV},
        {"no ARB_shader_objects", &CGLCaps::ARB_shader_objects, nullptr, SHADER_PATH_NV},
        {"no program matrix (ARB_vertex_program)", &CGLCaps::ARB_vertex_program, nullptr, SHADER_PATH_NV},
        {"forced ati", nullptr, "ati", SHADER_PATH_ATI},
        {"forced nv", nullptr, "nv", SHADER_PATH_NV},
        {"forced plain", nullptr, "plain", SHADER_PATH_PLAIN},
        {"forced onepass", nullptr, "onepass", SHADER_PATH_ONEPASS},
        {"forced onepass, not offered", &CGLCaps::ARB_fragment_shader, "onepass", SHADER_PATH_NV},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CGLCaps caps = withGLSL(allExtensions());
        if (c.missing)
            caps.*c.missing = false;
        overrideGLCaps(caps);
        // A forced path stays in force until cleared, so the one from the previous row has to go
        // before this row is judged.
        clearForcedShaderPath();
        if (c.forced) {
            EShaderPath forced;
            ASSERT_TRUE(parseShaderPath(c.forced, forced));
            // Name and value must convert both ways, so the word accepted by the parser is also
            // the one printed for the path.
            EXPECT_STREQ(c.forced, shaderPathName(forced));
            forceShaderPath(forced);
        }
        EXPECT_EQ(c.path, bumpShaderPath());
        std::unique_ptr<IBumpShader> shader(createBumpShader(colour, 10.0));
        // For the plain path the pointer is null, and dynamic_cast of null gives null, so both
        // comparisons hold without a special case.
        EXPECT_EQ(c.path == SHADER_PATH_ONEPASS, dynamic_cast<CBumpShaderOnePass*>(shader.get()) != nullptr);
        EXPECT_EQ(c.path == SHADER_PATH_ATI, dynamic_cast<CBumpShaderAmbientATI*>(shader.get()) != nullptr);
    }
    // Keeps the last forced path from reaching tests that run later in the same process.
    clearForcedShaderPath();
    // Seeded with a known value to show that a failed parse leaves its output argument untouched.
    EShaderPath path = SHADER_PATH_ATI;
    EXPECT_FALSE(parseShaderPath("onepas", path));
    EXPECT_FALSE(parseShaderPath("", path));
    EXPECT_EQ(SHADER_PATH_ATI, path);
}

// The variable is read once, on the first choice made without a forced path.
TEST(ShaderChoiceTest, TheEnvironmentVariableForcesAPath)
{
    CTestWindow window(64, 64);
    // With the full set the rule would pick the one-pass path, so an ATI result can come only from
    // the variable.
    overrideGLCaps(withGLSL(allExtensions()));
    setenv("VORBIX_SHADER_PATH", "ati", 1);
    EXPECT_EQ(SHADER_PATH_ATI, bumpShaderPath());
    unsetenv("VORBIX_SHADER_PATH");
    // The variable is gone by now, so this answer comes from the value remembered at the first
    // choice.
    EXPECT_EQ(SHADER_PATH_ATI, bumpShaderPath());
}

TEST(ShaderChoiceTest, AnUnknownWordInTheVariableLeavesTheChoiceToTheRule)
{
    CTestWindow window(64, 64);
    overrideGLCaps(withGLSL(allExtensions()));
    setenv("VORBIX_SHADER_PATH", "fast", 1);
    EXPECT_EQ(SHADER_PATH_ONEPASS, bumpShaderPath());
    unsetenv("VORBIX_SHADER_PATH");
}

TEST(ShaderChoiceTest, CreatedShadersOwnOnlyTheNormalMapTheyMade)
{
    CTestWindow window(64, 64);
    const unsigned int colour = shader_scene::solidTexture(4, 200, 200, 200, 255);
    const unsigned int normalMap = shader_scene::flatNormalMap();
    CGLCaps caps = allExtensions();
    // Without the texture shader the NV path is out, and without GLSL so is the one-pass path. The
    // factory must return ATI objects, on which the casts below rely.
    caps.NV_texture_shader = false;
    overrideGLCaps(caps);
    std::unique_ptr<IBumpShader> fromColour(createBumpShader(colour, 10.0));
    std::unique_ptr<IBumpShader> fromMap(createBumpShader(colour, normalMap));
    auto* made = dynamic_cast<CBumpShaderAmbientATI*>(fromColour.get());
    auto* given = dynamic_cast<CBumpShaderAmbientATI*>(fromMap.get());
    // Stops the test before a null pointer from a failed cast is dereferenced.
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
    // Built directly instead of through the factory, so all the classes are present at once
    // whatever path would be chosen.
    CBumpShaderAmbientATI ati(colour, normalMap);
    CBumpShaderAmbientNV nv(colour, normalMap);
    CBumpShaderOnePass one(colour, normalMap);
    CSimpleShader simple(colour);

    EXPECT_TRUE(isBumpShader(&one));
    EXPECT_TRUE(setShaderConstantAlpha(&one, 0.4));
    EXPECT_EQ(0.4, one.getConstantAlpha());
    EXPECT_FALSE(one.usesTextureAlpha());
    EXPECT_TRUE(isBumpShader(&ati));
    EXPECT_TRUE(isBumpShader(&nv));
    EXPECT_FALSE(isBumpShader(&simple));
    EXPECT_FALSE(isBumpShader(nullptr));

    // The values differ between shaders, so a constant that reached the wrong object would show.
    // For a plain shader or null the call reports false.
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
