// The font image as the game loads it (texs/font.tga: a strip of glyphs
// scanned, rebuilt into a grid texture, uploaded, one display list per
// code), then every printable code measured and drawn in the window. A font
// that loads has finite, non-negative text sizes.

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "gfx/font.h"
#include "math/exception.h"
#include "tests/fuzz/fuzz_game.h"

namespace {

std::string everyCode()
{
    std::string text;
    for (int c = 1; c < 256; ++c)
        text += static_cast<char>(c);
    return text + "\u00b7 \u2014";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::enterGameFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::writeFile("font.tga", data, size);
    std::unique_ptr<CFont> font;
    try {
        font.reset(new CFont("font.tga", true));
    } catch (const CException&) {
        return 0;
    }
    static const std::string text = everyCode();
    double width = -1, height = -1;
    font->measureText(0.05, text.c_str(), width, height);
    fuzz::check(std::isfinite(width) && width >= 0 && std::isfinite(height) && height >= 0,
                "a loaded font measures a text outside the finite sizes");
    glClear(GL_COLOR_BUFFER_BIT);
    font->drawText(-1, -1, 0.05, text.c_str());
    font->drawText(-1, 0, 0.1, "Vorbix\n0123456789", 8);
    SDL_GL_SwapBuffers();
    return 0;
}
