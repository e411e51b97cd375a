/*
 * Builds a cube map whose texels hold directions as bytes. For each face the constructor asks
 * faceDirection for the direction through a texel, divides it by its length and packs each
 * component with componentByte, then uploads the finished face. The two helpers touch no GL state
 * and can be called without a context.
 */
#include "gfx/normal_cube_map.h"

#include <cmath>
#include <vector>

#include "gfx/gl.h"

int CNormalCubeMap::s_iBuildCount = 0;

void CNormalCubeMap::faceDirection(int face, int i, int j, int n, double dir[3])
{
    const double h = n / 2.0;
    const double a = i + 0.5 - h;
    const double b = j + 0.5 - h;
    switch (face) {
    case 0: dir[0] = h; dir[1] = -b; dir[2] = -a; break;
    case 1: dir[0] = -h; dir[1] = -b; dir[2] = a; break;
    case 2: dir[0] = a; dir[1] = h; dir[2] = b; break;
    case 3: dir[0] = a; dir[1] = -h; dir[2] = -b; break;
    case 4: dir[0] = a; dir[1] = -b; dir[2] = h; break;
    default: dir[0] = -a; dir[1] = -b; dir[2] = -h; break;
    }
}

// 0 packs to 127 and 1 to 255.
unsigned char CNormalCubeMap::componentByte(double c)
{
    // Exactly -1 would give -1: clamp so no direction wraps round to 255.
    const double byte = std::trunc(128.0 * c + 127.0);
    return static_cast<unsigned char>(byte < 0.0 ? 0.0 : (byte > 255.0 ? 255.0 : byte));
}

CNormalCubeMap::CNormalCubeMap(int faceSize) : m_iTexture(0), m_iFaceSize(faceSize)
{
    static const GLenum faces[6] = {
        GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_TEXTURE_CUBE_MAP_NEGATIVE_X,
        GL_TEXTURE_CUBE_MAP_POSITIVE_Y, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y,
        GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z,
    };
    const int n = m_iFaceSize;

    glPushAttrib(GL_ENABLE_BIT);
    glEnable(GL_TEXTURE_CUBE_MAP);
    glGenTextures(1, &m_iTexture);
    glBindTexture(GL_TEXTURE_CUBE_MAP, m_iTexture);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Just level 0 is uploaded, so a mipmapping filter, GL's default here, would leave the texture
    // incomplete.
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    // Rows are 3n bytes without padding; under the default alignment of 4, n = 2 would be read as
    // 8 bytes a row instead of 6.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    // One buffer serves all six faces because glTexImage2D copies it before returning.
    std::vector<unsigned char> image(static_cast<size_t>(n) * n * 3);
    for (int face = 0; face < 6; ++face) {
        unsigned char* texel = image.data();
        for (int j = 0; j < n; ++j) {
            for (int i = 0; i < n; ++i) {
                double dir[3];
                faceDirection(face, i, j, n, dir);
                const double len = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
                for (int c = 0; c < 3; ++c)
                    *texel++ = componentByte(dir[c] / len);
            }
        }
        glTexImage2D(faces[face], 0, GL_RGB8, n, n, 0, GL_RGB, GL_UNSIGNED_BYTE, image.data());
    }
    glPopClientAttrib();
    glPopAttrib();
    ++s_iBuildCount;
}
