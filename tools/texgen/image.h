#ifndef VORBIX_TOOLS_TEXGEN_IMAGE_H
#define VORBIX_TOOLS_TEXGEN_IMAGE_H

#include <string>
#include <vector>

// A floating-point RGB picture, top row first; channels are 0..1 and are
// clamped only when the file is written.
struct CRgb {
    float r = 0.0f, g = 0.0f, b = 0.0f;
    CRgb() {}
    CRgb(float red, float green, float blue) : r(red), g(green), b(blue) {}
    CRgb operator+(const CRgb& o) const { return CRgb(r + o.r, g + o.g, b + o.b); }
    CRgb operator*(float s) const { return CRgb(r * s, g * s, b * s); }
    CRgb operator*(const CRgb& o) const { return CRgb(r * o.r, g * o.g, b * o.b); }
    float brightness() const { return (r + g + b) / 3.0f; }
};

CRgb mix(const CRgb& a, const CRgb& b, float t);

class CImage {
public:
    CImage(int width, int height);
    int width() const { return m_iWidth; }
    int height() const { return m_iHeight; }
    CRgb& at(int x, int y) { return m_Pixels[static_cast<size_t>(y) * m_iWidth + x]; }
    const CRgb& at(int x, int y) const { return m_Pixels[static_cast<size_t>(y) * m_iWidth + x]; }
    void fill(const CRgb& colour);

    // Writes an uncompressed 24-bit TGA (type 2) with the top row first
    // (descriptor 0x20): some viewers ignore the descriptor and show every
    // TGA this way up. Returns false when the file cannot be written.
    bool writeTga(const std::string& path) const;

private:
    int m_iWidth;
    int m_iHeight;
    std::vector<CRgb> m_Pixels;
};

// One byte from a 0..1 channel, rounded to nearest.
unsigned char toByte(float v);

#endif
