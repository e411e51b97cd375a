/*
 * Draws per-pixel bump mapping through an NV vertex program and four register combiner stages plus
 * the final combiner. The constructors prepare the textures and default colours, init loads the
 * vertex program, and each draw then runs between begin and end. The setters mostly store values,
 * which begin sends to OpenGL; setTint also sends its result at once while the shader is active.
 * The vertex program passes L, H and the texture coordinates to units 0 to 3, and the combiners
 * work on what those units fetch. Program parameters and combiner settings belong to the context,
 * not to an object, so begin loads them again every time.
 */
#include "gfx/bump_shader_nv.h"

#include <cstring>

#include "gfx/bump_shader_common.h"
#include "gfx/gl.h"
#include "gfx/gl_caps.h"
#include "gfx/normal_cube_map.h"
#include "math/exception.h"

namespace {

// The same computation as the ATI shader's program, in the NV language. The
// tracked matrices: c[0] model-view-projection, c[4] program matrix 0 (the
// camera), c[8] inverse model-view, c[12] model-view, c[16] texture matrix;
// c[20] specular colour, c[30] light, c[40] half. An NV instruction reads at
// most one parameter register, hence the light's copy into R1.
const char* const VERTEX_PROGRAM =
    "!!VP1.1\n"
    "OPTION NV_position_invariant;\n"
    "DP4 R0.x, c[12], v[OPOS];\n"
    "DP4 R0.y, c[13], v[OPOS];\n"
    "DP4 R0.z, c[14], v[OPOS];\n"
    "DP4 R0.w, c[15], v[OPOS];\n"
    "MOV R1, c[30];\n"
    "DP4 R2.x, c[4], R1;\n"
    "DP4 R2.y, c[5], R1;\n"
    "DP4 R2.z, c[6], R1;\n"
    "DP4 R2.w, c[7], R1;\n"
    "ADD R2, R2, -R0;\n"
    "MOV R3, -R0;\n"
    "DP3 R4.x, c[8], R2;\n"
    "DP3 R4.y, c[9], R2;\n"
    "DP3 R4.z, c[10], R2;\n"
    "DP3 R5.x, c[8], R3;\n"
    "DP3 R5.y, c[9], R3;\n"
    "DP3 R5.z, c[10], R3;\n"
    "DP3 R6.x, R4, v[10];\n"
    "DP3 R6.y, R4, v[11];\n"
    "DP3 R6.z, R4, v[NRML];\n"
    "DP3 R7.x, R5, v[10];\n"
    "DP3 R7.y, R5, v[11];\n"
    "DP3 R7.z, R5, v[NRML];\n"
    "DP3 R8.x, R6, R6;\n"
    "RSQ R8.x, R8.x;\n"
    "MUL R6.xyz, R6, R8.x;\n"
    "MOV R6.w, c[40].w;\n"
    "DP3 R8.x, R7, R7;\n"
    "RSQ R8.x, R8.x;\n"
    "MUL R7.xyz, R7, R8.x;\n"
    "MOV o[TEX0], R6;\n"
    "ADD R7.xyz, R6, R7;\n"
    "MOV R7.w, c[40].w;\n"
    "MUL o[TEX2], R7, c[40];\n"
    "DP4 R9.x, c[16], v[TEX0];\n"
    "DP4 R9.y, c[17], v[TEX0];\n"
    "DP4 R9.z, c[18], v[TEX0];\n"
    "DP4 R9.w, c[19], v[TEX0];\n"
    "MOV o[TEX1], R9;\n"
    "MOV o[TEX3], R9;\n"
    "MOV o[COL1], c[20];\n"
    "END\n";

// A general combiner stage reads inputs A to D and forms AB and CD, as products or dot products;
// glCombinerOutputNV then says which registers receive AB, CD or their sum.
void combinerInput(GLenum stage, GLenum portion, GLenum variable, GLenum input, GLenum mapping, GLenum usage)
{
    glCombinerInputNV(stage, portion, variable, input, mapping, usage);
}

// Throws if an OpenGL error is pending. The error may come from any call since the previous check,
// so the format text names the group of calls just finished; it needs one %s for the error text.
void checkStage(const char* format)
{
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR)
        throw CException(format, glErrorText(error));
}

}  // namespace

CNormalCubeMap* CBumpShaderAmbientNV::s_pCubeMap = nullptr;

