#ifndef VORBIX_LEVEL_MIRROR_H
#define VORBIX_LEVEL_MIRROR_H

#include "math/vertex.h"

// A planar reflection through the stencil buffer. Use:
//   begin(); draw the mirror's outline into the stencil (255 = reflecting);
//   reflect(); draw the scene (it is mirrored through the plane);
//   end(size); finish();
// The stencil keeps its values until finish(), for what is drawn in between.
// finish() also cleans up when end() was skipped.
class CMirror {
public:
    CMirror(const CVertex& point, const CVertex& normal);

    void setTexture(unsigned int texture) { m_iTexture = texture; }
    unsigned int texture() const { return m_iTexture; }
    bool reflectDone() const { return m_bReflectDone; }

    // Pushes the model-view and the enable bits, clears the stencil and makes
    // everything drawn write 255 into it, with colour and depth writes off.
    void begin();
    // Colour and depth writes on, only where the stencil holds 255, with the
    // model-view multiplied by the reflection (winding flips with it); the
    // stencil is read only (write mask 0) until end() or finish().
    void reflect();
    // Back to the unreflected view; darkens the reflection by the alpha of the
    // mirror texture over the square [-size, size]^2 of the plane z = 0.
    // exceptReflecting: only where the stencil does not hold 255, for a
    // surface that darkens its reflecting part itself as it is drawn.
    void end(double size, bool exceptReflecting = false);
    // Stencil off, depth writes on, winding back; pops what begin() pushed.
    void finish();

    // The 4x4 reflection through the plane, column-major.
    void reflectionMatrix(double m[16]) const;

private:
    CVertex m_Point;
    CVertex m_Normal;
    unsigned int m_iTexture;
    bool m_bReflectDone;
};

#endif
