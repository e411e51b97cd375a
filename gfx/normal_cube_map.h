#ifndef VORBIX_GFX_NORMAL_CUBE_MAP_H
#define VORBIX_GFX_NORMAL_CUBE_MAP_H

// A cube-map texture whose texel in every direction holds that direction as a
// unit vector packed into RGB: looking an interpolated vector up renormalises it
// per pixel without any arithmetic in the fragment stage.
class CNormalCubeMap {
public:
    // Builds and uploads the six faces (the GL context must be current).
    explicit CNormalCubeMap(int faceSize);

    unsigned int getTexture() const { return m_iTexture; }
    int getFaceSize() const { return m_iFaceSize; }

    // The unnormalised direction through texel (i, j) of face (0..5 = +X, -X,
    // +Y, -Y, +Z, -Z) of an n x n face, following the OpenGL face conventions.
    static void faceDirection(int face, int i, int j, int n, double dir[3]);
    // One unit-vector component in -1..1 packed as trunc(128 c + 127).
    static unsigned char componentByte(double c);
    // How many cube maps this process has built (each bump class builds one).
    static int buildCount() { return s_iBuildCount; }

    CNormalCubeMap(const CNormalCubeMap&) = delete;
    CNormalCubeMap& operator=(const CNormalCubeMap&) = delete;

private:
    unsigned int m_iTexture;
    int m_iFaceSize;

    static int s_iBuildCount;
};

#endif
