/*
 * Moves images between CTexture and OpenGL. An upload checks the size, creates a texture name,
 * binds it and builds mipmaps; the two read-backs size a buffer from what GL reports, fill it and
 * return a CTexture that owns it. A texture bound here stays bound to GL_TEXTURE_2D afterwards,
 * while the pixel-store settings are pushed and popped around the transfer. Transfers need a
 * current GL context.
 */
#include "gfx/texture.h"

#include <memory>

#include "gfx/gl.h"
#include "math/exception.h"

namespace {

CTexture* ownedReadBack(const char* label, int width, int height, bool alpha, unsigned char* pixels)
{
    CTexture* texture = new CTexture(label, width, height, alpha, pixels);
    texture->m_bDataOwner = true;
    return texture;
}

size_t readBackSize(unsigned int format, int width, int height)
{
    const size_t bpp = format == GL_RGBA ? 4 : 3;
    // A zero or negative side counts as 0, so it cannot turn into a huge unsigned size. An RGB
    // picture of 5 x 3 takes 3 * 5 * 3 = 45 bytes.
    return bpp * size_t(width > 0 ? width : 0) * size_t(height > 0 ? height : 0);
}

}  // namespace

void requireUploadableSize(const char* name, int width, int height)
{
    // Without a context the driver tells nothing: the game's own cap holds.
    GLint driverSide = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &driverSide);
    const int side = driverSide > 0 && driverSide < TEXTURE_MAX_SIDE ? int(driverSide) : TEXTURE_MAX_SIDE;
    // Both limits matter: 8192 x 8192 may pass the side test, but its 67108864 pixels exceed the
    // 16777216 allowed.
    if (width > 0 && height > 0 && width <= side && height <= side &&
        static_cast<long long>(width) * height <= TEXTURE_MAX_PIXELS)
        return;
    throw CException("%s: a picture of %d x %d pixels is too large (at most %d a side and %lld pixels in all)",
                     name, width, height, side, TEXTURE_MAX_PIXELS);
}

unsigned int gltexUpload(const CTexture& texture)
{
    // Checked before glGenTextures, so a refused picture leaves no texture name behind.
    requireUploadableSize(texture.m_szName, texture.m_iWidth, texture.m_iHeight);
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    const GLenum format = texture.m_bAlpha ? GL_RGBA : GL_RGB;
    // Rows are tightly packed; GL's default 4-byte row alignment would skew
    // every RGB image whose width is not a multiple of 4.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gluBuild2DMipmaps(GL_TEXTURE_2D, format, texture.m_iWidth, texture.m_iHeight, format, GL_UNSIGNED_BYTE,
                      texture.m_pData);
    glPopClientAttrib();
    return id;
}

unsigned int gltexLoad(const char* file)
{
    const std::unique_ptr<CTexture> texture(loadTexture(file));
    return gltexUpload(*texture);
}

CTexture* gltexTextureFromId(unsigned int textureId, unsigned int format)
{
    glBindTexture(GL_TEXTURE_2D, textureId);
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    const GLenum pixelFormat = format == GL_RGBA ? GL_RGBA : GL_RGB;
    unsigned char* pixels = new unsigned char[readBackSize(pixelFormat, width, height)];
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    // The buffer has no row padding. With GL's default alignment of 4, an RGB row 5 pixels wide
    // would take 16 bytes instead of 15, so later rows would shift and run past the end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (width > 0 && height > 0)
        glGetTexImage(GL_TEXTURE_2D, 0, pixelFormat, GL_UNSIGNED_BYTE, pixels);
    glPopClientAttrib();
    return ownedReadBack("gltexTextureFromId", width, height, pixelFormat == GL_RGBA, pixels);
}

CTexture* gltexTextureFromScreen(unsigned int format)
{
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const GLenum pixelFormat = format == GL_RGBA ? GL_RGBA : GL_RGB;
    // The size follows the current viewport, not the window, and the first row in memory is the
    // bottom row of that area.
    unsigned char* pixels = new unsigned char[readBackSize(pixelFormat, viewport[2], viewport[3])];
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (viewport[2] > 0 && viewport[3] > 0)
        glReadPixels(viewport[0], viewport[1], viewport[2], viewport[3], pixelFormat, GL_UNSIGNED_BYTE, pixels);
    glPopClientAttrib();
    return ownedReadBack("gltexTextureFromScreen", viewport[2], viewport[3], pixelFormat == GL_RGBA, pixels);
}
