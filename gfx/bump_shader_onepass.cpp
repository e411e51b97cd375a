#include "gfx/bump_shader_onepass.h"

#include <string>

#include "gfx/bump_shader_common.h"
#include "gfx/camera_matrix.h"
#include "gfx/gl.h"
#include "gfx/gl_caps.h"
#include "math/exception.h"

namespace {

// These numbers are tied to the shader's attribute names before linking and must match the slots
// in which the mesh arrays are supplied. Position comes through gl_Vertex.
const GLuint ATTRIB_NORMAL = 2;
const GLuint ATTRIB_TANGENT = 10;
const GLuint ATTRIB_BINORMAL = 11;

// The light and half vectors in the mesh's tangent frame, as the ATI vertex
// program makes them: the light is a world-space point already taken into
// eye space (uLightEye), both vectors go back to object space through the
// inverse model-view and onto the frame; L is normalised per vertex, H is
// the unnormalised half of L + E.
const char* const VERTEX_SHADER =
    "attribute vec3 aNormal;\n"
    "attribute vec3 aTangent;\n"
    "attribute vec3 aBinormal;\n"
    "uniform vec3 uLightEye[LIGHTS];\n"
    "varying vec3 vLight[LIGHTS];\n"
    "varying vec3 vHalf[LIGHTS];\n"
    "varying vec2 vTex;\n"
    "vec3 toFrame(vec3 v)\n"
    "{\n"
    "    return vec3(dot(v, aTangent), dot(v, aBinormal), dot(v, aNormal));\n"
    "}\n"
    "void main()\n"
    "{\n"
    "    gl_Position = ftransform();\n"
    "    vec3 eyePos = (gl_ModelViewMatrix * gl_Vertex).xyz;\n"
    "    mat3 toObject = mat3(gl_ModelViewMatrixInverse);\n"
    "    vec3 e = normalize(toFrame(toObject * -eyePos));\n"
    "    for (int i = 0; i < LIGHTS; ++i) {\n"
    "        vec3 l = normalize(toFrame(toObject * (uLightEye[i] - eyePos)));\n"
    "        vLight[i] = l;\n"
    "        vHalf[i] = (l + e) * 0.5;\n"
    "    }\n"
    "    vTex = (gl_TextureMatrix[0] * gl_MultiTexCoord0).xy;\n"
    "}\n";

// Per light: C.rgb * (ambient + diffuse * N.L) + specular * C.a * (N.H)^8,
// clamped to [0, 1] as each additive pass is, then summed. With CUTOFF
// defined, a fragment whose alpha is at most uAlpha.x (the alpha test's
// reference) ends before the normal map is read and any light is summed.
const char* const FRAGMENT_SHADER =
    "uniform sampler2D uNormalMap;\n"
    "uniform sampler2D uColourMap;\n"
    "uniform vec3 uDiffuse[LIGHTS];\n"
    "uniform vec3 uAmbient[LIGHTS];\n"
    "uniform vec3 uSpecular[LIGHTS];\n"
    "uniform vec2 uAlpha;\n"
    "varying vec3 vLight[LIGHTS];\n"
    "varying vec3 vHalf[LIGHTS];\n"
    "varying vec2 vTex;\n"
    "void main()\n"
    "{\n"
    "    vec4 c = texture2D(uColourMap, vTex);\n"
    "#ifdef CUTOFF\n"
    "    if (c.a <= uAlpha.x)\n"
    "        discard;\n"
    "#endif\n"
    "    vec3 n = texture2D(uNormalMap, vTex).rgb * 2.0 - 1.0;\n"
    "    vec3 sum = vec3(0.0);\n"
    "    for (int i = 0; i < LIGHTS; ++i) {\n"
    "        float nl = dot(normalize(vLight[i]), n);\n"
    "        float nh = dot(normalize(vHalf[i]), n);\n"
    "        nh *= nh;\n"
    "        nh *= nh;\n"
    "        nh *= nh;\n"
    "        vec3 lit = c.rgb * (uAmbient[i] + uDiffuse[i] * nl) + uSpecular[i] * (nh * c.a);\n"
    "        sum += clamp(lit, 0.0, 1.0);\n"
    "    }\n"
    "    gl_FragColor = vec4(sum, mix(c.a, uAlpha.x, uAlpha.y));\n"
    "}\n";

// One linked program per light count, and per light count again for the
// shaders with an alpha cut-off (a program that may discard makes the
// rasteriser write depth after shading, so the others must not carry it),
// shared by every shader of the class and kept for the program's life.
struct CLightProgram {
    // Zero means that this light count has not been built yet.
    GLhandleARB program = 0;
    // GL ignores uploads to location -1, so a uniform the linker dropped does no harm.
    GLint lightEye = -1, diffuse = -1, ambient = -1, specular = -1, alpha = -1;
};

CLightProgram s_Programs[2][CBumpShaderOnePass::MAX_LIGHTS + 1];

std::string infoLog(GLhandleARB object)
{
    GLint length = 0;
    glGetObjectParameterivARB(object, GL_OBJECT_INFO_LOG_LENGTH_ARB, &length);
    // The reported length includes the closing zero. An empty log still gets one byte, so that
    // &log[0] points at writable storage.
    std::string log(length > 0 ? size_t(length) : 1, '\0');
    glGetInfoLogARB(object, GLsizei(log.size()), nullptr, &log[0]);
    // Going through c_str() cuts the result at the first zero: a 10-character log reports length
    // 11 and comes back as 10 characters.
    return log.c_str();
}

GLhandleARB compile(GLenum type, const char* body, int lights, bool cutoff)
{
    const std::string header =
        "#version 120\n#define LIGHTS " + std::to_string(lights) + "\n" + (cutoff ? "#define CUTOFF\n" : "");
    const char* parts[2] = {header.c_str(), body};
    const GLhandleARB shader = glCreateShaderObjectARB(type);
    glShaderSourceARB(shader, 2, parts, nullptr);
    glCompileShaderARB(shader);
    GLint ok = 0;
    glGetObjectParameterivARB(shader, GL_OBJECT_COMPILE_STATUS_ARB, &ok);
    if (!ok) {
        const std::string log = infoLog(shader);
        glDeleteObjectARB(shader);
        throw CException("CBumpShaderOnePass::compile error (%s)", log.c_str());
    }
    return shader;
}

const CLightProgram& lightProgram(int lights, bool cutoff = false)
{
    CLightProgram& p = s_Programs[cutoff ? 1 : 0][lights];
    if (p.program)
        return p;
    const GLhandleARB vertex = compile(GL_VERTEX_SHADER_ARB, VERTEX_SHADER, lights, false);
    GLhandleARB fragment = 0;
    try {
        fragment = compile(GL_FRAGMENT_SHADER_ARB, FRAGMENT_SHADER, lights, cutoff);
    } catch (...) {
        glDeleteObjectARB(vertex);
        throw;
    }
    const GLhandleARB program = glCreateProgramObjectARB();
    glAttachObjectARB(program, vertex);
    glAttachObjectARB(program, fragment);
    glBindAttribLocationARB(program, ATTRIB_NORMAL, "aNormal");
    glBindAttribLocationARB(program, ATTRIB_TANGENT, "aTangent");
    glBindAttribLocationARB(program, ATTRIB_BINORMAL, "aBinormal");
    glLinkProgramARB(program);
    // The program keeps what it needs; the shader objects go with it.
    glDeleteObjectARB(vertex);
    glDeleteObjectARB(fragment);
    GLint ok = 0;
    glGetObjectParameterivARB(program, GL_OBJECT_LINK_STATUS_ARB, &ok);
    if (!ok) {
        const std::string log = infoLog(program);
        glDeleteObjectARB(program);
        throw CException("CBumpShaderOnePass::link error (%s)", log.c_str());
    }
    p.program = program;
    p.lightEye = glGetUniformLocationARB(program, "uLightEye");
    p.diffuse = glGetUniformLocationARB(program, "uDiffuse");
    p.ambient = glGetUniformLocationARB(program, "uAmbient");
    p.specular = glGetUniformLocationARB(program, "uSpecular");
    p.alpha = glGetUniformLocationARB(program, "uAlpha");
    glUseProgramObjectARB(program);
    glUniform1iARB(glGetUniformLocationARB(program, "uNormalMap"), 1);
    glUniform1iARB(glGetUniformLocationARB(program, "uColourMap"), 3);
    glUseProgramObjectARB(0);
    return p;
}

double clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// The multi-pass shaders hand the colours over as vertex colours, which
// the driver clamps to [0, 1]; a tint is a factor before that clamp.
void packColours(const CVertex* colours, int count, GLfloat* out, const CVertex& tint = CVertex(1, 1, 1))
{
    for (int i = 0; i < count; ++i) {
        out[3 * i] = GLfloat(clamp01(colours[i].x * tint.x));
        out[3 * i + 1] = GLfloat(clamp01(colours[i].y * tint.y));
        out[3 * i + 2] = GLfloat(clamp01(colours[i].z * tint.z));
    }
}

}  // namespace

