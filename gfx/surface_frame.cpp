#include "gfx/surface_frame.h"

#include "gfx/gl.h"
#include "gfx/shader_choice.h"

namespace {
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
    glNormal3d(normal.x, normal.y, normal.z);
}

void bindMeshArrays(const double* position, const double* normal, const double* tangent, const double* binormal,
                    const double* texcoord3)
{
    switch (bumpShaderPath()) {
    case SHADER_PATH_NV:
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_DOUBLE, 0, position);
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_DOUBLE, 0, normal);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(3, GL_DOUBLE, 0, texcoord3);
        glVertexAttribPointerNV(ATTRIB_TANGENT, 3, GL_DOUBLE, 0, tangent);
        glVertexAttribPointerNV(ATTRIB_BINORMAL, 3, GL_DOUBLE, 0, binormal);
        glEnableClientState(GL_VERTEX_ATTRIB_ARRAY10_NV);
        glEnableClientState(GL_VERTEX_ATTRIB_ARRAY11_NV);
        break;
    case SHADER_PATH_ATI:
    case SHADER_PATH_ONEPASS:
        glVertexAttribPointerARB(ATTRIB_POSITION, 3, GL_DOUBLE, GL_FALSE, 0, position);
        glVertexAttribPointerARB(ATTRIB_NORMAL, 3, GL_DOUBLE, GL_FALSE, 0, normal);
        glVertexAttribPointerARB(ATTRIB_TANGENT, 3, GL_DOUBLE, GL_FALSE, 0, tangent);
        glVertexAttribPointerARB(ATTRIB_BINORMAL, 3, GL_DOUBLE, GL_FALSE, 0, binormal);
        glEnableVertexAttribArrayARB(ATTRIB_POSITION);
        glEnableVertexAttribArrayARB(ATTRIB_NORMAL);
        glEnableVertexAttribArrayARB(ATTRIB_TANGENT);
        glEnableVertexAttribArrayARB(ATTRIB_BINORMAL);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(3, GL_DOUBLE, 0, texcoord3);
        break;
    case SHADER_PATH_PLAIN:
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_DOUBLE, 0, position);
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_DOUBLE, 0, normal);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(3, GL_DOUBLE, 0, texcoord3);
        break;
    }
}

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
