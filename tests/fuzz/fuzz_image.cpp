// TGA, PPM and JPEG files through the loaders (the first byte picks the
// kind) and the pixel steps that come before an upload: alpha from a colour,
// an alpha map, the normal map. An image that loads is written as TGA and
// must read back with the same pixels (rows reversed, as the writer marks
// them bottom-up).

#include <cstdint>
#include <cstring>
#include <memory>

#include "gfx/texture.h"
#include "math/exception.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::enterScratchFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const char* const NAMES[] = {"in.tga", "in.ppm", "in.jpg"};
    const char* name = NAMES[data[0] % 3];
    fuzz::writeFile(name, data + 1, size - 1);
    std::unique_ptr<CTexture> image;
    try {
        image.reset(loadTexture(name));
    } catch (const CException&) {
        return 0;
    }
    fuzz::check(image->m_iWidth > 0 && image->m_iHeight > 0 &&
                    static_cast<long long>(image->m_iWidth) * image->m_iHeight <= TEXTURE_MAX_PIXELS,
                "an image outside the limits loaded");
    try {
        saveTexture(*image, "out.tga");
        std::unique_ptr<CTexture> back(loadTexture("out.tga"));
        // The writer marks its rows bottom-up (a screen capture's order), so
        // a loaded image comes back with its rows reversed.
        const size_t row = size_t(image->m_iWidth) * (image->m_bAlpha ? 4 : 3);
        bool same = back->m_iWidth == image->m_iWidth && back->m_iHeight == image->m_iHeight &&
                    back->m_bAlpha == image->m_bAlpha;
        for (int y = 0; same && y < image->m_iHeight; ++y)
            same = std::memcmp(back->m_pData + size_t(y) * row,
                               image->m_pData + size_t(image->m_iHeight - 1 - y) * row, row) == 0;
        fuzz::check(same, "an image changed through the TGA writer");
        back->setAlphaMap(*image);
    } catch (const CException& e) {
        fuzz::fail(e.getMessage());
    }
    image->setAlphaFromColor(data[0], 0, 0, data[0] & 7);
    image->computeNormalMap(2.0);
    return 0;
}
