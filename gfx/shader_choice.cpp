/*
 * Decides which shader path the program uses and creates or queries shaders accordingly.
 * bumpShaderPath is the centre: it reads the environment variable if nothing has been decided yet,
 * honours a forced path that is supported, and otherwise tries the one-pass, NV and ATI paths in
 * that order. The forced choice lives in file-level state, while support is asked again on each
 * call. Both createBumpShader forms follow its answer.
 */
#include "gfx/shader_choice.h"

#include <cstdio>

#include "gfx/bump_shader_ati.h"
#include "gfx/bump_shader_nv.h"
#include "gfx/bump_shader_onepass.h"
#include "platform/environment.h"

namespace {

// FORCED_UNREAD is just the starting state; reading the variable, forcing or clearing moves to one
// of the other two, and nothing here moves back.
enum EForced { FORCED_UNREAD, FORCED_NONE, FORCED_PATH };
EForced s_eForced = FORCED_UNREAD;
EShaderPath s_eForcedPath = SHADER_PATH_PLAIN;
// Limits the unsupported-path message to one for each forced choice.
bool s_bReported = false;

void readEnvironment()
{
    const std::string word = environmentValue("VORBIX_SHADER_PATH");
    // Set before the word is examined, so an empty or unknown word leaves the automatic rule in
    // force and is not read or reported again.
    s_eForced = FORCED_NONE;
    if (word.empty())
        return;
    EShaderPath path;
    if (!parseShaderPath(word, path)) {
        std::fprintf(stderr, "VORBIX_SHADER_PATH: \"%s\" is not one of onepass, nv, ati, plain\n", word.c_str());
        return;
    }
    s_eForced = FORCED_PATH;
    s_eForcedPath = path;
}

}  // namespace

bool shaderPathSupported(EShaderPath path)
{
    switch (path) {
    case SHADER_PATH_ONEPASS: return CBumpShaderOnePass::isSupported();
    case SHADER_PATH_NV: return CBumpShaderAmbientNV::isSupported();
    case SHADER_PATH_ATI: return CBumpShaderAmbientATI::isSupported();
    // The plain path needs no capability, so the last fallback is available on any driver.
    default: return true;
    }
}

const char* shaderPathName(EShaderPath path)
{
    switch (path) {
    case SHADER_PATH_ONEPASS: return "onepass";
    case SHADER_PATH_NV: return "nv";
    case SHADER_PATH_ATI: return "ati";
    default: return "plain";
    }
}

// Compares against shaderPathName, so the accepted words and the printed names cannot drift apart.
// The match is case-sensitive, and path is left untouched on failure.
bool parseShaderPath(const std::string& word, EShaderPath& path)
{
    for (EShaderPath p : {SHADER_PATH_ONEPASS, SHADER_PATH_NV, SHADER_PATH_ATI, SHADER_PATH_PLAIN}) {
        if (word == shaderPathName(p)) {
            path = p;
            return true;
        }
    }
    return false;
}

void forceShaderPath(EShaderPath path)
{
    s_eForced = FORCED_PATH;
    s_eForcedPath = path;
    // A newly forced path may be reported once even if an earlier one already was.
    s_bReported = false;
}

// Goes to FORCED_NONE rather than FORCED_UNREAD, so the environment variable does not come back
// into force.
void clearForcedShaderPath() { s_eForced = FORCED_NONE; }

EShaderPath bumpShaderPath()
{
    if (s_eForced == FORCED_UNREAD)
        readEnvironment();
    if (s_eForced == FORCED_PATH) {
        // An unsupported forced path stays recorded but falls through to the automatic rule below.
        if (shaderPathSupported(s_eForcedPath))
            return s_eForcedPath;
        if (!s_bReported) {
            s_bReported = true;
            std::fprintf(stderr, "VORBIX_SHADER_PATH: the driver offers no %s path\n",
                         shaderPathName(s_eForcedPath));
        }
    }
    // One pass sums every light where the multi-pass paths redraw per light.
    if (CBumpShaderOnePass::isSupported())
        return SHADER_PATH_ONEPASS;
    // A machine with both extension sets gets the NVIDIA path.
    if (CBumpShaderAmbientNV::isSupported())
        return SHADER_PATH_NV;
    if (CBumpShaderAmbientATI::isSupported())
        return SHADER_PATH_ATI;
    return SHADER_PATH_PLAIN;
}

// Each call allocates a new shader, which the caller owns.
IBumpShader* createBumpShader(unsigned int colourTexture, double bumpScale)
{
    switch (bumpShaderPath()) {
    case SHADER_PATH_ONEPASS: return new CBumpShaderOnePass(colourTexture, bumpScale);
    case SHADER_PATH_NV: return new CBumpShaderAmbientNV(colourTexture, bumpScale);
    case SHADER_PATH_ATI: return new CBumpShaderAmbientATI(colourTexture, bumpScale);
    default: return nullptr;
    }
}

IBumpShader* createBumpShader(unsigned int colourTexture, unsigned int normalMap)
{
    switch (bumpShaderPath()) {
    case SHADER_PATH_ONEPASS: return new CBumpShaderOnePass(colourTexture, normalMap);
    case SHADER_PATH_NV: return new CBumpShaderAmbientNV(colourTexture, normalMap);
    case SHADER_PATH_ATI: return new CBumpShaderAmbientATI(colourTexture, normalMap);
    default: return nullptr;
    }
}

// IBumpShader declares no setConstantAlpha, so each concrete class is tried in turn. A null shader
// fails every cast and gives false.
bool setShaderConstantAlpha(IShader* shader, double alpha)
{
    if (auto* one = dynamic_cast<CBumpShaderOnePass*>(shader)) {
        one->setConstantAlpha(alpha);
        return true;
    }
    if (auto* nv = dynamic_cast<CBumpShaderAmbientNV*>(shader)) {
        nv->setConstantAlpha(alpha);
        return true;
    }
    if (auto* ati = dynamic_cast<CBumpShaderAmbientATI*>(shader)) {
        ati->setConstantAlpha(alpha);
        return true;
    }
    return false;
}

bool isBumpShader(IShader* shader) { return dynamic_cast<IBumpShader*>(shader) != nullptr; }