bool CBumpShaderAmbientNV::isSupported()
{
    const CGLCaps& caps = glCaps();
    return caps.NV_texture_shader && caps.NV_vertex_program1_1 && caps.NV_register_combiners &&
           caps.ARB_multitexture;
}

// The type of the second argument picks the constructor: -20.0 makes a normal map, an unsigned
// texture name borrows one. A plain int converts equally well to both and does not compile.
CBumpShaderAmbientNV::CBumpShaderAmbientNV(unsigned int colourTexture, double bumpScale)
    : m_iVertexProgram(0), m_iNormalMap(0), m_iColourMap(colourTexture), m_iCubeMap(0), m_bTextureAlpha(true),
      m_Tint(1, 1, 1), m_dConstantAlpha(1.0), m_bOwnsNormalMap(true), m_bBegun(false)
{
    // Must run before construct, which sets the filters on m_iNormalMap.
    m_iNormalMap = makeNormalMapFromColour(colourTexture, bumpScale);
    construct();
}

CBumpShaderAmbientNV::CBumpShaderAmbientNV(unsigned int colourTexture, unsigned int normalMap)
    : m_iVertexProgram(0), m_iNormalMap(normalMap), m_iColourMap(colourTexture), m_iCubeMap(0),
      m_bTextureAlpha(true), m_Tint(1, 1, 1), m_dConstantAlpha(1.0), m_bOwnsNormalMap(false), m_bBegun(false)
{
    construct();
}

// Sets the state both constructors share. It makes no vertex program, so init must still run
// before the first begin. The filters are set on a borrowed normal map too, which changes the
// caller's texture.
void CBumpShaderAmbientNV::construct()
{
    setNormalMapFilters(m_iNormalMap);
    if (!s_pCubeMap)
        s_pCubeMap = new CNormalCubeMap(64);
    m_iCubeMap = s_pCubeMap->getTexture();
    m_LightPos = CVertex(20, 10, 10);
    m_Diffuse = CVertex(1, 1, 1);
    m_Ambient = CVertex(0, 0, 0);
    m_Specular = CVertex(1, 1, 1);
    m_bTextureAlpha = true;
    m_dConstantAlpha = 1.0;
}

// The program name stays 0 until init has run, so an object that was never initialised makes no NV
// call here. The cube map is shared by the class and is left alone.
CBumpShaderAmbientNV::~CBumpShaderAmbientNV()
{
    if (m_iVertexProgram)
        glDeleteProgramsNV(1, &m_iVertexProgram);
    if (m_bOwnsNormalMap)
        glDeleteTextures(1, &m_iNormalMap);
}

void CBumpShaderAmbientNV::init()
{
    // An error left by earlier code is reported first, so that the check after loading speaks only
    // of the program.
    const GLenum pending = glGetError();
    if (pending != GL_NO_ERROR)
        throw CException("CBumpShaderAmbientNV::OpenGL Error ! (%s)", glErrorText(pending));
    // The loader leaves missing entry points null: report instead of crashing.
    if (!glGenProgramsNV || !glLoadProgramNV || !glCombinerInputNV)
        throw CException("CBumpShaderAmbientNV::OpenGL Error ! (%s)", "GL_NV_vertex_program not available");

    glPushAttrib(GL_ENABLE_BIT);
    glEnable(GL_VERTEX_PROGRAM_NV);
    glGenProgramsNV(1, &m_iVertexProgram);
    glBindProgramNV(GL_VERTEX_PROGRAM_NV, m_iVertexProgram);
    glLoadProgramNV(GL_VERTEX_PROGRAM_NV, m_iVertexProgram, static_cast<GLsizei>(std::strlen(VERTEX_PROGRAM)),
                    reinterpret_cast<const GLubyte*>(VERTEX_PROGRAM));
    glDisable(GL_VERTEX_PROGRAM_NV);
    // The error is read before glPopAttrib but thrown after it, so the attribute stack is balanced
    // on both paths.
    const GLenum error = glGetError();
    glPopAttrib();
    if (error != GL_NO_ERROR)
        throw CException("CBumpShaderAmbientNV::OpenGL Error ! (%s)", glErrorText(error));
}

