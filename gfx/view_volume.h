#ifndef VORBIX_GFX_VIEW_VOLUME_H
#define VORBIX_GFX_VIEW_VOLUME_H

#include "math/vertex.h"

// What the current projection and model-view matrices can show, in the
// model-view's own space (a mirrored model-view gives the mirrored volume):
// lets a caller skip objects that would draw no pixel and order the others.
class CViewVolume {
public:
    // Reads both matrices now.
    static CViewVolume current();

    // False only when the whole sphere is outside one of the six planes.
    bool touchesSphere(const CVertex& centre, double radius) const;
    // The distance from the eye of a point (the model-view may not scale).
    double eyeDistance(const CVertex& point) const;
    // How many pixels of the viewport a length at a point in front of the eye
    // spans, along the wider of its axes.
    double pixelsPerUnit(const CVertex& point) const;

private:
    double m_Planes[6][4];
    double m_ModelView[16];
    double m_Projection[16];
    double m_dViewportScale;
};

#endif