int CBumpShaderOnePass::s_iLightCount = 1;
int CBumpShaderOnePass::s_iSelectedLight = 0;

bool CBumpShaderOnePass::isSupported()
{
    const CGLCaps& caps = glCaps();
    // The camera comes from program matrix 0, which ARB_vertex_program names.
    return caps.ARB_shader_objects && caps.ARB_vertex_shader && caps.ARB_fragment_shader &&
           caps.ARB_vertex_program && caps.ARB_multitexture;
}

void CBumpShaderOnePass::forgetPrograms()
{
    for (auto& programs : s_Programs)
        for (CLightProgram& p : programs)
            p = CLightProgram();
}

void CBumpShaderOnePass::setLightCount(int count)
{
    // The clamp keeps the count valid as an index into s_Programs and as a size for the fixed
    // arrays in begin(): 0 becomes 1 and 7 becomes 4.
    s_iLightCount = count < 1 ? 1 : (count > MAX_LIGHTS ? MAX_LIGHTS : count);
}

int CBumpShaderOnePass::lightCount() { return s_iLightCount; }

// The upper limit is MAX_LIGHTS itself, not the last slot, because that value makes the loop in
// setSlots() run zero times.
void CBumpShaderOnePass::selectLight(int slot) { s_iSelectedLight = slot < 0 ? 0 : (slot > MAX_LIGHTS ? MAX_LIGHTS : slot); }

