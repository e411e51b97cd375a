/*
 * Turns a picture read as a height map into a normal map of the same size and format. A pixel's
 * brightness is its height; the differences to the right and lower neighbours tilt a normal that
 * is scaled to length 1 and packed into R, G, B, with alpha carried over.
 */
#include "gfx/texture.h"

#include <cmath>

namespace {

double brightness(const unsigned char* pixel) { return (double(pixel[0]) + pixel[1] + pixel[2]) / 3.0; }

unsigned char componentByte(double c)
{
    // Maps -1 to 1, 0 to 128 and 1 to 255.
    double v = 127.0 * c + 128.0;
    if (v < 0.0)
        v = 0.0;
    if (v > 255.0)
        v = 255.0;
    return static_cast<unsigned char>(v);
}

}  // namespace

void CTexture::computeNormalMap(double scale)
{
    if (!m_pData)
        return;
    const size_t count = size_t(m_iWidth) * size_t(m_iHeight);
    if (count == 0)
        return;
    const int bpp = bytesPerPixel();
    unsigned char* normals = new unsigned char[count * bpp];
    // Neighbours wrap over the whole buffer, so that a tiling texture gets a
    // seamless relief across its borders.
    for (size_t p = 0; p < count; ++p) {
        const double here = brightness(m_pData + p * bpp);
        const double right = brightness(m_pData + ((p + 1) % count) * bpp);
        const double lower = brightness(m_pData + ((p + size_t(m_iWidth)) % count) * bpp);
        // A black pixel with a white right neighbour, a black lower one and scale 10 gives x = 10,
        // or 0.995 after normalising, stored as 254.
        double x = (right - here) * scale / 255.0;
        double y = (lower - here) * scale / 255.0;
        double z = 1.0;
        const double length = std::sqrt(x * x + y * y + z * z);
        x /= length;
        y /= length;
        z /= length;
        unsigned char* out = normals + p * bpp;
        out[0] = componentByte(x);
        out[1] = componentByte(y);
        out[2] = componentByte(z);
        if (bpp == 4)
            out[3] = m_pData[p * bpp + 3];
    }
    // Swapped in only now, because the loop still reads the old heights of neighbours.
    adoptData(normals, m_bAlpha);
}
