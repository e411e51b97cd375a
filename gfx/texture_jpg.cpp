#include "gfx/texture.h"

#include <csetjmp>
#include <cstdio>

// libjpeg's header needs FILE and size_t declared before it.
#include <jpeglib.h>

#include "gfx/texture_file.h"
#include "math/exception.h"

namespace {

// libjpeg's standard error manager ends the process on a decoding error;
// this one returns to the reader instead, which turns it into an exception.
struct SJpegError {
    jpeg_error_mgr m_Manager;
    jmp_buf m_Return;
};

void jpegErrorExit(j_common_ptr info)
{
    SJpegError* error = reinterpret_cast<SJpegError*>(info->err);
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    std::fprintf(stderr, "JPEG error: %s\n", text);
    std::longjmp(error->m_Return, 1);
}

// Kept free of C++ objects with destructors: longjmp skips them.
// Gives the pixels (new[]), or null after a decoding error.
unsigned char* decodeJpeg(std::FILE* file, const char* name, int& width, int& height, int& rowBytes)
{
    jpeg_decompress_struct info;
    SJpegError error;
    info.err = jpeg_std_error(&error.m_Manager);
    error.m_Manager.error_exit = jpegErrorExit;
    unsigned char* volatile pixels = nullptr;
    if (setjmp(error.m_Return)) {
        jpeg_destroy_decompress(&info);
        delete[] pixels;
        return nullptr;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    // Greyscale pictures are expanded by the library, so every row holds R, G, B.
    info.out_color_space = JCS_RGB;
    jpeg_calc_output_dimensions(&info);
    if (!plausibleSize(int(info.output_width), int(info.output_height)) || info.output_components != 3) {
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    jpeg_start_decompress(&info);

    width = int(info.output_width);
    height = int(info.output_height);
    std::fprintf(stderr, "Loading JPG image %s %dx%d\n", name, width, height);
    rowBytes = width * info.output_components;
    pixels = new unsigned char[size_t(rowBytes) * size_t(height)];
    JSAMPARRAY sample = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, rowBytes, 1);
    while (info.output_scanline < info.output_height) {
        unsigned char* row = pixels + size_t(info.output_scanline) * rowBytes;
        jpeg_read_scanlines(&info, sample, 1);
        for (int i = 0; i < rowBytes; ++i)
            row[i] = sample[0][i];
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return pixels;
}

}  // namespace

CTextureJPG::CTextureJPG(const char* file)
{
    if (!setName(file))
        throw CException("Unable to load %s", m_szName);
    load();
}

void CTextureJPG::load()
{
    if (m_bLoaded)
        return;
    m_iWidth = m_iHeight = 0;
    m_pData = nullptr;

    CImageFile file(m_szName);
    if (!file)
        throw CException("Unable to load %s%s", m_szName, file.refusal().c_str());
    int width = 0, height = 0, rowBytes = 0;
    unsigned char* pixels = decodeJpeg(file.get(), m_szName, width, height, rowBytes);
    if (!pixels)
        throw CException("Unable to load %s (bad file format)", m_szName);
    m_iWidth = width;
    m_iHeight = height;
    m_iRowBytes = rowBytes;
    m_pData = pixels;
    m_bLoaded = true;
}
