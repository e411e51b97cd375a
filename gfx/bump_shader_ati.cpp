#include "gfx/bump_shader_ati.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gfx/bump_shader_common.h"
#include "gfx/gl.h"
#include "gfx/gl_caps.h"
#include "gfx/normal_cube_map.h"
#include "math/exception.h"

namespace {

// Light and half vector in tangent space. The light is a world-space point
// taken into eye space by the camera matrix (program matrix 0), then both
// vectors go back to object space and onto the mesh's frame. H is left
// unnormalised: the cube map at unit 2 normalises it per pixel.
// The light's colours travel with the vertices too (diffuse and constant
// alpha as the primary colour, ambient as the secondary colour, specular as
// texture coordinate set 4): drivers do not reliably pick up a change of the
// fragment shader's own constants between draws, and the game changes the
// colours for every light pass.
const char* const VERTEX_PROGRAM =
    "!!ARBvp1.0\n"
    "OPTION ARB_position_invariant;\n"
    "ATTRIB iPos = vertex.position;\n"
    "ATTRIB iNormal = vertex.attrib[2];\n"
    "ATTRIB iTangent = vertex.attrib[10];\n"
    "ATTRIB iBinormal = vertex.attrib[11];\n"
    "ATTRIB iTex = vertex.texcoord[0];\n"
    "PARAM mv[4] = { state.matrix.modelview };\n"
    "PARAM mvInv[4] = { state.matrix.modelview.inverse };\n"
    "PARAM cam[4] = { state.matrix.program[0] };\n"
    "PARAM tex[4] = { state.matrix.texture[0] };\n"
    "PARAM light = program.local[30];\n"
    "PARAM half = program.local[40];\n"
    "PARAM diffuse = program.local[41];\n"
    "PARAM ambient = program.local[42];\n"
    "PARAM specular = program.local[43];\n"
    "TEMP eyePos, lightEye, lv, ev, lo, eo, lt, et, len;\n"
    "DP4 eyePos.x, mv[0], iPos;\n"
    "DP4 eyePos.y, mv[1], iPos;\n"
    "DP4 eyePos.z, mv[2], iPos;\n"
    "DP4 eyePos.w, mv[3], iPos;\n"
    "DP4 lightEye.x, cam[0], light;\n"
    "DP4 lightEye.y, cam[1], light;\n"
    "DP4 lightEye.z, cam[2], light;\n"
    "DP4 lightEye.w, cam[3], light;\n"
    "SUB lv, lightEye, eyePos;\n"
    "MOV ev, -eyePos;\n"
    "DP3 lo.x, mvInv[0], lv;\n"
    "DP3 lo.y, mvInv[1], lv;\n"
    "DP3 lo.z, mvInv[2], lv;\n"
    "DP3 eo.x, mvInv[0], ev;\n"
    "DP3 eo.y, mvInv[1], ev;\n"
    "DP3 eo.z, mvInv[2], ev;\n"
    "DP3 lt.x, lo, iTangent;\n"
    "DP3 lt.y, lo, iBinormal;\n"
    "DP3 lt.z, lo, iNormal;\n"
    "DP3 et.x, eo, iTangent;\n"
    "DP3 et.y, eo, iBinormal;\n"
    "DP3 et.z, eo, iNormal;\n"
    "DP3 len.x, lt, lt;\n"
    "RSQ len.x, len.x;\n"
    "MUL lt.xyz, lt, len.x;\n"
    "MOV lt.w, half.w;\n"
    "DP3 len.x, et, et;\n"
    "RSQ len.x, len.x;\n"
    "MUL et.xyz, et, len.x;\n"
    "MOV et.w, half.w;\n"
    "MOV result.texcoord[0], lt;\n"
    "ADD et.xyz, lt, et;\n"
    "MUL result.texcoord[2], et, half;\n"
    "DP4 lo.x, tex[0], iTex;\n"
    "DP4 lo.y, tex[1], iTex;\n"
    "DP4 lo.z, tex[2], iTex;\n"
    "DP4 lo.w, tex[3], iTex;\n"
    "MOV result.texcoord[1], lo;\n"
    "MOV result.texcoord[3], lo;\n"
    "MOV result.color, diffuse;\n"
    "MOV result.color.secondary, ambient;\n"
    "MOV result.texcoord[4], specular;\n"
    "END\n";

const GLuint EXPAND = GL_2X_BIT_ATI | GL_BIAS_BIT_ATI;

}  // namespace