int CBumpShaderOnePass::selectedLight() { return s_iSelectedLight; }

CBumpShaderOnePass::CBumpShaderOnePass(unsigned int colourTexture, double bumpScale)
    : m_iNormalMap(0), m_iColourMap(colourTexture), m_Tint(1, 1, 1), m_bTextureAlpha(true), m_dConstantAlpha(1.0),
      m_dAlphaCutoff(-1), m_bOwnsNormalMap(true), m_iBegunLights(0), m_bBegunCutoff(false)
{
    m_iNormalMap = makeNormalMapFromColour(colourTexture, bumpScale);
    construct();
}

CBumpShaderOnePass::CBumpShaderOnePass(unsigned int colourTexture, unsigned int normalMap)
    : m_iNormalMap(normalMap), m_iColourMap(colourTexture), m_Tint(1, 1, 1), m_bTextureAlpha(true),
      m_dConstantAlpha(1.0), m_dAlphaCutoff(-1), m_bOwnsNormalMap(false), m_iBegunLights(0), m_bBegunCutoff(false)
{
    construct();
}

void CBumpShaderOnePass::construct()
{
    setNormalMapFilters(m_iNormalMap);
    // Fills the slots directly instead of through the setters, which begin at the selected slot
    // and would skip those before it.
    for (int i = 0; i < MAX_LIGHTS; ++i) {
        m_LightPos[i] = CVertex(20, 10, 10);
        m_Diffuse[i] = CVertex(1, 1, 1);
        m_Ambient[i] = CVertex(0, 0, 0);
        m_Specular[i] = CVertex(1, 1, 1);
    }
}

CBumpShaderOnePass::~CBumpShaderOnePass()
{
    // The linked programs are left alone, as other shaders of the class use them.
    if (m_bOwnsNormalMap)
        glDeleteTextures(1, &m_iNormalMap);
}

void CBumpShaderOnePass::setSlots(CVertex* values, const CVertex& value)
{
    // Set the slots in ascending order. With slot 0 selected, white fills slots 0 to 3; then with
    // slot 2 selected, red fills 2 and 3 and leaves 0 and 1 white. Writing slot 0 afterwards would
    // overwrite them all.
    for (int i = s_iSelectedLight; i < MAX_LIGHTS; ++i)
        values[i] = value;
}

void CBumpShaderOnePass::setLightPosition(const CVertex& position) { setSlots(m_LightPos, position); }
void CBumpShaderOnePass::setDiffuse(const CVertex& colour) { setSlots(m_Diffuse, colour); }
void CBumpShaderOnePass::setAmbient(const CVertex& colour) { setSlots(m_Ambient, colour); }
void CBumpShaderOnePass::setSpecular(const CVertex& colour) { setSlots(m_Specular, colour); }

