// The pictograms of the six navigation items and the program's mark. The navigation icons and the welcome picture
// draw them from the same code, so the same file kind looks the same everywhere.
#pragma once

#include "canvas.h"

namespace zuvola::pictures {

enum class Pictogram { Movie, Image, Pdf, Word, Ppt, About };

// The colours of a pictogram's tile, top and bottom of its gradient.
struct TileColours {
  Rgba top;
  Rgba bottom;
};
TileColours TileColoursOf(Pictogram kind);

// Draws a pictogram in a size x size square at (left, top) with the given ink.
void DrawPictogram(Canvas& canvas, Pictogram kind, float left, float top, float size, Rgba ink);

// Draws a rounded tile in the pictogram's colours with the pictogram in white on it; shadow adds a soft drop
// shadow below the tile.
void DrawPictogramTile(Canvas& canvas, Pictogram kind, float left, float top, float size, bool shadow);

// The program's mark: a "Z" between four corner brackets that point at it. squeeze (0..1) moves the brackets
// towards the centre, which the logo animation uses to make the mark breathe.
void DrawMark(Canvas& canvas, float left, float top, float size, float squeeze, Rgba ink);

// The mark on its navy tile, as the logo and the welcome picture show it.
void DrawMarkTile(Canvas& canvas, float left, float top, float size, float squeeze);

}  // namespace zuvola::pictures