// Sets up all state for drawing and must be paired with end. If it throws, it has already undone
// its push, and end must not be called.
void CBumpShaderAmbientNV::begin()
{
    const GLenum pending = glGetError();
    if (pending != GL_NO_ERROR)
        throw CException("CBumpShaderAmbientNV::OpenGL Error ! - begin (%s)", glErrorText(pending));

    glPushAttrib(GL_ENABLE_BIT);
    try {
        glEnable(GL_VERTEX_PROGRAM_NV);
        glBindProgramNV(GL_VERTEX_PROGRAM_NV, m_iVertexProgram);
        // The texture matrix tracked is the active unit's: unit 0's.
        glActiveTextureARB(GL_TEXTURE0_ARB);
        glTrackMatrixNV(GL_VERTEX_PROGRAM_NV, 0, GL_MODELVIEW_PROJECTION_NV, GL_IDENTITY_NV);
        // The light is a world-space point, and c[4] takes it into eye space. Nothing in this
        // class loads program matrix 0, so it must hold the current camera when the mesh is drawn.
        glTrackMatrixNV(GL_VERTEX_PROGRAM_NV, 4, GL_MATRIX0_NV, GL_IDENTITY_NV);
        glTrackMatrixNV(GL_VERTEX_PROGRAM_NV, 8, GL_MODELVIEW, GL_INVERSE_NV);
        glTrackMatrixNV(GL_VERTEX_PROGRAM_NV, 12, GL_MODELVIEW, GL_IDENTITY_NV);
        glTrackMatrixNV(GL_VERTEX_PROGRAM_NV, 16, GL_TEXTURE, GL_IDENTITY_NV);
        glProgramParameter4dNV(GL_VERTEX_PROGRAM_NV, 30, m_LightPos.x, m_LightPos.y, m_LightPos.z, 1.0);
        // Halves L + E: L = (0, 0, 1) and E = (1, 0, 0) give (0.5, 0, 0.5). The program also
        // copies the w of 1 into the coordinates of L and H.
        glProgramParameter4dNV(GL_VERTEX_PROGRAM_NV, 40, 0.5, 0.5, 0.5, 1.0);
        checkStage("CBumpShaderAmbientNV::OpenGL Error ! - parameters (%s)");

        bindBumpTextureUnits(m_iCubeMap, m_iNormalMap, m_iColourMap);
        setupCombiners();
        loadTintedColours();

        glEnable(GL_REGISTER_COMBINERS_NV);
        glActiveTextureARB(GL_TEXTURE0_ARB);
        checkStage("CBumpShaderAmbientNV::OpenGL Error ! (%s)");
        // Set last, so that setTint uploads only after a begin that succeeded.
        m_bBegun = true;
    } catch (...) {
        // Keep the enable stack balanced for whoever catches the error.
        glPopAttrib();
        // The active texture unit is not part of GL_ENABLE_BIT, so the pop does not restore it.
        glActiveTextureARB(GL_TEXTURE0_ARB);
        throw;
    }
}

// The tint scales diffuse and specular but not ambient: with a tint of 0.5, a diffuse 0.8 becomes
// 0.4 while ambient stays as set. The constant alpha travels untinted in the diffuse constant's
// fourth component, where the final combiner can read it.
void CBumpShaderAmbientNV::loadTintedColours()
{
    const CVertex& t = m_Tint;
    const GLfloat diffuse[4] = {float(m_Diffuse.x * t.x), float(m_Diffuse.y * t.y), float(m_Diffuse.z * t.z),
                                float(m_dConstantAlpha)};
    glCombinerParameterfvNV(GL_CONSTANT_COLOR0_NV, diffuse);
    glProgramParameter4dNV(GL_VERTEX_PROGRAM_NV, 20, m_Specular.x * t.x, m_Specular.y * t.y, m_Specular.z * t.z, 1.0);
}

// Between begin and end the new colours are sent at once, so the tint can change from mesh to mesh
// without another begin. Call it outside glBegin/glEnd, where these uploads are not allowed.
void CBumpShaderAmbientNV::setTint(const CVertex& tint)
{
    m_Tint = tint;
    if (m_bBegun)
        loadTintedColours();
}

