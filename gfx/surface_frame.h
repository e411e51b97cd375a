#ifndef VORBIX_GFX_SURFACE_FRAME_H
#define VORBIX_GFX_SURFACE_FRAME_H

#include <cstddef>

#include "math/vertex.h"

// How geometry hands its tangent frame to the shaders of the current path
// (bumpShaderPath()): the NV program reads the tangent and binormal from
// attributes 10 and 11 and the conventional normal; the ATI program reads
// generic attributes 10, 11 and 2; the plain shader only the normal.

// Immediate-mode geometry: one frame for the vertices that follow. The
// conventional normal is set on every path, so a plain shader drawn on a bump
// machine is lit too.
void setSurfaceFrame(const CVertex& tangent, const CVertex& binormal, const CVertex& normal);

// Vertex-array meshes, three doubles per vertex in each array. On the ATI path
// the position goes in as generic attribute 0, which the vertex program reads
// as the vertex position (position-invariant transform). unbindMeshArrays
// disables exactly what bindMeshArrays enabled; both read the path at the call,
// so they must be paired with no change of capabilities in between.
void bindMeshArrays(const double* position, const double* normal, const double* tangent, const double* binormal,
                    const double* texcoord3);
// The same from the bound vertex buffer: floats, each attribute at its byte
// offset, all with one stride; unbindMeshArrays undoes it too.
void bindMeshBuffer(int stride, size_t position, size_t normal, size_t tangent, size_t binormal, size_t texcoord3);
void unbindMeshArrays();

#endif
