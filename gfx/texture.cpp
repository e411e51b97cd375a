/*
 * Keeps an image in memory, edits its alpha channel and picks a reader or writer by file
 * extension. Pixels are one tight block of R, G, B bytes, plus alpha when m_bAlpha is set, so
 * block and flag must change together, as adoptData does. A colour key passes through applyAlpha,
 * which builds a new RGBA block and hands it over. m_bDataOwner tells whether the destructor frees
 * the block.
 */
#include "gfx/texture.h"

#include <cstring>
#include <memory>
#include <string>

#include "math/exception.h"

namespace {

bool endsWith(const std::string& text, const char* suffix)
{
    const size_t n = std::strlen(suffix);
    // The length test comes first, since text.size() - n would wrap round for a shorter text. Case
    // counts: "A.TGA" does not end with ".tga".
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

}  // namespace

// Gives 0 to a pixel whose three channels all lie within the tolerance of the key, bounds
// included, and 255 otherwise. With key 0, 0, 0 and tolerance 1, pixel 1, 0, 1 gives 0 and pixel
// 2, 0, 0 gives 255.
unsigned char CTexture::alpha_color::operator()(unsigned char r, unsigned char g, unsigned char b) const
{
    const auto within = [this](int value, int key) {
        const int diff = value > key ? value - key : key - value;
        return diff <= m_iTolerance;
    };
    return (within(r, m_iR) && within(g, m_iG) && within(b, m_iB)) ? 0 : 255;
}

CTexture::CTexture()
    : m_pData(nullptr), m_iWidth(0), m_iHeight(0), m_bLoaded(false), m_bAlpha(false), m_bDataOwner(true)
{
    m_szName[0] = '\0';
}

CTexture::CTexture(const char* name, int width, int height, bool alpha, unsigned char* data)
    : m_pData(data), m_iWidth(width), m_iHeight(height), m_bLoaded(true), m_bAlpha(alpha), m_bDataOwner(false)
{
    setName(name);
}

CTexture::~CTexture()
{
    // unload() throws on a reference texture, and a throw out of a destructor would end the
    // process.
    if (m_bDataOwner)
        unload();
}

bool CTexture::setName(const char* name)
{
    const size_t length = std::strlen(name);
    const size_t kept = length < sizeof(m_szName) ? length : sizeof(m_szName) - 1;
    std::memcpy(m_szName, name, kept);
    m_szName[kept] = '\0';
    return kept == length;
}

void CTexture::unload()
{
    if (!m_bDataOwner)
        throw CException("Cannot unload a reference texture: it is not the texture object that has loaded data !");
    delete[] m_pData;
    m_pData = nullptr;
    m_bLoaded = false;
}

void CTexture::adoptData(unsigned char* data, bool alpha)
{
    // The new block must not be the one already held, or it would be freed here and then kept.
    if (m_bDataOwner)
        delete[] m_pData;
    m_pData = data;
    m_bAlpha = alpha;
    m_bDataOwner = true;
    m_bLoaded = true;
}

void CTexture::applyAlpha(const alpha_functor& functor)
{
    if (!m_bLoaded)
        load();
    if (!m_pData)
        return;
    const size_t count = size_t(m_iWidth) * size_t(m_iHeight);
    const int bpp = bytesPerPixel();
    unsigned char* rgba = new unsigned char[count * 4];
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* src = m_pData + i * bpp;
        unsigned char* dst = rgba + i * 4;
        dst[0] = src[0];
        dst[1] = src[1];
        dst[2] = src[2];
        dst[3] = functor(src[0], src[1], src[2]);
    }
    adoptData(rgba, true);
}

void CTexture::setAlphaFromColor(unsigned char r, unsigned char g, unsigned char b, unsigned char tolerance)
{
    applyAlpha(alpha_color(tolerance, r, g, b));
}

void CTexture::setAlphaMap(const CTexture& map)
{
    if (map.m_iWidth != m_iWidth || map.m_iHeight != m_iHeight)
        throw CException("Alpha map and texture should have same size !");
    // The loop below writes at i * 4 + 3, so an RGB texture must first be widened to four bytes a
    // pixel.
    if (!m_bAlpha)
        setAlphaFromColor(0, 0, 0, 0);
    if (!m_pData || !map.m_pData)
        return;
    const size_t count = size_t(m_iWidth) * size_t(m_iHeight);
    const int mapBpp = map.bytesPerPixel();
    // Only the first byte of a map pixel counts, so a grey map pixel 128, 128, 128 gives alpha
    // 128.
    for (size_t i = 0; i < count; ++i)
        m_pData[i * 4 + 3] = map.m_pData[i * mapBpp];
    m_bAlpha = true;
}

void CTexture::loadAlphaMap(const char* file)
{
    const std::unique_ptr<CTexture> map(loadTexture(file));
    setAlphaMap(*map);
}

CTexture* loadTexture(const char* file)
{
    // The converted name lives in a shared buffer: keep a copy.
    const std::string name = OSAdapter::convertPath(file);
    if (endsWith(name, ".tga"))
        return new CTextureTGA(name.c_str());
    if (endsWith(name, ".jpg"))
        return new CTextureJPG(name.c_str());
    if (endsWith(name, ".ppm"))
        return new CTexturePPM(name.c_str());
    throw CException("libTexture - (load) Unknown file type (%s)", name.c_str());
}

void saveTexture(const CTexture& texture, const char* file)
{
    const std::string name = OSAdapter::convertPath(file);
    if (!endsWith(name, ".tga"))
        throw CException("libTexture - (save) Unknown file type (%s)", name.c_str());
    CTextureTGA writer(file, texture.m_iWidth, texture.m_iHeight, texture.m_bAlpha, texture.m_pData);
    writer.write(name.c_str());
}
