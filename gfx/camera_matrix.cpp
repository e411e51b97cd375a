/*
 * Keeps the camera in a static array and mirrors it into program matrix 0 where the driver has
 * vertex programs.
 */
#include "gfx/camera_matrix.h"

#include <cstring>

#include "gfx/gl.h"
#include "gfx/gl_caps.h"

namespace {

double s_Camera[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

}  // namespace

void loadCameraMatrix(const double* m)
{
    static const double IDENTITY[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Stored before the extension check, so cameraEyePoint() follows the camera even when the
    // function returns early.
    std::memcpy(s_Camera, m ? m : IDENTITY, sizeof s_Camera);
    // NV and ARB name the same matrix.
    GLenum target;
    if (glCaps().NV_vertex_program)
        target = GL_MATRIX0_NV;
    else if (glCaps().ARB_vertex_program)
        target = GL_MATRIX0_ARB;
    else
        return;
    // Loading switches the matrix mode, so the caller's is put back.
    GLint mode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glMatrixMode(target);
    glLoadMatrixd(s_Camera);
    glMatrixMode(GLenum(mode));
}

const double* cameraMatrix() { return s_Camera; }

CVertex cameraEyePoint(const CVertex& w)
{
    const double* c = s_Camera;
    // The point's w counts as 1: an identity with c[12] = 5 takes (1, 2, 3) to (6, 2, 3).
    return CVertex(c[0] * w.x + c[4] * w.y + c[8] * w.z + c[12], c[1] * w.x + c[5] * w.y + c[9] * w.z + c[13],
                   c[2] * w.x + c[6] * w.y + c[10] * w.z + c[14]);
}