CNormalCubeMap* CBumpShaderAmbientATI::s_pCubeMap = nullptr;

bool CBumpShaderAmbientATI::isSupported()
{
    const CGLCaps& caps = glCaps();
    return caps.ATI_fragment_shader && caps.ARB_vertex_program && caps.ARB_multitexture;
}

CBumpShaderAmbientATI::CBumpShaderAmbientATI(unsigned int colourTexture, double bumpScale)
    : m_iVertexProgram(0), m_iFragmentShader(0), m_iNormalMap(0), m_iColourMap(colourTexture), m_iCubeMap(0),
      m_Tint(1, 1, 1), m_bTextureAlpha(true), m_dConstantAlpha(1.0), m_bOwnsNormalMap(true), m_bBegun(false)
{
    m_iNormalMap = makeNormalMapFromColour(colourTexture, bumpScale);
    construct();
}

CBumpShaderAmbientATI::CBumpShaderAmbientATI(unsigned int colourTexture, unsigned int normalMap)
    : m_iVertexProgram(0), m_iFragmentShader(0), m_iNormalMap(normalMap), m_iColourMap(colourTexture),
      m_iCubeMap(0), m_Tint(1, 1, 1), m_bTextureAlpha(true), m_dConstantAlpha(1.0), m_bOwnsNormalMap(false),
      m_bBegun(false)
{
    construct();
}

void CBumpShaderAmbientATI::construct()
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

CBumpShaderAmbientATI::~CBumpShaderAmbientATI()
{
    if (m_iFragmentShader)
        glDeleteFragmentShaderATI(m_iFragmentShader);
    if (m_iVertexProgram)
        glDeleteProgramsARB(1, &m_iVertexProgram);
    if (m_bOwnsNormalMap)
        glDeleteTextures(1, &m_iNormalMap);
}

void CBumpShaderAmbientATI::loadVertexProgramText(const char* text)
{
    const GLsizei length = static_cast<GLsizei>(std::strlen(text));
    glProgramStringARB(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB, length, text);
    if (glGetError() != GL_INVALID_OPERATION)
        return;

    const GLubyte* message = glGetString(GL_PROGRAM_ERROR_STRING_ARB);
    GLint position = 0;
    glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &position);
    // The position may be -1 or past the end when the driver cannot tell.
    if (position < 0 || position > length)
        position = 0;
    const int start = position > 0 ? position - 1 : 0;
    int stop = start;
    while (stop < length && text[stop] != ';' && text[stop] != '\n')
        ++stop;
    std::fprintf(stderr, "Vertex program compilation error (%s): \n",
                 message ? reinterpret_cast<const char*>(message) : "");
    std::fprintf(stderr, "%s\n", std::string(text + start, text + stop).c_str());
    std::exit(-1);
}

void CBumpShaderAmbientATI::init()
{
    if (glGetError() != GL_NO_ERROR)
        throw CException("CBumpShaderAmbientATI::OpenGL Error ! (init VP 0)");
    // The loader leaves missing entry points null: report instead of crashing.
    if (!glGenProgramsARB || !glGenFragmentShadersATI)
        throw CException("CBumpShaderAmbientATI::OpenGL Error ! (init VP 0)");

    glPushAttrib(GL_ENABLE_BIT);
    glGenProgramsARB(1, &m_iVertexProgram);
    glBindProgramARB(GL_VERTEX_PROGRAM_ARB, m_iVertexProgram);
    loadVertexProgramText(VERTEX_PROGRAM);
    m_iFragmentShader = glGenFragmentShadersATI(1);
    buildFragmentShader();
    const GLenum error = glGetError();
    glPopAttrib();
    if (error != GL_NO_ERROR)
        throw CException("CBumpShaderAmbientATI::OpenGL Error ! (init VP 1)");
}

