/*
 * Builds each navigation pictogram and the program's mark from canvas shapes on a 24-unit grid,
 * scaled to the requested square. DrawPictogram picks the shape for a kind and fills it in one
 * ink. DrawPictogramTile lays an optional soft shadow, the kind's gradient tile and a light rim,
 * then places the pictogram inset on top. DrawMarkTile does the same for the mark, whose brackets
 * move with the squeeze value.
 */
#include "pictograms.h"

#include <numbers>

#include "palette.h"

namespace zuvola::pictures {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Pictograms are designed on a 24 x 24 grid, as icon sets usually are, and scaled to the size asked for.
struct Grid {
  // unit is the pixel size of one grid step, which is size / 24.
  float left, top, unit;

  Point At(float x, float y) const { return {left + x * unit, top + y * unit}; }
  float Len(float v) const { return v * unit; }

  Shape Line(float x0, float y0, float x1, float y1, float width) const {
    return Segment(At(x0, y0), At(x1, y1), Len(width));
  }
  Shape Rect(float x0, float y0, float x1, float y1, float radius) const {
    return RoundedRect(left + x0 * unit, top + y0 * unit, (x1 - x0) * unit, (y1 - y0) * unit, Len(radius));
  }
};

constexpr float kStroke = 2.0f;

Shape MovieShape(const Grid& g) {
  Shape screen = Outline(g.Rect(3, 5, 21, 19, 3), g.Len(kStroke));
  Shape play = Polygon({g.At(10, 8.8f), g.At(15.6f, 12), g.At(10, 15.2f)});
  return Union(std::move(screen), std::move(play));
}

Shape ImageShape(const Grid& g) {
  Shape frame = Outline(g.Rect(3, 5, 21, 19, 3), g.Len(kStroke));
  Shape hills = Polygon({g.At(6, 17), g.At(10, 11.5f), g.At(13.2f, 15), g.At(15.4f, 12.8f), g.At(18, 17)});
  Shape sun = Circle(g.At(16, 9.2f), g.Len(1.8f));
  return Union(Union(std::move(frame), std::move(hills)), std::move(sun));
}

Shape PdfShape(const Grid& g) {
  // The page outline has its top-right corner cut off, and the fold lines draw the dog-ear inside
  // that cut.
  Shape page = Outline(Polygon({g.At(6, 3), g.At(14, 3), g.At(19, 8), g.At(19, 21), g.At(6, 21)}), g.Len(kStroke));
  Shape fold = Union(g.Line(14, 3, 14, 8, kStroke), g.Line(14, 8, 19, 8, kStroke));
  Shape lines = Union(g.Line(9.5f, 13, 15.5f, 13, kStroke), g.Line(9.5f, 17, 13.5f, 17, kStroke));
  return Union(Union(std::move(page), std::move(fold)), std::move(lines));
}

Shape WordShape(const Grid& g) {
  constexpr float w = 2.4f;
  // Four strokes form a W. Each stroke starts where the previous one ends, so the round segment
  // ends make round joins.
  return Union(Union(g.Line(4.5f, 6, 8.2f, 18, w), g.Line(8.2f, 18, 12, 8.5f, w)),
               Union(g.Line(12, 8.5f, 15.8f, 18, w), g.Line(15.8f, 18, 19.5f, 6, w)));
}

Shape PptShape(const Grid& g) {
  constexpr float w = 2.4f;
  Shape stem = g.Line(8, 5.5f, 8, 18.5f, w);
  Shape bowl = Union(Union(g.Line(8, 5.5f, 12.5f, 5.5f, w), g.Line(8, 13.5f, 12.5f, 13.5f, w)),
                     Arc(g.At(12.5f, 9.5f), g.Len(4), g.Len(w), -kPi / 2, kPi));
  return Union(std::move(stem), std::move(bowl));
}

Shape AboutShape(const Grid& g) {
  Shape ring = Ring(g.At(12, 12), g.Len(9), g.Len(kStroke));
  Shape dot = Circle(g.At(12, 7.8f), g.Len(1.5f));
  Shape stem = g.Line(12, 11, 12, 16.5f, 2.4f);
  return Union(Union(std::move(ring), std::move(dot)), std::move(stem));
}

}  // namespace

TileColours TileColoursOf(Pictogram kind) {
  switch (kind) {
    case Pictogram::Movie: return {Rgb(140, 108, 255), Rgb(98, 64, 222)};
    case Pictogram::Image: return {Rgb(52, 211, 153), Rgb(16, 163, 110)};
    case Pictogram::Pdf: return {Rgb(255, 107, 107), Rgb(214, 48, 49)};
    case Pictogram::Word: return {Rgb(72, 149, 239), Rgb(30, 96, 206)};
    case Pictogram::Ppt: return {Rgb(255, 159, 67), Rgb(232, 106, 23)};
    case Pictogram::About: return {Rgb(45, 212, 224), Rgb(14, 156, 218)};
  }
  // Reached only for a value outside the six listed kinds.
  return {palette::kNavyLight, palette::kNavy};
}

