/*
 * Builds each capital from a few thick strokes and reports how far a point lies from the nearest
 * one. letterDistance picks the strokes for the character and takes the minimum of their
 * distances, which joins them into one shape. The helpers measure to a stroke's centre line and
 * have already subtracted STROKE, so their results combine directly.
 */
#include "tools/texgen/letters.h"

#include <algorithm>
#include <cmath>

namespace {

// Half the stroke width, in units of the letter box.
const float STROKE = 0.095f;

float segment(float px, float py, float ax, float ay, float bx, float by)
{
    const float dx = bx - ax, dy = by - ay;
    const float len2 = dx * dx + dy * dy;
    // Clamped to the ends below, t gives strokes round caps; a zero-length segment keeps t at 0
    // and becomes a disc.
    float t = len2 > 0.0f ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0.0f;
    t = std::max(0.0f, std::min(1.0f, t));
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy)) - STROKE;
}

// The right half of a circle (the bowls of R and B); left of the centre the
// distance is to the two ends of the arc.
float rightArc(float px, float py, float cx, float cy, float r)
{
    if (px >= cx)
        return std::fabs(std::hypot(px - cx, py - cy) - r) - STROKE;
    return std::min(std::hypot(px - cx, py - (cy - r)), std::hypot(px - cx, py - (cy + r))) - STROKE;
}

float ring(float px, float py, float cx, float cy, float rx, float ry)
{
    const float qx = (px - cx) / rx, qy = (py - cy) / ry;
    // Exact across rx; for the O, distances along ry shrink by 0.33 / 0.35, so its stroke is
    // slightly thicker at top and bottom.
    return std::fabs((std::hypot(qx, qy) - 1.0f) * std::min(rx, ry)) - STROKE;
}

const float TOP = 0.15f, BOTTOM = 0.85f;

}

float letterDistance(char letter, float x, float y)
{
    switch (letter) {
    case 'V':
        return std::min(segment(x, y, 0.15f, TOP, 0.5f, BOTTOM), segment(x, y, 0.85f, TOP, 0.5f, BOTTOM));
    case 'O':
        return ring(x, y, 0.5f, 0.5f, 0.33f, 0.35f);
    case 'R': {
        float d = segment(x, y, 0.22f, TOP, 0.22f, BOTTOM);
        d = std::min(d, segment(x, y, 0.22f, TOP, 0.52f, TOP));
        d = std::min(d, segment(x, y, 0.22f, 0.53f, 0.52f, 0.53f));
        // The arc spans 0.34 - 0.19 = 0.15 to 0.34 + 0.19 = 0.53, so its ends meet both bars.
        d = std::min(d, rightArc(x, y, 0.52f, 0.34f, 0.19f));
        d = std::min(d, segment(x, y, 0.5f, 0.53f, 0.8f, BOTTOM));
        return d;
    }
    case 'B': {
        float d = segment(x, y, 0.22f, TOP, 0.22f, BOTTOM);
        d = std::min(d, segment(x, y, 0.22f, TOP, 0.5f, TOP));
        // Reaches 0.54 to meet the lower bowl, which starts further right than the upper one.
        d = std::min(d, segment(x, y, 0.22f, 0.49f, 0.54f, 0.49f));
        d = std::min(d, segment(x, y, 0.22f, BOTTOM, 0.54f, BOTTOM));
        d = std::min(d, rightArc(x, y, 0.5f, 0.32f, 0.17f));
        d = std::min(d, rightArc(x, y, 0.54f, 0.67f, 0.18f));
        return d;
    }
    case 'I': {
        float d = segment(x, y, 0.5f, TOP, 0.5f, BOTTOM);
        d = std::min(d, segment(x, y, 0.32f, TOP, 0.68f, TOP));
        d = std::min(d, segment(x, y, 0.32f, BOTTOM, 0.68f, BOTTOM));
        return d;
    }
    case 'X':
        return std::min(segment(x, y, 0.18f, TOP, 0.82f, BOTTOM), segment(x, y, 0.82f, TOP, 0.18f, BOTTOM));
    default:
        return 10.0f;
    }
}
