#ifndef VORBIX_TOOLS_TEXGEN_LETTERS_H
#define VORBIX_TOOLS_TEXGEN_LETTERS_H

// The game's own lettering: the six capitals of the name as signed distance
// fields in a unit box (x right, y down; negative inside), so the title
// letters and the intro logo share their shapes and can be bevelled at any
// size. Other characters are empty (a large positive distance).
float letterDistance(char letter, float x, float y);

#endif