void CBumpShaderAmbientATI::buildFragmentShader()
{
    glBindFragmentShaderATI(m_iFragmentShader);
    glBeginFragmentShaderATI();

    // A sampled register is also the texture unit that is read: register n
    // samples unit n (the coordinate set is chosen apart).
    // Pass 1: N.L from the light vector's cube map and the normal map, kept in r0.
    glSampleMapATI(GL_REG_0_ATI, GL_TEXTURE0_ARB, GL_SWIZZLE_STR_ATI);
    glSampleMapATI(GL_REG_1_ATI, GL_TEXTURE1_ARB, GL_SWIZZLE_STR_ATI);
    glColorFragmentOp2ATI(GL_DOT3_ATI, GL_REG_0_ATI, GL_NONE, GL_NONE, GL_REG_0_ATI, GL_NONE, EXPAND, GL_REG_1_ATI,
                          GL_NONE, EXPAND);

    // Pass 2 (the colour interpolators exist only here):
    // C.rgb * (ambient + diffuse * N.L) + specular * gloss * (N.H)^8,
    // with H from the cube map on unit 2.
    glPassTexCoordATI(GL_REG_0_ATI, GL_REG_0_ATI, GL_SWIZZLE_STR_ATI);
    glPassTexCoordATI(GL_REG_1_ATI, GL_REG_1_ATI, GL_SWIZZLE_STR_ATI);
    glSampleMapATI(GL_REG_2_ATI, GL_TEXTURE2_ARB, GL_SWIZZLE_STR_ATI);
    glSampleMapATI(GL_REG_3_ATI, GL_TEXTURE3_ARB, GL_SWIZZLE_STR_ATI);
    glPassTexCoordATI(GL_REG_5_ATI, GL_TEXTURE4_ARB, GL_SWIZZLE_STR_ATI);
    glColorFragmentOp3ATI(GL_MAD_ATI, GL_REG_0_ATI, GL_NONE, GL_NONE, GL_REG_0_ATI, GL_NONE, GL_NONE,
                          GL_PRIMARY_COLOR_ARB, GL_NONE, GL_NONE, GL_SECONDARY_INTERPOLATOR_ATI, GL_NONE, GL_NONE);
    glColorFragmentOp2ATI(GL_MUL_ATI, GL_REG_0_ATI, GL_NONE, GL_NONE, GL_REG_0_ATI, GL_NONE, GL_NONE, GL_REG_3_ATI,
                          GL_NONE, GL_NONE);
    glColorFragmentOp2ATI(GL_DOT3_ATI, GL_REG_2_ATI, GL_NONE, GL_NONE, GL_REG_1_ATI, GL_NONE, EXPAND, GL_REG_2_ATI,
                          GL_NONE, EXPAND);
    for (int square = 0; square < 3; ++square)
        glColorFragmentOp2ATI(GL_MUL_ATI, GL_REG_2_ATI, GL_NONE, GL_NONE, GL_REG_2_ATI, GL_NONE, GL_NONE,
                              GL_REG_2_ATI, GL_NONE, GL_NONE);
    glColorFragmentOp2ATI(GL_MUL_ATI, GL_REG_2_ATI, GL_NONE, GL_NONE, GL_REG_2_ATI, GL_NONE, GL_NONE, GL_REG_3_ATI,
                          GL_ALPHA, GL_NONE);
    glColorFragmentOp3ATI(GL_MAD_ATI, GL_REG_0_ATI, GL_NONE, GL_NONE, GL_REG_2_ATI, GL_NONE, GL_NONE, GL_REG_5_ATI,
                          GL_NONE, GL_NONE, GL_REG_0_ATI, GL_NONE, GL_NONE);
    glAlphaFragmentOp1ATI(GL_MOV_ATI, GL_REG_0_ATI, GL_NONE, m_bTextureAlpha ? GL_REG_3_ATI : GL_PRIMARY_COLOR_ARB,
                          GL_NONE, GL_NONE);

    glEndFragmentShaderATI();
}

