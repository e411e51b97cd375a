#ifndef VORBIX_TESTS_GFX_SHADER_SCENE_H
#define VORBIX_TESTS_GFX_SHADER_SCENE_H

// A small lit test scene shared by the shader tests: solid-colour textures made
// in memory and a screen-filling quad at z = -1 facing the eye (+z), with the
// tangent frame (1,0,0), (0,1,0), (0,0,1).

#include <vector>

#include "gfx/gl.h"
#include "gfx/surface_frame.h"
#include "gfx/texture.h"
#include "math/vertex.h"

namespace shader_scene {

inline unsigned int solidTexture(int size, unsigned char r, unsigned char g, unsigned char b, unsigned char a,
                                 bool alpha = true)
{
    const int bpp = alpha ? 4 : 3;
    std::vector<unsigned char> pixels(size_t(size) * size * bpp);
    for (size_t p = 0; p < pixels.size(); p += bpp) {
        pixels[p] = r;
        pixels[p + 1] = g;
        pixels[p + 2] = b;
        if (alpha)
            pixels[p + 3] = a;
    }
    CTexture image("solid", size, size, alpha, pixels.data());
    return gltexUpload(image);
}

// The flat tangent-space normal (0, 0, 1).
inline unsigned int flatNormalMap() { return solidTexture(4, 128, 128, 255, 255, false); }

// Orthographic view of [-1, 1]^2 looking down -z, identity model-view and
// camera (program matrix 0), so the light position is an eye-space point.
inline void setView()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, 0.1, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

inline void drawQuad()
{
    setSurfaceFrame(CVertex(1, 0, 0), CVertex(0, 1, 0), CVertex(0, 0, 1));
    glBegin(GL_QUADS);
    glTexCoord2d(0, 0);
    glVertex3d(-1, -1, -1);
    glTexCoord2d(1, 0);
    glVertex3d(1, -1, -1);
    glTexCoord2d(1, 1);
    glVertex3d(1, 1, -1);
    glTexCoord2d(0, 1);
    glVertex3d(-1, 1, -1);
    glEnd();
}

}  // namespace shader_scene

#endif
