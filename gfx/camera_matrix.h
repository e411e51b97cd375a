#ifndef VORBIX_GFX_CAMERA_MATRIX_H
#define VORBIX_GFX_CAMERA_MATRIX_H

#include "math/vertex.h"

// The camera of the frame: the view that takes world coordinates into eye
// space. Lights are given in world coordinates, and an entity is drawn under
// its own model matrix, so a shader cannot place its lights through the
// model-view current when it begins: the vertex programs read this camera
// from program matrix 0, and the fixed-function shader from here.
//
// `loadCameraMatrix(nullptr)` stands for a screen without a camera (the
// intro, the title's letters): the identity.
void loadCameraMatrix(const double* m);
// Column-major, as OpenGL keeps it.
const double* cameraMatrix();
// A world point in eye space, through the camera.
CVertex cameraEyePoint(const CVertex& world);

#endif
