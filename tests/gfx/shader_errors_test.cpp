/*
 * Checks that the shaders report GL errors as CException with a fixed message. One table-driven
 * test plants an error, calls begin() or init() and verifies that the call throws before touching
 * the GL state. The other calls init() on the NV class where its driver functions are absent and
 * expects an exception there too.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "gfx/bump_shader_ati.h"
#include "gfx/bump_shader_nv.h"
#include "gfx/gl.h"
#include "gfx/simple_shader.h"
#include "math/exception.h"
#include "tests/gfx/shader_scene.h"
#include "tests/support/gl_window.h"

namespace {

std::string errorText(GLenum error) { return reinterpret_cast<const char*>(gluErrorString(error)); }

// GL ignores a command with an invalid enum apart from recording the error, so no other state
// changes.
void leaveAnError() { glEnable(GL_TEXTURE_2D + 0x7777); }  // GL_INVALID_ENUM

// Pairs a shader factory with the call under test. The pointer from make is owned by the caller.
struct CPendingCase {
    const char* name;
    std::function<void(IShader&)> call;
    std::function<IShader*(unsigned int colour, unsigned int normalMap)> make;
    std::string message;
};

// The checks are made before anything else, so even the NV class reaches them
// on a driver without its extensions.
TEST(ShaderErrorsTest, APendingErrorThrowsItsMessageBeforeAnyStateChanges)
{
    CTestWindow window(64, 64);
    const unsigned int colour = shader_scene::solidTexture(4, 200, 200, 200, 255);
    const unsigned int normalMap = shader_scene::flatNormalMap();
    const auto begin = [](IShader& s) { s.begin(); };
    const auto init = [](IShader& s) { s.init(); };
    const auto simple = [](unsigned int c, unsigned int) -> IShader* { return new CSimpleShader(c); };
    const auto ati = [](unsigned int c, unsigned int n) -> IShader* { return new CBumpShaderAmbientATI(c, n); };
    const auto nv = [](unsigned int c, unsigned int n) -> IShader* { return new CBumpShaderAmbientNV(c, n); };
    // The NV messages include GL's own text for the error, so the expected strings are built from
    // the same function.
    const std::string invalidEnum = errorText(GL_INVALID_ENUM);
    const CPendingCase cases[] = {
        {"simple begin", begin, simple, "CSimpleShader::OpenGL Error ! (begin)"},
        {"ATI begin", begin, ati, "CBumpShaderAmbientATI::OpenGL Error ! (begin 0)"},
        {"ATI init", init, ati, "CBumpShaderAmbientATI::OpenGL Error ! (init VP 0)"},
        {"NV begin", begin, nv, "CBumpShaderAmbientNV::OpenGL Error ! - begin (" + invalidEnum + ")"},
        {"NV init", init, nv, "CBumpShaderAmbientNV::OpenGL Error ! (" + invalidEnum + ")"},
    };
    for (const CPendingCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<IShader> shader(c.make(colour, normalMap));
        // begin() on an ATI shader expects a finished init(), so it is done here, while no error
        // is pending. The "ATI init" row is left out because init() is the call it tests.
        if (c.name != std::string("ATI init") && dynamic_cast<CBumpShaderAmbientATI*>(shader.get()) &&
            CBumpShaderAmbientATI::isSupported())
            shader->init();
        // Sets known values, with depth test on and the other two off, so a call that changed them
        // before throwing would be noticed.
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        GLint stackBefore = 0, stackAfter = 0;
        // A state push made ahead of the error check would stay on the stack after the throw and
        // show up as a greater depth.
        glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &stackBefore);
        // Planted last, after the setup calls, so that the error is met by the call under test.
        leaveAnError();
        try {
            c.call(*shader);
            ADD_FAILURE() << "no exception";
        } catch (const CException& e) {
            EXPECT_EQ(c.message, e.getMessage());
        }
        glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &stackAfter);
        EXPECT_EQ(stackBefore, stackAfter);
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        EXPECT_FALSE(glIsEnabled(GL_VERTEX_PROGRAM_ARB));
        // The error was consumed by the check.
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    }
}

TEST(ShaderErrorsTest, NVInitWithoutTheDriverEntryPointsThrowsInsteadOfCrashing)
{
    CTestWindow window(64, 64);
    // The entry point is a function pointer that stays null where the driver lacks it. The
    // exception can be tested only in that case.
    if (glLoadProgramNV)
        GTEST_SKIP() << "the driver offers the NV vertex program";
    const unsigned int colour = shader_scene::solidTexture(4, 200, 200, 200, 255);
    CBumpShaderAmbientNV shader(colour, shader_scene::flatNormalMap());
    try {
        shader.init();
        ADD_FAILURE() << "no exception";
    } catch (const CException& e) {
        // A position of 0 means that the message starts with this prefix. The error text in the
        // parentheses is left open.
        EXPECT_EQ(0, std::string(e.getMessage()).find("CBumpShaderAmbientNV::OpenGL Error ! ("));
    }
}

}  // namespace
