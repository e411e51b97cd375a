/*
 * Feeds positions, normals, tangents, binormals and texture coordinates to GL in the form the
 * current shader path reads. setSurfaceFrame serves immediate-mode drawing; bindMeshArrays and
 * bindMeshBuffer both go through bindArrays, differing in number type, stride and whether they
 * pass pointers or buffer offsets. For meshes the order is bind, draw, unbindMeshArrays. Each step
 * asks bumpShaderPath() afresh, so the path must stay the same throughout.
 */
#include "gfx/surface_frame.h"

#include "gfx/gl.h"
#include "gfx/shader_choice.h"

namespace {
// These slots must match what the vertex programs read, and the bind and unbind switches share
// them.
const GLuint ATTRIB_POSITION = 0;
const GLuint ATTRIB_NORMAL = 2;
const GLuint ATTRIB_TANGENT = 10;
const GLuint ATTRIB_BINORMAL = 11;
}  // namespace

void setSurfaceFrame(const CVertex& tangent, const CVertex& binormal, const CVertex& normal)
{
    switch (bumpShaderPath()) {
    case SHADER_PATH_NV:
        glVertexAttrib3dNV(ATTRIB_TANGENT, tangent.x, tangent.y, tangent.z);
        glVertexAttrib3dNV(ATTRIB_BINORMAL, binormal.x, binormal.y, binormal.z);
        break;
    case SHADER_PATH_ATI:
    case SHADER_PATH_ONEPASS:
        glVertexAttrib3dARB(ATTRIB_TANGENT, tangent.x, tangent.y, tangent.z);
        glVertexAttrib3dARB(ATTRIB_BINORMAL, binormal.x, binormal.y, binormal.z);
        glVertexAttrib3dARB(ATTRIB_NORMAL, normal.x, normal.y, normal.z);
        break;
    case SHADER_PATH_PLAIN: break;
    }
    // On the NV and plain paths this is the one way the normal arrives; on the other two it is
    // sent in addition to the attribute.
    glNormal3d(normal.x, normal.y, normal.z);
}

namespace {

// Both forms: the attribute pointers are client memory or, with a buffer
// bound, byte offsets into it.
void bindArrays(GLenum type, GLsizei stride, const void* position, const void* normal, const void* tangent,
                const void* binormal, const void* texcoord3)
{
    switch (bumpShaderPath()) {
    case SHADER_PATH_NV:
        // Position and normal use the conventional arrays here; just the tangent and binormal are
        // numbered attributes.
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, type, stride, position);
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(type, stride, normal);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(3, type, stride, texcoord3);
        glVertexAttribPointerNV(ATTRIB_TANGENT, 3, type, stride, tangent);
        glVertexAttribPointerNV(ATTRIB_BINORMAL, 3, type, stride, binormal);
        // The NV attribute arrays are switched through client state, unlike the ARB ones, which
        // have their own enable call.
        glEnableClientState(GL_VERTEX_ATTRIB_ARRAY10_NV);
        glEnableClientState(GL_VERTEX_ATTRIB_ARRAY11_NV);
        break;
    case SHADER_PATH_ATI:
    case SHADER_PATH_ONEPASS:
        // GL_FALSE asks for no normalisation, so values reach the program as stored.
        glVertexAttribPointerARB(ATTRIB_POSITION, 3, type, GL_FALSE, stride, position);
        glVertexAttribPointerARB(ATTRIB_NORMAL, 3, type, GL_FALSE, stride, normal);
        glVertexAttribPointerARB(ATTRIB_TANGENT, 3, type, GL_FALSE, stride, tangent);
        glVertexAttribPointerARB(ATTRIB_BINORMAL, 3, type, GL_FALSE, stride, binormal);
        glEnableVertexAttribArrayARB(ATTRIB_POSITION);
        glEnableVertexAttribArrayARB(ATTRIB_NORMAL);
        glEnableVertexAttribArrayARB(ATTRIB_TANGENT);
        glEnableVertexAttribArrayARB(ATTRIB_BINORMAL);
        // Texture coordinates stay in the conventional array on every path, with three components
        // for each vertex.
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(3, type, stride, texcoord3);
        break;
    case SHADER_PATH_PLAIN:
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, type, stride, position);
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(type, stride, normal);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(3, type, stride, texcoord3);
        break;
    }
}

// Wraps a byte offset in the pointer type the GL calls take; the result is never dereferenced
// here.
const void* offset(size_t bytes) { return reinterpret_cast<const void*>(bytes); }

}  // namespace

void bindMeshArrays(const double* position, const double* normal, const double* tangent, const double* binormal,
                    const double* texcoord3)
{
    // Stride 0 means tightly packed, 24 bytes from one vertex to the next. No vertex buffer may be
    // bound, or GL would take these addresses as offsets, and the arrays must stay alive until the
    // drawing is done.
    bindArrays(GL_DOUBLE, 0, position, normal, tangent, binormal, texcoord3);
}

// With the five attributes interleaved as three floats each, the stride would be 60 and the
// offsets 0, 12, 24, 36 and 48. The buffer must be bound before the call, since the pointer calls
// record the current binding.
void bindMeshBuffer(int stride, size_t position, size_t normal, size_t tangent, size_t binormal, size_t texcoord3)
{
    bindArrays(GL_FLOAT, stride, offset(position), offset(normal), offset(tangent), offset(binormal),
               offset(texcoord3));
}

// Calling forceShaderPath or clearForcedShaderPath after binding could select another case here
// and leave arrays enabled for later drawing. The vertex buffer binding itself is not changed.
void unbindMeshArrays()
{
    switch (bumpShaderPath()) {
    case SHADER_PATH_NV:
        glDisableClientState(GL_VERTEX_ATTRIB_ARRAY10_NV);
        glDisableClientState(GL_VERTEX_ATTRIB_ARRAY11_NV);
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        break;
    case SHADER_PATH_ATI:
    case SHADER_PATH_ONEPASS:
        glDisableVertexAttribArrayARB(ATTRIB_POSITION);
        glDisableVertexAttribArrayARB(ATTRIB_NORMAL);
        glDisableVertexAttribArrayARB(ATTRIB_TANGENT);
        glDisableVertexAttribArrayARB(ATTRIB_BINORMAL);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        break;
    case SHADER_PATH_PLAIN:
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        break;
    }
}
