#ifndef VORBIX_GFX_DRAWING_CHOICE_H
#define VORBIX_GFX_DRAWING_CHOICE_H

class IShader;

// Chosen once at start, before anything is made: a program that opens no
// window has no OpenGL context, and its objects must make no GL call. Its
// surfaces then get the null shader, which does nothing and needs no GL.
void chooseNoDrawing();
bool isDrawingOn();

// The one shared shader of surfaces nobody draws (never deleted).
IShader* nullShader();

#endif
