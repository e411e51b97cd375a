#ifndef VORBIX_GFX_GL_H
#define VORBIX_GFX_GL_H

// OpenGL through the extension loader: every file that draws includes this
// one header, so that GLEW always comes before gl.h.
#include <GL/glew.h>
#include <GL/glu.h>

#endif