void CBumpShaderOnePass::init()
{
    // Reading the flag here also clears it, so the later check reports errors raised during
    // init(). Compile and link failures throw earlier, with the driver's log.
    if (glGetError() != GL_NO_ERROR)
        throw CException("CBumpShaderOnePass::OpenGL Error ! (init 0)");
    // The loader leaves missing entry points null: report instead of crashing.
    if (!glCreateProgramObjectARB || !glUniform3fvARB)
        throw CException("CBumpShaderOnePass::OpenGL Error ! (init 0)");
    // The single-light program serves most drawing; the others come when first asked.
    lightProgram(1);
    if (glGetError() != GL_NO_ERROR)
        throw CException("CBumpShaderOnePass::OpenGL Error ! (init 1)");
}

void CBumpShaderOnePass::begin()
{
    if (glGetError() != GL_NO_ERROR)
        throw CException("CBumpShaderOnePass::OpenGL Error ! (begin 0)");
    const int count = s_iLightCount;
    const bool cutoff = m_dAlphaCutoff >= 0 && m_bTextureAlpha;
    const CLightProgram& p = lightProgram(count, cutoff);

    // The frame's camera takes the lights into eye space.
    GLfloat eye[3 * MAX_LIGHTS];
    for (int i = 0; i < count; ++i) {
        const CVertex e = cameraEyePoint(m_LightPos[i]);
        eye[3 * i] = GLfloat(e.x);
        eye[3 * i + 1] = GLfloat(e.y);
        eye[3 * i + 2] = GLfloat(e.z);
    }
    GLfloat ambient[3 * MAX_LIGHTS];
    packColours(m_Ambient, count, ambient);

    glUseProgramObjectARB(p.program);
    glUniform3fvARB(p.lightEye, count, eye);
    glUniform3fvARB(p.ambient, count, ambient);
    m_iBegunLights = count;
    uploadTintedColours();
    // x: the constant alpha, or the cut-off where one is set (the mix then
    // keeps the texture's alpha either way).
    glUniform2fARB(p.alpha, GLfloat(cutoff ? m_dAlphaCutoff : clamp01(m_dConstantAlpha)),
                   m_bTextureAlpha ? 0.0f : 1.0f);
    m_bBegunCutoff = cutoff;

    glActiveTextureARB(GL_TEXTURE1_ARB);
    glBindTexture(GL_TEXTURE_2D, m_iNormalMap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glActiveTextureARB(GL_TEXTURE3_ARB);
    glBindTexture(GL_TEXTURE_2D, m_iColourMap);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        m_iBegunLights = 0;
        glUseProgramObjectARB(0);
        throw CException("CBumpShaderOnePass::OpenGL Error ! (begin 1: %s)", glErrorText(error));
    }
}

void CBumpShaderOnePass::end()
{
    m_iBegunLights = 0;
    glUseProgramObjectARB(0);
    glActiveTextureARB(GL_TEXTURE0_ARB);
}

void CBumpShaderOnePass::setTint(const CVertex& tint)
{
    m_Tint = tint;
    if (m_iBegunLights)
        uploadTintedColours();
}

void CBumpShaderOnePass::uploadTintedColours()
{
    const CLightProgram& p = lightProgram(m_iBegunLights, m_bBegunCutoff);
    GLfloat diffuse[3 * MAX_LIGHTS], specular[3 * MAX_LIGHTS];
    packColours(m_Diffuse, m_iBegunLights, diffuse, m_Tint);
    packColours(m_Specular, m_iBegunLights, specular, m_Tint);
    glUniform3fvARB(p.diffuse, m_iBegunLights, diffuse);
    glUniform3fvARB(p.specular, m_iBegunLights, specular);
}

void CBumpShaderOnePass::setTextures(unsigned int colourTexture, unsigned int normalMap)
{
    // The new ids are bound at the next begin(); the ownership flag is updated along with them for
    // the destructor.
    replaceBumpTextures(m_iColourMap, m_iNormalMap, m_bOwnsNormalMap, colourTexture, normalMap);
}

void CBumpShaderOnePass::setAlphaCutoff(double cutoff) { m_dAlphaCutoff = cutoff; }

void CBumpShaderOnePass::setConstantAlpha(double alpha)
{
    m_dConstantAlpha = alpha;
    m_bTextureAlpha = false;
}
