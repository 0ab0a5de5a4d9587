// Optional lettering in the pictures. The font is read at build time when it is present; without it the pictures
// are drawn without their texts, so the build never depends on the font.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "canvas.h"

namespace zuvola::pictures {

class Lettering {
 public:
  // Loads the first face of a TrueType file or collection. An empty path or an unreadable file leaves the
  // lettering unavailable.
  explicit Lettering(const std::string& fontPath);
  ~Lettering();
  Lettering(const Lettering&) = delete;
  Lettering& operator=(const Lettering&) = delete;

  bool Available() const;

  // The advance width of a UTF-8 text at the given pixel height; 0 when unavailable.
  float Measure(std::string_view utf8, float pixelHeight) const;

  // Draws a UTF-8 text with its baseline at y, starting at x. Does nothing when unavailable.
  void Draw(Canvas& canvas, std::string_view utf8, float x, float baselineY, float pixelHeight, Rgba colour) const;

 private:
  struct Face;
  std::unique_ptr<Face> face_;
};

}  // namespace zuvola::pictures
