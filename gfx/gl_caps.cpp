/*
 * Copies GLEW's extension flags into one table that the rest of the program reads through
 * glCaps(). Until initGLCaps() or overrideGLCaps() runs, each flag reads false.
 */
#include "gfx/gl_caps.h"

#include "gfx/gl.h"

namespace {
CGLCaps s_Caps;
}

void initGLCaps()
{
    // GLEW reports an extension only when the driver names it and its entry
    // points were found.
    s_Caps.ARB_multitexture = GLEW_ARB_multitexture;
    s_Caps.ARB_vertex_program = GLEW_ARB_vertex_program;
    s_Caps.ATI_fragment_shader = GLEW_ATI_fragment_shader;
    s_Caps.NV_vertex_program = GLEW_NV_vertex_program;
    s_Caps.NV_vertex_program1_1 = GLEW_NV_vertex_program1_1;
    s_Caps.NV_register_combiners = GLEW_NV_register_combiners;
    s_Caps.NV_texture_shader = GLEW_NV_texture_shader;
    s_Caps.ARB_shader_objects = GLEW_ARB_shader_objects;
    s_Caps.ARB_vertex_shader = GLEW_ARB_vertex_shader;
    s_Caps.ARB_fragment_shader = GLEW_ARB_fragment_shader;
    s_Caps.ARB_vertex_buffer_object = GLEW_ARB_vertex_buffer_object;
}

const CGLCaps& glCaps() { return s_Caps; }

// Replaces the whole table; references already taken from glCaps() see the new values, and a later
// initGLCaps() overwrites them.
void overrideGLCaps(const CGLCaps& caps) { s_Caps = caps; }
