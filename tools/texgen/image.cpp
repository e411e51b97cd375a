/*
 * Blends colours, stores pixels and writes them as a TGA. Channels stay floating point until
 * writeTga passes them through toByte, so values outside 0..1 survive in memory.
 */
#include "tools/texgen/image.h"

#include <cmath>
#include <cstdio>

// Does not clamp t: 0 gives a, 1 gives b, and values beyond that extrapolate.
CRgb mix(const CRgb& a, const CRgb& b, float t)
{
    return CRgb(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t);
}

unsigned char toByte(float v)
{
    // Written as a negated test so that NaN also ends up as 0 and never reaches lround.
    if (!(v > 0.0f))
        return 0;
    if (v >= 1.0f)
        return 255;
    return static_cast<unsigned char>(std::lround(v * 255.0f));
}

CImage::CImage(int width, int height)
    : m_iWidth(width), m_iHeight(height), m_Pixels(static_cast<size_t>(width) * height)
{
}

void CImage::fill(const CRgb& colour)
{
    for (CRgb& p : m_Pixels)
        p = colour;
}

bool CImage::writeTga(const std::string& path) const
{
    unsigned char header[18] = {0};
    header[2] = 2;
    // Sizes are stored low byte first in 16 bits: a width of 1024 becomes 0, 4.
    header[12] = static_cast<unsigned char>(m_iWidth & 0xFF);
    header[13] = static_cast<unsigned char>((m_iWidth >> 8) & 0xFF);
    header[14] = static_cast<unsigned char>(m_iHeight & 0xFF);
    header[15] = static_cast<unsigned char>((m_iHeight >> 8) & 0xFF);
    header[16] = 24;
    header[17] = 0x20;  // rows top-down

    std::vector<unsigned char> bytes(sizeof(header) + static_cast<size_t>(m_iWidth) * m_iHeight * 3);
    std::copy(header, header + sizeof(header), bytes.begin());
    size_t o = sizeof(header);
    for (int y = 0; y < m_iHeight; ++y) {
        for (int x = 0; x < m_iWidth; ++x) {
            const CRgb& p = at(x, y);
            // TGA stores each pixel as blue, green, red.
            bytes[o++] = toByte(p.b);
            bytes[o++] = toByte(p.g);
            bytes[o++] = toByte(p.r);
        }
    }

    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool bOk = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Calling fclose first closes the file even after a short write.
    return std::fclose(f) == 0 && bOk;
}
