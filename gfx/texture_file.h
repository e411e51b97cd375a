#ifndef VORBIX_GFX_TEXTURE_FILE_H
#define VORBIX_GFX_TEXTURE_FILE_H

// Shared by the image readers and the writer: a file that closes itself on
// every exit path, and the checks that keep a corrupt header from driving
// an allocation or a read past the end of the file.

#include <cstdio>
#include <string>

#include "gfx/texture.h"
#include "platform/regular_file.h"

class CImageFile {
public:
    // Images are only read, and only from regular files.
    explicit CImageFile(const char* name) : m_pFile(openRegularFile(name, m_Error)) {}
    ~CImageFile()
    {
        if (m_pFile)
            std::fclose(m_pFile);
    }
    CImageFile(const CImageFile&) = delete;
    CImageFile& operator=(const CImageFile&) = delete;

    std::FILE* get() const { return m_pFile; }
    explicit operator bool() const { return m_pFile != nullptr; }

    // " (not a regular file)" when that was the reason the open failed, so
    // that the message names it; empty otherwise.
    std::string refusal() const { return m_Error == NOT_A_REGULAR_FILE ? " (" + m_Error + ")" : std::string(); }

    // Bytes left between the current position and the end of the file.
    long remaining() const
    {
        const long here = std::ftell(m_pFile);
        if (here < 0 || std::fseek(m_pFile, 0, SEEK_END) != 0)
            return -1;
        const long end = std::ftell(m_pFile);
        std::fseek(m_pFile, here, SEEK_SET);
        return end - here;
    }

    // True when the file still holds `bytes` bytes.
    bool holds(size_t bytes) const
    {
        const long left = remaining();
        return left >= 0 && size_t(left) >= bytes;
    }

private:
    std::string m_Error;
    std::FILE* m_pFile;
};

// Both the sides and the total: a tiny compressed file can claim an
// enormous picture, and the decoder would allocate it before reading a row.
inline bool plausibleSize(int width, int height)
{
    return width > 0 && height > 0 && width <= TEXTURE_MAX_SIDE && height <= TEXTURE_MAX_SIDE &&
           static_cast<long long>(width) * height <= TEXTURE_MAX_PIXELS;
}

#endif
