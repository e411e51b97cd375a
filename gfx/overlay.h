#ifndef VORBIX_GFX_OVERLAY_H
#define VORBIX_GFX_OVERLAY_H

// The 2D space of every overlay: x from 0 (left) to 1 (right), y from 0
// (top) to 1 (bottom), no depth test, no lighting, white.

#include <string>
#include <vector>

class CFont;

// Saves the enable, colour-buffer and current state and the projection,
// model-view and texture matrices, then sets up the overlay space. Every
// beginOverlay is paired with an endOverlay.
void beginOverlay();
void endOverlay();

// An untextured quad with its top-left corner at (x, y).
void drawOverlayQuad(double x, double y, double width, double height);

// Text helpers over the game's font, sizes being glyph heights.
double overlayTextWidth(const CFont& font, double size, const char* text);
double overlayTextHeight(const CFont& font, double size, const char* text);
void drawCentredText(const CFont& font, double y, double size, const char* text);
// Centred both ways.
void drawMiddleText(const CFont& font, double size, const char* text);

// Centred at y, at `size` or smaller when that would be wider than
// maxWidth; returns the size used.
double drawFittedText(const CFont& font, double y, double size, const char* text, double maxWidth);

// The text broken at spaces into lines no wider than maxWidth at this size;
// a single word wider than that keeps a line of its own, and an em dash
// standing alone stays at the end of the line before it.
std::vector<std::string> wrapText(const CFont& font, double size, const std::string& text, double maxWidth);

// A dark, half-transparent panel with a thin light frame, under a text box.
void drawOverlayPanel(double x, double y, double width, double height, double opacity = 0.85);

#endif
