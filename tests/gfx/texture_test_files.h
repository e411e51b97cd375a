#ifndef VORBIX_TESTS_GFX_TEXTURE_TEST_FILES_H
#define VORBIX_TESTS_GFX_TEXTURE_TEST_FILES_H

// Image files built byte by byte by the tests themselves, independent of the
// writer under test.

#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>

typedef std::vector<unsigned char> Pixels;

// A picture given top row first, R, G, B (, A), stored in a TGA with the row
// order and pixel order that `descriptor` says.
inline std::string tgaFile(int width, int height, int depth, unsigned char descriptor, const Pixels& topFirst,
                           int imageType = 2, int colorMapType = 0, const std::string& id = "")
{
    std::string out(18, '\0');
    out[0] = char(id.size());
    out[1] = char(colorMapType);
    out[2] = char(imageType);
    out[12] = char(width & 0xff);
    out[13] = char((width >> 8) & 0xff);
    out[14] = char(height & 0xff);
    out[15] = char((height >> 8) & 0xff);
    out[16] = char(depth);
    out[17] = char(descriptor);
    out += id;
    const int bpp = depth / 8;
    // Headers that lie about the size or depth get the given bytes as they are.
    if ((bpp != 3 && bpp != 4) || width <= 0 || height <= 0 || topFirst.size() != size_t(width) * height * bpp)
        return out + std::string(topFirst.begin(), topFirst.end());
    for (int row = 0; row < height; ++row) {
        const int y = (descriptor & 0x20) ? row : height - 1 - row;
        for (int col = 0; col < width; ++col) {
            const int x = (descriptor & 0x10) ? width - 1 - col : col;
            const unsigned char* p = topFirst.data() + (size_t(y) * width + x) * bpp;
            out += char(p[2]);
            out += char(p[1]);
            out += char(p[0]);
            if (bpp == 4)
                out += char(p[3]);
        }
    }
    return out;
}

inline std::string ppmFile(const std::string& header, const Pixels& body)
{
    return header + std::string(body.begin(), body.end());
}

// Writes a JPEG through libjpeg's compressor (components 3: RGB, 1: grey).
inline bool writeJpeg(const char* name, int width, int height, int components, const Pixels& topFirst,
                      bool progressive = false)
{
    std::FILE* file = std::fopen(name, "wb");
    if (!file)
        return false;
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = width;
    info.image_height = height;
    info.input_components = components;
    info.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    if (progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(topFirst.data() + size_t(info.next_scanline) * width * components);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
    return true;
}

// A picture whose every pixel differs from the others, so that any row or
// column mix-up shows.
inline Pixels numberedPixels(int width, int height, int bpp)
{
    Pixels p(size_t(width) * height * bpp);
    for (size_t i = 0; i < p.size(); ++i)
        p[i] = static_cast<unsigned char>(7 * i + 3);
    return p;
}

#endif