void DrawPictogram(Canvas& canvas, Pictogram kind, float left, float top, float size, Rgba ink) {
  // At size 24 one grid unit is one pixel; a 26.4-pixel square makes it 1.1 pixels.
  const Grid g{left, top, size / 24};
  switch (kind) {
    case Pictogram::Movie: canvas.Fill(MovieShape(g), ink); break;
    case Pictogram::Image: canvas.Fill(ImageShape(g), ink); break;
    case Pictogram::Pdf: canvas.Fill(PdfShape(g), ink); break;
    case Pictogram::Word: canvas.Fill(WordShape(g), ink); break;
    case Pictogram::Ppt: canvas.Fill(PptShape(g), ink); break;
    case Pictogram::About: canvas.Fill(AboutShape(g), ink); break;
  }
}

void DrawPictogramTile(Canvas& canvas, Pictogram kind, float left, float top, float size, bool shadow) {
  const float radius = size * 0.26f;
  if (shadow) {
    // The shadow is the tile moved down by 5% of its size with a feather of 12%. A 40-pixel tile
    // therefore casts it 2 pixels down with a 4.8-pixel soft edge.
    canvas.Fill(RoundedRect(left, top + size * 0.05f, size, size, radius), WithAlpha(palette::kShadow, 0.35f),
                size * 0.12f);
  }
  const TileColours colours = TileColoursOf(kind);
  canvas.Fill(RoundedRect(left, top, size, size, radius),
              LinearGradient({left, top}, colours.top, {left, top + size}, colours.bottom));
  // A faint light edge along the top makes the tile read as slightly raised.
  canvas.Fill(Outline(RoundedRect(left + 0.5f, top + 0.5f, size - 1, size - 1, radius), 1.0f),
              LinearGradient({left, top}, WithAlpha(palette::kWhite, 0.35f), {left, top + size * 0.5f},
                             WithAlpha(palette::kWhite, 0.0f)));
  // The pictogram sits 17% in from each side, so a 40-pixel tile gives a 6.8-pixel margin and a
  // 26.4-pixel pictogram.
  const float inset = size * 0.17f;
  DrawPictogram(canvas, kind, left + inset, top + inset, size - 2 * inset, palette::kWhite);
}

void DrawMark(Canvas& canvas, float left, float top, float size, float squeeze, Rgba ink) {
  const Grid g{left, top, size / 24};
  constexpr float w = 2.2f;
  // The Z is three strokes: a top bar, a diagonal from top right to bottom left, and a bottom bar.
  canvas.Fill(Union(Union(g.Line(8.6f, 8.6f, 15.4f, 8.6f, w), g.Line(15.4f, 8.6f, 8.6f, 15.4f, w)),
                    g.Line(8.6f, 15.4f, 15.4f, 15.4f, w)),
              ink);
  // Each bracket's corner points at the centre; squeezing pulls the four of them in.
  const float c = 4.6f + 1.0f * squeeze;
  const float arm = 3.0f;
  for (const auto& [sx, sy] : {std::pair{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}}) {
    // Each corner sits c units in from the grid's edge. Squeeze 0 puts the corners at 4.6 and
    // 19.4, and squeeze 1 puts them at 5.6 and 18.4. The arms run 3 units outward from the corner
    // along both axes, so the corner faces the centre.
    const float cx = 12 + sx * (12 - c);
    const float cy = 12 + sy * (12 - c);
    canvas.Fill(Union(g.Line(cx, cy, cx + sx * arm, cy, w), g.Line(cx, cy, cx, cy + sy * arm, w)), ink);
  }
}

void DrawMarkTile(Canvas& canvas, float left, float top, float size, float squeeze) {
  const float radius = size * 0.25f;
  canvas.Fill(RoundedRect(left, top, size, size, radius),
              LinearGradient({left, top}, palette::kNavyLight, {left + size, top + size}, palette::kNavy));
  canvas.Fill(Outline(RoundedRect(left + 0.5f, top + 0.5f, size - 1, size - 1, radius), 1.0f),
              LinearGradient({left, top}, WithAlpha(palette::kSkyLight, 0.6f), {left + size, top + size},
                             WithAlpha(palette::kSky, 0.1f)));
  // A 14% inset leaves the mark on a 128-pixel tile a 92.16-pixel square.
  const float inset = size * 0.14f;
  DrawMark(canvas, left + inset, top + inset, size - 2 * inset, squeeze, palette::kWhite);
}

}  // namespace zuvola::pictures