void CBumpShaderAmbientATI::begin()
{
    if (glGetError() != GL_NO_ERROR)
        throw CException("CBumpShaderAmbientATI::OpenGL Error ! (begin 0)");

    glPushAttrib(GL_ENABLE_BIT);
    glEnable(GL_VERTEX_PROGRAM_ARB);
    glBindProgramARB(GL_VERTEX_PROGRAM_ARB, m_iVertexProgram);
    glProgramLocalParameter4dARB(GL_VERTEX_PROGRAM_ARB, 30, m_LightPos.x, m_LightPos.y, m_LightPos.z, 1.0);
    glProgramLocalParameter4dARB(GL_VERTEX_PROGRAM_ARB, 40, 0.5, 0.5, 0.5, 1.0);
    if (const GLenum error = glGetError()) {
        // Keep the enable stack balanced for whoever catches the error. The
        // driver's own code names the cause (out of memory, most often).
        glPopAttrib();
        throw CException("CBumpShaderAmbientATI::OpenGL Error ! (parameters: %s)", glErrorText(error));
    }

    bindBumpTextureUnits(m_iCubeMap, m_iNormalMap, m_iColourMap);

    glProgramLocalParameter4dARB(GL_VERTEX_PROGRAM_ARB, 42, m_Ambient.x, m_Ambient.y, m_Ambient.z, 1.0);
    loadTintedColours();
    if (glGetError() != GL_NO_ERROR) {
        glPopAttrib();
        glActiveTextureARB(GL_TEXTURE0_ARB);
        throw CException("CBumpShaderAmbientATI::OpenGL Error ! (begin 1)");
    }

    glBindFragmentShaderATI(m_iFragmentShader);
    glEnable(GL_FRAGMENT_SHADER_ATI);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    m_bBegun = true;
}

void CBumpShaderAmbientATI::loadTintedColours()
{
    const CVertex& t = m_Tint;
    glProgramLocalParameter4dARB(GL_VERTEX_PROGRAM_ARB, 41, m_Diffuse.x * t.x, m_Diffuse.y * t.y, m_Diffuse.z * t.z,
                                 m_dConstantAlpha);
    glProgramLocalParameter4dARB(GL_VERTEX_PROGRAM_ARB, 43, m_Specular.x * t.x, m_Specular.y * t.y,
                                 m_Specular.z * t.z, 1.0);
}

void CBumpShaderAmbientATI::setTint(const CVertex& tint)
{
    m_Tint = tint;
    // The colours are vertex program parameters: a change between draws holds.
    if (m_bBegun)
        loadTintedColours();
}

void CBumpShaderAmbientATI::end()
{
    m_bBegun = false;
    glPopAttrib();
    // Mesa leaves the ATI fragment shader enable out of the enable bits; no
    // drawing outside a bump shader wants it on.
    glDisable(GL_FRAGMENT_SHADER_ATI);
    glActiveTextureARB(GL_TEXTURE0_ARB);
}

void CBumpShaderAmbientATI::setTextures(unsigned int colourTexture, unsigned int normalMap)
{
    replaceBumpTextures(m_iColourMap, m_iNormalMap, m_bOwnsNormalMap, colourTexture, normalMap);
}

void CBumpShaderAmbientATI::setConstantAlpha(double alpha)
{
    m_dConstantAlpha = alpha;
    m_bTextureAlpha = false;
    // Before init there is no fragment shader yet; init builds it with this source.
    if (m_iFragmentShader)
        buildFragmentShader();
}
