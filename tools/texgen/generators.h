#ifndef VORBIX_TOOLS_TEXGEN_GENERATORS_H
#define VORBIX_TOOLS_TEXGEN_GENERATORS_H

#include "tools/texgen/image.h"

#include <string>

// Every picture the game reads from texs/. Colour maps are lit by bump
// shaders that derive the normal map from the brightness, so each one keeps
// its relief in the brightness; the *_alpha maps are greyscale (the game
// reads their red byte).

// Arena surfaces.
CImage makeFloor();
CImage makeFloorAlpha();
CImage makePillarBig();
CImage makePillar();
CImage makeFence();

// Sphere maps: u = longitude (x), v = latitude from the south pole (top row)
// to the north pole.
CImage makeHero();
CImage makeHeroAlpha();
CImage makeBall();
CImage makeBallAlpha();
CImage makeMonster();
CImage makeMonsterAlpha();
CImage makeMonsterCover();
CImage makeMonsterCoverAlpha();

// Intro relief and the title letters ('V', 'O', 'R', 'B', 'I', 'X').
CImage makeLogo();
CImage makeLogoAlpha();
CImage makeLetterColour(char letter);
CImage makeLetterRelief(char letter);

// The glyph strip '!'..'~' rendered from a TrueType font; throws
// std::runtime_error when the font cannot be read or a glyph breaks the
// strip's layout rules.
CImage makeFont(const std::string& fontFile);

#endif
