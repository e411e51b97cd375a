#ifndef VORBIX_TESTS_SUPPORT_GL_WINDOW_H
#define VORBIX_TESTS_SUPPORT_GL_WINDOW_H

#include <vector>

// A real SDL window with a real Mesa context (the test command runs under
// Xvfb), set up as the game sets up its own: 8-bit RGBA, 16-bit depth,
// 8-bit stencil, double buffer; the extension loader and the capability
// table are initialised.
class CTestWindow {
public:
    explicit CTestWindow(int width = 256, int height = 256);
    ~CTestWindow();

    int width() const { return m_iWidth; }
    int height() const { return m_iHeight; }

    // Reads one RGBA pixel of the back buffer (read before any swap: after a
    // swap the back buffer is undefined on this stack). y counts from the bottom.
    std::vector<unsigned char> readPixel(int x, int y) const;

private:
    int m_iWidth, m_iHeight;
};

#endif