void CBumpShaderAmbientNV::setupCombiners()
{
    const GLfloat ambient[4] = {float(m_Ambient.x), float(m_Ambient.y), float(m_Ambient.z), 1.0f};
    glCombinerParameterfvNV(GL_CONSTANT_COLOR1_NV, ambient);
    // Stages beyond this count are ignored, so adding a stage means raising it.
    glCombinerParameteriNV(GL_NUM_GENERAL_COMBINERS_NV, 4);

    const GLenum id = GL_UNSIGNED_IDENTITY_NV;
    const GLenum expand = GL_EXPAND_NORMAL_NV;

    // Stage 0: N.L into primary, N.H into spare 1.
    combinerInput(GL_COMBINER0_NV, GL_RGB, GL_VARIABLE_A_NV, GL_TEXTURE1_ARB, expand, GL_RGB);
    combinerInput(GL_COMBINER0_NV, GL_RGB, GL_VARIABLE_B_NV, GL_TEXTURE0_ARB, expand, GL_RGB);
    combinerInput(GL_COMBINER0_NV, GL_RGB, GL_VARIABLE_C_NV, GL_TEXTURE1_ARB, expand, GL_RGB);
    combinerInput(GL_COMBINER0_NV, GL_RGB, GL_VARIABLE_D_NV, GL_TEXTURE2_ARB, expand, GL_RGB);
    // The two GL_TRUE flags ask for dot products, and OpenGL then requires the sum output to be
    // discarded. A dot product fills red, green and blue but not alpha.
    glCombinerOutputNV(GL_COMBINER0_NV, GL_RGB, GL_PRIMARY_COLOR_NV, GL_SPARE1_NV, GL_DISCARD_NV, GL_NONE, GL_NONE,
                       GL_TRUE, GL_TRUE, GL_FALSE);
    checkStage("CBumpShaderAmbientNV::OpenGL Error - combiner 0 ! (%s)");

    // Stage 1: (N.L) C into spare 0, (N.H)^2 into spare 1, gloss (N.H) into spare 0 alpha.
    combinerInput(GL_COMBINER1_NV, GL_RGB, GL_VARIABLE_A_NV, GL_PRIMARY_COLOR_NV, id, GL_RGB);
    // The unsigned mapping turns negative values into 0. A surface facing away from the light thus
    // gets no diffuse, and a negative N.H cannot become a highlight when squared.
    combinerInput(GL_COMBINER1_NV, GL_RGB, GL_VARIABLE_B_NV, GL_TEXTURE3_ARB, id, GL_RGB);
    combinerInput(GL_COMBINER1_NV, GL_RGB, GL_VARIABLE_C_NV, GL_SPARE1_NV, id, GL_RGB);
    combinerInput(GL_COMBINER1_NV, GL_RGB, GL_VARIABLE_D_NV, GL_SPARE1_NV, id, GL_RGB);
    glCombinerOutputNV(GL_COMBINER1_NV, GL_RGB, GL_SPARE0_NV, GL_SPARE1_NV, GL_DISCARD_NV, GL_NONE, GL_NONE,
                       GL_FALSE, GL_FALSE, GL_FALSE);
    combinerInput(GL_COMBINER1_NV, GL_ALPHA, GL_VARIABLE_A_NV, GL_ZERO, id, GL_ALPHA);
    combinerInput(GL_COMBINER1_NV, GL_ALPHA, GL_VARIABLE_B_NV, GL_ZERO, id, GL_ALPHA);
    // The alpha portion can read a register's blue or alpha, and N.H is in blue. It still sees
    // plain N.H, because a stage reads its inputs before the RGB portion's square is written to
    // spare 1.
    combinerInput(GL_COMBINER1_NV, GL_ALPHA, GL_VARIABLE_C_NV, GL_SPARE1_NV, id, GL_BLUE);
    combinerInput(GL_COMBINER1_NV, GL_ALPHA, GL_VARIABLE_D_NV, GL_TEXTURE3_ARB, id, GL_ALPHA);
    glCombinerOutputNV(GL_COMBINER1_NV, GL_ALPHA, GL_DISCARD_NV, GL_SPARE0_NV, GL_DISCARD_NV, GL_NONE, GL_NONE,
                       GL_FALSE, GL_FALSE, GL_FALSE);
    checkStage("CBumpShaderAmbientNV::OpenGL Error ! - combiner 1 (%s)");

    // Stage 2: C (diffuse N.L + ambient) into spare 0.
    combinerInput(GL_COMBINER2_NV, GL_RGB, GL_VARIABLE_A_NV, GL_SPARE0_NV, id, GL_RGB);
    combinerInput(GL_COMBINER2_NV, GL_RGB, GL_VARIABLE_B_NV, GL_CONSTANT_COLOR0_NV, id, GL_RGB);
    combinerInput(GL_COMBINER2_NV, GL_RGB, GL_VARIABLE_C_NV, GL_CONSTANT_COLOR1_NV, id, GL_RGB);
    combinerInput(GL_COMBINER2_NV, GL_RGB, GL_VARIABLE_D_NV, GL_TEXTURE3_ARB, id, GL_RGB);
    // Only the sum AB + CD is kept. With C = 0.8, N.L = 0.5, diffuse 1 and ambient 0.2 it is 0.4 *
    // 1 + 0.2 * 0.8 = 0.56.
    glCombinerOutputNV(GL_COMBINER2_NV, GL_RGB, GL_DISCARD_NV, GL_DISCARD_NV, GL_SPARE0_NV, GL_NONE, GL_NONE,
                       GL_FALSE, GL_FALSE, GL_FALSE);
    checkStage("CBumpShaderAmbientNV::OpenGL Error ! - combiner 2 (%s)");

    // Stage 3: (N.H)^4 into spare 1, specular (N.H)^2 into primary.
    combinerInput(GL_COMBINER3_NV, GL_RGB, GL_VARIABLE_A_NV, GL_SPARE1_NV, id, GL_RGB);
    combinerInput(GL_COMBINER3_NV, GL_RGB, GL_VARIABLE_B_NV, GL_SPARE1_NV, id, GL_RGB);
    combinerInput(GL_COMBINER3_NV, GL_RGB, GL_VARIABLE_C_NV, GL_SPARE1_NV, id, GL_RGB);
    combinerInput(GL_COMBINER3_NV, GL_RGB, GL_VARIABLE_D_NV, GL_SECONDARY_COLOR_NV, id, GL_RGB);
    // Primary can be overwritten here because N.L was last needed in stage 1. Secondary is the
    // specular colour that the vertex program wrote to COL1.
    glCombinerOutputNV(GL_COMBINER3_NV, GL_RGB, GL_SPARE1_NV, GL_PRIMARY_COLOR_NV, GL_DISCARD_NV, GL_NONE, GL_NONE,
                       GL_FALSE, GL_FALSE, GL_FALSE);
    checkStage("CBumpShaderAmbientNV::OpenGL Error ! - combiner 3 (%s)");

    // Final: gloss (N.H) * (N.H)^4 * specular (N.H)^2 + C (diffuse N.L + ambient).
    glFinalCombinerInputNV(GL_VARIABLE_A_NV, GL_SPARE0_NV, id, GL_ALPHA);
    // The final combiner computes AB + (1 - A)C + D; with C zero, the highlight is simply added to
    // the lit colour. The powers 1, 4 and 2 multiply to (N.H)^7: for N.H = 0.5 with gloss and
    // specular 1, about 0.008.
    glFinalCombinerInputNV(GL_VARIABLE_B_NV, GL_E_TIMES_F_NV, id, GL_RGB);
    glFinalCombinerInputNV(GL_VARIABLE_C_NV, GL_ZERO, id, GL_RGB);
    glFinalCombinerInputNV(GL_VARIABLE_D_NV, GL_SPARE0_NV, id, GL_RGB);
    glFinalCombinerInputNV(GL_VARIABLE_E_NV, GL_SPARE1_NV, id, GL_RGB);
    glFinalCombinerInputNV(GL_VARIABLE_F_NV, GL_PRIMARY_COLOR_NV, id, GL_RGB);
    // G becomes the output alpha. The source is chosen only here, so a change needs another begin.
    glFinalCombinerInputNV(GL_VARIABLE_G_NV, m_bTextureAlpha ? GL_TEXTURE3_ARB : GL_CONSTANT_COLOR0_NV, id,
                           GL_ALPHA);
}

void CBumpShaderAmbientNV::end()
{
    m_bBegun = false;
    glPopAttrib();
    // Disabled after the pop, so both are off afterwards even if they were on before begin.
    glDisable(GL_VERTEX_PROGRAM_NV);
    glDisable(GL_REGISTER_COMBINERS_NV);
    glActiveTextureARB(GL_TEXTURE0_ARB);
}

// Only begin binds the textures, so a change made between begin and end shows from the next begin.
void CBumpShaderAmbientNV::setTextures(unsigned int colourTexture, unsigned int normalMap)
{
    replaceBumpTextures(m_iColourMap, m_iNormalMap, m_bOwnsNormalMap, colourTexture, normalMap);
}

// There is no way back to the texture's alpha for this object, since only construct sets
// m_bTextureAlpha to true.
void CBumpShaderAmbientNV::setConstantAlpha(double alpha)
{
    m_dConstantAlpha = alpha;
    m_bTextureAlpha = false;
}
