/*
 * Reads pictures with a text header and one, three or four bytes a pixel into a CTexture. The
 * constructor stores the name and calls load, which parses the header, checks the claimed size
 * against the limits and the bytes left in the file, reads the pixels in one go and converts them
 * to RGB or RGBA. The members describing the picture are filled at the end, so a failure throws
 * with no pixels attached.
 */
#include "gfx/texture.h"

#include <cstdio>
#include <memory>

#include "gfx/texture_file.h"
#include "math/exception.h"

namespace {

const int PPM_LINE = 512;

}  // namespace

CTexturePPM::CTexturePPM(const char* file)
{
    if (!setName(file))
        throw CException("Unable to load ppm %s", m_szName);
    load();
}

void CTexturePPM::load()
{
    if (m_bLoaded)
        return;
    m_iWidth = m_iHeight = 0;
    m_pData = nullptr;

    CImageFile file(m_szName);
    if (!file)
        throw CException("Unable to load ppm %s%s", m_szName, file.refusal().c_str());

    // The header is read one item per line: id, size (after any comments), maximum value.
    char line[PPM_LINE];
    if (!std::fgets(line, sizeof(line), file.get()) || line[0] != 'P')
        throw CException("Unable to load ppm %s (bad id)", m_szName);
    const int type = line[1] - '0';

    do {
        if (!std::fgets(line, sizeof(line), file.get()))
            throw CException("Unable to load ppm %s (bad file format)", m_szName);
    } while (line[0] == '#');
    int width = 0, height = 0;
    if (std::sscanf(line, "%d %d", &width, &height) != 2 || !plausibleSize(width, height))
        throw CException("Unable to load ppm %s (bad file format)", m_szName);
    // The maximum-value line is read to step over it; its value is not used, and the pixels start
    // right after it.
    if (!std::fgets(line, sizeof(line), file.get()))
        throw CException("Unable to load ppm %s (bad file format)", m_szName);

    std::fprintf(stderr, "Loading PPM image type %d %s %dx%d\n", type, m_szName, width, height);

    int fileBpp = 0;
    switch (type) {
    case 5: fileBpp = 1; break;
    case 6: fileBpp = 3; break;
    case 7: fileBpp = 4; break;
    default: throw CException("Unable to load tga %s (unknow type %d)", m_szName, type);
    }
    const size_t count = size_t(width) * size_t(height);
    const size_t fileBytes = count * fileBpp;
    // Tested before allocating, so a short file that claims a large picture is refused early.
    if (!file.holds(fileBytes))
        throw CException("Unable to load ppm %s (bad file format)", m_szName);
    std::unique_ptr<unsigned char[]> raw(new unsigned char[fileBytes]);
    if (std::fread(raw.get(), 1, fileBytes, file.get()) != fileBytes)
        throw CException("Unable to load ppm %s (bad file format)", m_szName);

    const bool alpha = type != 6;
    const int bpp = alpha ? 4 : 3;
    std::unique_ptr<unsigned char[]> pixels(new unsigned char[count * bpp]);
    // A grey byte fills all four channels, alpha too: 100 becomes 100, 100, 100, 100, so black is
    // fully transparent.
    if (type == 5) {
        for (size_t i = 0; i < count; ++i)
            for (int c = 0; c < 4; ++c)
                pixels[i * 4 + c] = raw[i];
    } else {
        std::copy(raw.get(), raw.get() + fileBytes, pixels.get());
    }

    m_iWidth = width;
    m_iHeight = height;
    m_bAlpha = alpha;
    m_pData = pixels.release();
    m_bLoaded = true;
}
