// texgen: writes every texture of the game into one directory.
//
//   texgen OUTPUT_DIR [--font FILE.ttf]
//
// The output is a pure function of the program (fixed seeds, no clock), so
// two runs write the same bytes. The build runs it into <game dir>/texs.

#include "tools/texgen/generators.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace {

const char* const DEFAULT_FONTS[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans-Bold.ttf",
};

struct COutput {
    const char* m_szName;
    std::function<CImage()> m_Make;
};

bool fileReadable(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

std::string findFont()
{
    for (const char* f : DEFAULT_FONTS)
        if (fileReadable(f))
            return f;
    return DEFAULT_FONTS[0];
}

int usage()
{
    std::fprintf(stderr, "usage: texgen OUTPUT_DIR [--font FILE.ttf]\n");
    return 2;
}

}

int main(int argc, char** argv)
{
    std::string outDir, fontFile;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--font") == 0) {
            if (i + 1 >= argc)
                return usage();
            fontFile = argv[++i];
        } else if (argv[i][0] == '-' || !outDir.empty()) {
            return usage();
        } else {
            outDir = argv[i];
        }
    }
    if (outDir.empty())
        return usage();
    if (fontFile.empty())
        fontFile = findFont();

    // The game lights its surfaces with up to three additive passes plus an
    // ambient term: colour maps that are lit are made darker by this much so
    // that the sum stays below white and the relief keeps its contrast.
    const auto lit = [](CImage (*make)(), float exposure) {
        return [make, exposure] {
            CImage image = make();
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    image.at(x, y) = image.at(x, y) * exposure;
            return image;
        };
    };

    // This list is repeated as the build's OUTPUT list in CMakeLists.txt.
    const std::vector<COutput> outputs = {
        // The floor stays dark so that the entities on it are the brightest,
        // most saturated things in view.
        {"sol.tga", lit(makeFloor, 0.5f)},
        {"sol_alpha.tga", makeFloorAlpha},
        {"pillar_big.tga", lit(makePillarBig, 0.7f)},
        {"pillar.tga", lit(makePillar, 0.7f)},
        {"fence.tga", lit(makeFence, 0.7f)},
        {"mireloft_relief.tga", makeLogo},
        {"mireloft_relief_alpha.tga", makeLogoAlpha},
        {"hero.tga", lit(makeHero, 0.9f)},
        {"hero_alpha.tga", makeHeroAlpha},
        {"ball.tga", lit(makeBall, 0.85f)},
        {"ball_alpha.tga", makeBallAlpha},
        {"monster.tga", lit(makeMonster, 0.8f)},
        {"monster_alpha.tga", makeMonsterAlpha},
        {"monster_cover.tga", lit(makeMonsterCover, 0.9f)},
        {"monster_cover_alpha.tga", makeMonsterCoverAlpha},
        {"cV.tga", [] { return makeLetterColour('V'); }},
        {"cO.tga", [] { return makeLetterColour('O'); }},
        {"cR.tga", [] { return makeLetterColour('R'); }},
        {"cB.tga", [] { return makeLetterColour('B'); }},
        {"cI.tga", [] { return makeLetterColour('I'); }},
        {"cX.tga", [] { return makeLetterColour('X'); }},
        {"V.tga", [] { return makeLetterRelief('V'); }},
        {"O.tga", [] { return makeLetterRelief('O'); }},
        {"R.tga", [] { return makeLetterRelief('R'); }},
        {"B.tga", [] { return makeLetterRelief('B'); }},
        {"I.tga", [] { return makeLetterRelief('I'); }},
        {"X.tga", [] { return makeLetterRelief('X'); }},
        {"font.tga", [&fontFile] { return makeFont(fontFile); }},
    };

    for (const COutput& o : outputs) {
        const std::string path = outDir + "/" + o.m_szName;
        try {
            if (!o.m_Make().writeTga(path)) {
                std::fprintf(stderr, "texgen: cannot write %s\n", path.c_str());
                return 1;
            }
        } catch (const std::exception& e) {
            std::fprintf(stderr, "texgen: %s: %s\n", o.m_szName, e.what());
            return 1;
        }
    }
    return 0;
}
