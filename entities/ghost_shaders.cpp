/*
 * Builds an initialised shader for one kind of replica: bump-mapped from an image and its alpha
 * map, or plainly textured, or the null shader when drawing is off.
 */
#include "entities/ghost_shaders.h"

#include "gfx/drawing_choice.h"
#include "gfx/shader.h"
#include "gfx/shader_choice.h"
#include "gfx/simple_shader.h"
#include "gfx/texture.h"

IShader* ghostShader(const char* image, const char* alphaMap)
{
    if (!isDrawingOn())
        return nullShader();
    IShader* shader = nullptr;
    if (bumpShaderPath() != SHADER_PATH_PLAIN) {
        CTexture* texture = loadTexture(image);
        try {
            texture->loadAlphaMap(alphaMap);
        } catch (...) {
            // The image is still owned here, so it's freed before the error passes on.
            delete texture;
            throw;
        }
        const unsigned int id = gltexUpload(*texture);
        delete texture;
        shader = createBumpShader(id, 8.0);
    } else {
        shader = new CSimpleShader(gltexLoad(image));
    }
    shader->init();
    return shader;
}
