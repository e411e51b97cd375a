#ifndef VORBIX_GFX_GL_CAPS_H
#define VORBIX_GFX_GL_CAPS_H

// Which of the optional OpenGL extensions the driver offers with their entry
// points loaded. Filled once after the GL context exists; every decision about
// a rendering path reads this table, so tests can make it report another set.
struct CGLCaps {
    bool ARB_multitexture = false;
    bool ARB_vertex_program = false;
    bool ATI_fragment_shader = false;
    bool NV_vertex_program = false;
    bool NV_vertex_program1_1 = false;
    bool NV_register_combiners = false;
    bool NV_texture_shader = false;
    bool ARB_shader_objects = false;
    bool ARB_vertex_shader = false;
    bool ARB_fragment_shader = false;
    bool ARB_vertex_buffer_object = false;
};

// Looks the extensions up through the loader (glewInit must have run).
void initGLCaps();
const CGLCaps& glCaps();
// Tests only: pretend the driver offers exactly this set.
void overrideGLCaps(const CGLCaps& caps);

#endif
