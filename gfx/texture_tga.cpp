/*
 * Reads and writes uncompressed 24 and 32 bit TGA pictures. load checks the header, skips the id
 * field, reads the pixel block and turns it into R, G, B order, left to right, top row first.
 * write swaps the colours back and builds the complete file in memory before replacing the target.
 * Both use the same 18-byte header, with sizes stored low byte first.
 */
#include "gfx/texture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gfx/texture_file.h"
#include "math/exception.h"
#include "platform/file_sync.h"

namespace {

const int TGA_HEADER_SIZE = 18;
const int TGA_TRUE_COLOR = 2;
const unsigned char TGA_RIGHT_TO_LEFT = 0x10;
const unsigned char TGA_TOP_TO_BOTTOM = 0x20;

// Reads a signed 16-bit number: bytes 0x00 0x04 give 1024, while 0x00 0x80 give -32768, which
// plausibleSize refuses.
int readWord(const unsigned char* bytes) { return int16_t(uint16_t(bytes[0] | (bytes[1] << 8))); }

void putWord(unsigned char* bytes, int value)
{
    bytes[0] = static_cast<unsigned char>(value & 0xff);
    bytes[1] = static_cast<unsigned char>((value >> 8) & 0xff);
}

}  // namespace

CTextureTGA::CTextureTGA(const char* file)
{
    // A cut name could open a different file, so it is refused before load.
    if (!setName(file))
        throw CException("Unable to load tga %s", m_szName);
    load();
}

void CTextureTGA::load()
{
    if (m_bLoaded)
        return;
    m_iWidth = m_iHeight = 0;
    m_pData = nullptr;

    CImageFile file(m_szName);
    if (!file)
        throw CException("Unable to load tga %s%s", m_szName, file.refusal().c_str());

    unsigned char header[TGA_HEADER_SIZE];
    if (std::fread(header, 1, sizeof(header), file.get()) != sizeof(header))
        throw CException("Unable to load tga %s (bad file format)", m_szName);
    const int idLength = header[0];
    const int colorMapType = header[1];
    const int imageType = header[2];
    const int width = readWord(header + 12);
    const int height = readWord(header + 14);
    const int depth = header[16];
    const unsigned char descriptor = header[17];

    if (imageType != TGA_TRUE_COLOR || colorMapType != 0 || (depth != 24 && depth != 32) ||
        !plausibleSize(width, height))
        throw CException("Unable to load tga %s (bad file format)", m_szName);
    // The id field, up to 255 bytes, sits between header and pixels. Skipping it first lets
    // holds() below count only what follows it.
    std::fseek(file.get(), idLength, SEEK_CUR);

    const bool alpha = depth == 32;
    std::fprintf(stderr, "Loading TGA image %s %dx%d %s\n", m_szName, width, height, alpha ? "RGBA" : "RGB");

    const int bpp = alpha ? 4 : 3;
    const size_t rowBytes = size_t(width) * bpp;
    const size_t size = rowBytes * size_t(height);
    if (!file.holds(size))
        throw CException("Unable to load tga %s (bad file format)", m_szName);
    std::unique_ptr<unsigned char[]> pixels(new unsigned char[size]);
    if (std::fread(pixels.get(), 1, size, file.get()) != size)
        throw CException("Unable to load tga %s (bad file format)", m_szName);

    for (size_t i = 0; i < size; i += bpp)
        std::swap(pixels[i], pixels[i + 2]);
    if (descriptor & TGA_RIGHT_TO_LEFT) {
        for (int y = 0; y < height; ++y) {
            unsigned char* row = pixels.get() + y * rowBytes;
            // Half the width is enough: at width 5, columns 0 and 4, then 1 and 3, change places
            // and column 2 stays.
            for (int x = 0; x < width / 2; ++x)
                std::swap_ranges(row + x * bpp, row + (x + 1) * bpp, row + (width - 1 - x) * bpp);
        }
    }
    // Without this flag the file's first row is the bottom one, so rows are swapped around the
    // middle to put the top row first.
    if (!(descriptor & TGA_TOP_TO_BOTTOM)) {
        for (int y = 0; y < height / 2; ++y)
            std::swap_ranges(pixels.get() + y * rowBytes, pixels.get() + (y + 1) * rowBytes,
                             pixels.get() + (height - 1 - y) * rowBytes);
    }

    // Set only after the last check, so a load that throws leaves the texture unloaded, with no
    // pixels and size 0.
    m_iWidth = width;
    m_iHeight = height;
    m_bAlpha = alpha;
    m_pData = pixels.release();
    m_bLoaded = true;
}

void CTextureTGA::write(const char* file)
{
    std::fprintf(stderr, "Saving TGA image %s %dx%d", m_szName, m_iWidth, m_iHeight);
    unsigned char header[TGA_HEADER_SIZE] = {};
    header[2] = TGA_TRUE_COLOR;
    putWord(header + 12, m_iWidth);
    putWord(header + 14, m_iHeight);
    header[16] = m_bAlpha ? 32 : 24;
    // The length is passed because the header contains zero bytes, at which a plain string copy
    // would stop.
    std::string bytes(reinterpret_cast<const char*>(header), sizeof(header));

    // The file wants B, G, R: convert row by row through a scratch row, so
    // the caller's pixels (which may be const) are never touched.
    const int bpp = bytesPerPixel();
    const size_t rowBytes = size_t(m_iWidth) * bpp;
    std::vector<unsigned char> row(rowBytes);
    bytes.reserve(bytes.size() + rowBytes * size_t(m_iHeight));
    for (int y = 0; y < m_iHeight && m_pData; ++y) {
        std::memcpy(row.data(), m_pData + y * rowBytes, rowBytes);
        for (size_t i = 0; i < rowBytes; i += bpp)
            std::swap(row[i], row[i + 2]);
        bytes.append(reinterpret_cast<const char*>(row.data()), rowBytes);
    }
    // Whole or not at all: a full disk leaves no truncated picture behind.
    std::string error;
    if (!replaceFileAtomically(file ? file : "", bytes, error)) {
        std::fprintf(stderr, " ... failed\n");
        throw CException("Unable to write %s (%s)", file ? file : "", error.c_str());
    }
    std::fprintf(stderr, " ... done\n");
}
