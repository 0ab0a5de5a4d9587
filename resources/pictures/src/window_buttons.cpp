// The window-button strips: each holds the button's three looks side by side (normal, mouse over, pressed), at
// the x positions and widths the windows cut them with. The buttons sit on the windows' dark title bands, so the
// glyphs are white and the normal look has no background of its own.
#include <array>
#include <string>

#include "palette.h"
#include "pictures.h"

namespace zuvola::pictures {

namespace {

constexpr int kStripHeight = 26;

enum class ButtonGlyph { Menu, Minimize, Maximize, Close };

struct StripLayout {
  const char* fileName;
  ButtonGlyph glyph;
  std::array<int, 3> cutX;
  int cutWidth;
};

constexpr std::array<StripLayout, 4> kStrips{{
    {"imagelist.systembutton.menu.png", ButtonGlyph::Menu, {0, 29, 58}, 28},
    {"imagelist.systembutton.min.png", ButtonGlyph::Minimize, {0, 26, 52}, 25},
    {"imagelist.systembutton.max.png", ButtonGlyph::Maximize, {0, 32, 64}, 31},
    {"imagelist.systembutton.close.png", ButtonGlyph::Close, {0, 34, 68}, 31},
}};

enum class Look { Normal, Hover, Pressed };

Shape GlyphShape(ButtonGlyph glyph, Point c) {
  // Horizontal strokes are 2 pixels wide on whole pixel rows, so they stay sharp at the size they are shown.
  switch (glyph) {
    case ButtonGlyph::Menu:
      return Union(Union(Segment({c.x - 6, c.y - 4}, {c.x + 6, c.y - 4}, 2), Segment({c.x - 6, c.y}, {c.x + 6, c.y}, 2)),
                   Segment({c.x - 6, c.y + 4}, {c.x + 6, c.y + 4}, 2));
    case ButtonGlyph::Minimize:
      return Segment({c.x - 5.5f, c.y + 1}, {c.x + 5.5f, c.y + 1}, 2);
    case ButtonGlyph::Maximize:
      return Outline(RoundedRect(c.x - 5, c.y - 5, 10, 10, 1.5f), 1.8f);
    case ButtonGlyph::Close:
      return Union(Segment({c.x - 5, c.y - 5}, {c.x + 5, c.y + 5}, 1.8f),
                   Segment({c.x - 5, c.y + 5}, {c.x + 5, c.y - 5}, 1.8f));
  }
  return Circle(c, 0);
}

void DrawButtonLook(Canvas& canvas, const StripLayout& strip, int x, Look look) {
  const float width = static_cast<float>(strip.cutWidth);
  const bool close = strip.glyph == ButtonGlyph::Close;
  if (look != Look::Normal) {
    Rgba fill = WithAlpha(palette::kWhite, look == Look::Hover ? 0.18f : 0.30f);
    if (close) fill = look == Look::Hover ? palette::kCloseRed : palette::kCloseRedDeep;
    canvas.Fill(RoundedRect(x + 1.0f, 1.0f, width - 2, kStripHeight - 2.0f, 4), fill);
  }
  // The pressed look sinks the glyph by one pixel, as a pushed key does.
  const Point centre{x + width / 2, kStripHeight / 2.0f + (look == Look::Pressed ? 1.0f : 0.0f)};
  const float inkAlpha = look == Look::Normal ? 0.85f : 1.0f;
  canvas.Fill(GlyphShape(strip.glyph, centre), WithAlpha(palette::kWhite, inkAlpha));
}

}  // namespace

void DrawWindowButtonStrips(const PictureSink& sink) {
  for (const StripLayout& strip : kStrips) {
    Canvas canvas(strip.cutX[2] + strip.cutWidth, kStripHeight);
    const std::array<Look, 3> looks{Look::Normal, Look::Hover, Look::Pressed};
    for (std::size_t i = 0; i < looks.size(); ++i) DrawButtonLook(canvas, strip, strip.cutX[i], looks[i]);
    sink(std::string("systembutton/") + strip.fileName, canvas);
  }
}

}  // namespace zuvola::pictures
