#ifndef VORBIX_APP_VIDEO_SETUP_H
#define VORBIX_APP_VIDEO_SETUP_H

// The OpenGL context the game draws into, shared by the program, its tools
// and its tests so that all of them draw the same way.

// Requests 8-bit RGBA, 32-bit buffer, 16-bit depth, 8-bit stencil (the floor
// mask) and double buffering; call before SDL_SetVideoMode.
void requestGLAttributes();

// After the video mode is set: black clear colour, depth test and back-face
// culling on, lighting off, normals rescaled.
void setInitialGLState();

#endif
