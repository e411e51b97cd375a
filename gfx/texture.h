#ifndef VORBIX_GFX_TEXTURE_H
#define VORBIX_GFX_TEXTURE_H

// The game's image library: images in memory, TGA/JPEG/PPM readers, the TGA
// writer, alpha rules, normal maps, upload to OpenGL and read-back.
// Failures throw CException with messages beginning "libTexture" or naming the file.

class CTexture {
public:
    // Gives the alpha byte of one pixel.
    class alpha_functor {
    public:
        virtual ~alpha_functor() {}
        virtual unsigned char operator()(unsigned char r, unsigned char g, unsigned char b) const = 0;
    };
    class alpha_zero : public alpha_functor {
    public:
        unsigned char operator()(unsigned char, unsigned char, unsigned char) const override { return 0; }
    };
    class alpha_one : public alpha_functor {
    public:
        unsigned char operator()(unsigned char, unsigned char, unsigned char) const override { return 255; }
    };
    class alpha_const : public alpha_functor {
    public:
        explicit alpha_const(unsigned char value) : m_iValue(value) {}
        unsigned char operator()(unsigned char, unsigned char, unsigned char) const override { return m_iValue; }
    private:
        unsigned char m_iValue;
    };
    class alpha_color : public alpha_functor {
    public:
        alpha_color(int tolerance, int r, int g, int b) : m_iTolerance(tolerance), m_iR(r), m_iG(g), m_iB(b) {}
        unsigned char operator()(unsigned char r, unsigned char g, unsigned char b) const override;
    private:
        int m_iTolerance, m_iR, m_iG, m_iB;
    };

    CTexture();
    // Reference texture: wraps pixels it does not own.
    CTexture(const char* name, int width, int height, bool alpha, unsigned char* data);
    virtual ~CTexture();

    virtual void load() {}
    virtual void unload();
    virtual void setAlphaFromColor(unsigned char r, unsigned char g, unsigned char b, unsigned char tolerance);
    virtual void setAlphaMap(const CTexture& map);

    void applyAlpha(const alpha_functor& functor);
    void loadAlphaMap(const char* file);
    void computeNormalMap(double scale);

    int bytesPerPixel() const { return m_bAlpha ? 4 : 3; }
    // Copies the name, cut to what m_szName holds; false when it was cut.
    bool setName(const char* name);
    // Makes pixels allocated with new[] this texture's own, freeing what it
    // owned before (a wrapped buffer is left to its owner).
    void adoptData(unsigned char* data, bool alpha);

    char m_szName[256];
    unsigned char* m_pData;
    int m_iWidth;
    int m_iHeight;
    bool m_bLoaded;
    bool m_bAlpha;
    bool m_bDataOwner;

    CTexture(const CTexture&) = delete;
    CTexture& operator=(const CTexture&) = delete;
};

class CTextureTGA : public CTexture {
public:
    explicit CTextureTGA(const char* file);
    CTextureTGA(const char* name, int width, int height, bool alpha, unsigned char* data)
        : CTexture(name, width, height, alpha, data) {}
    void load() override;
    void write(const char* file);
};

class CTexturePPM : public CTexture {
public:
    explicit CTexturePPM(const char* file);
    void load() override;
};

class CTextureJPG : public CTexture {
public:
    explicit CTextureJPG(const char* file);
    void load() override;
    int m_iRowBytes = 0;
};

// Images larger than this on either side, or with more pixels in all, are
// taken for a corrupt header (the game's own are at most 1024 a side).
const int TEXTURE_MAX_SIDE = 16384;
const long long TEXTURE_MAX_PIXELS = 4096LL * 4096LL;

// Throws CException naming `name` when a picture of width x height is more
// than the game uploads: a side above what the driver takes
// (GL_MAX_TEXTURE_SIZE) or above TEXTURE_MAX_SIDE, or more pixels than
// TEXTURE_MAX_PIXELS. Every upload checks it; so does whatever derives a
// picture's size from a file's content before building it.
void requireUploadableSize(const char* name, int width, int height);

CTexture* loadTexture(const char* file);
void saveTexture(const CTexture& texture, const char* file);
unsigned int gltexUpload(const CTexture& texture);
unsigned int gltexLoad(const char* file);
CTexture* gltexTextureFromId(unsigned int textureId, unsigned int format);
CTexture* gltexTextureFromScreen(unsigned int format);

// Converts relative paths to the host's directory separator.
class OSAdapter {
public:
    static char* convertPath(const char* path);
    static void convertPathInPlace(char* path);
private:
    static char s_szBuffer[1024];
};

#endif
