/*
 * Draws UTF-8 text onto a Canvas with stb_truetype. The constructor reads the whole font file into
 * a Face and sets face_ only after every step succeeds, so any failure leaves the lettering
 * unavailable: Measure then returns 0 and Draw does nothing. Measure and Draw walk the same code
 * points with the same advances and kerning, so the width Measure reports is how far Draw moves
 * the pen.
 */
#include "text_drawing.h"

#include <cmath>
#include <fstream>
#include <utility>
#include <vector>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace zuvola::pictures {

namespace {

// Decodes UTF-8 into code points; a malformed byte becomes U+FFFD so that a bad text still draws.
std::vector<int> CodePoints(std::string_view text) {
  std::vector<int> out;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte gives the sequence length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3 and
    // 11110xxx is 4; a continuation or invalid lead byte gives 0. For example, 0xE8 >> 4 is 14, so
    // its length is 3.
    const int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    // A bad lead byte, or a sequence cut off by the end of the text, yields one U+FFFD and skips
    // just that byte. Continuation bytes are never checked.
    if (length == 0 || i + length > text.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // The mask keeps the payload bits of the lead byte. For a length of 3, 0x7F >> 3 is 0x0F,
    // which keeps four bits.
    int code = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    out.push_back(code);
    i += length;
  }
  return out;
}

}  // namespace

struct Lettering::Face {
  // The font bytes must outlive info, because stbtt_InitFont keeps a pointer into this buffer.
  std::vector<unsigned char> fontBytes;
  stbtt_fontinfo info{};
};

Lettering::Lettering(const std::string& fontPath) {
  if (fontPath.empty()) return;
  // Opening with ate places the read position at the end, so tellg gives the file size.
  std::ifstream file(fontPath, std::ios::binary | std::ios::ate);
  if (!file) return;
  const std::streamsize size = file.tellg();
  if (size <= 0) return;
  auto face = std::make_unique<Face>();
  face->fontBytes.resize(static_cast<std::size_t>(size));
  file.seekg(0);
  if (!file.read(reinterpret_cast<char*>(face->fontBytes.data()), size)) return;
  // Index 0 selects the first font of a collection. A negative offset means the data is not a
  // font.
  const int offset = stbtt_GetFontOffsetForIndex(face->fontBytes.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&face->info, face->fontBytes.data(), offset)) return;
  face_ = std::move(face);
}

Lettering::~Lettering() = default;

bool Lettering::Available() const { return face_ != nullptr; }

float Lettering::Measure(std::string_view utf8, float pixelHeight) const {
  if (!face_) return 0;
  const float scale = stbtt_ScaleForPixelHeight(&face_->info, pixelHeight);
  const std::vector<int> codes = CodePoints(utf8);
  float width = 0;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&face_->info, codes[i], &advance, &bearing);
    width += advance * scale;
    if (i + 1 < codes.size()) width += stbtt_GetCodepointKernAdvance(&face_->info, codes[i], codes[i + 1]) * scale;
  }
  return width;
}

void Lettering::Draw(Canvas& canvas, std::string_view utf8, float x, float baselineY, float pixelHeight,
                     Rgba colour) const {
  if (!face_) return;
  const float scale = stbtt_ScaleForPixelHeight(&face_->info, pixelHeight);
  const std::vector<int> codes = CodePoints(utf8);
  // The baseline is rounded to a whole row, but the pen keeps its fraction. For example, a penX of
  // 10.3 gives whole 10 and shift 0.3, and stb renders that 0.3 into the glyph bitmap.
  const int baseline = static_cast<int>(std::lround(baselineY));
  float penX = x;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const int whole = static_cast<int>(std::floor(penX));
    const float shift = penX - whole;
    int width = 0, height = 0, offsetX = 0, offsetY = 0;
    unsigned char* glyph = stbtt_GetCodepointBitmapSubpixel(&face_->info, scale, scale, shift, 0, codes[i], &width,
                                                            &height, &offsetX, &offsetY);
    for (int gy = 0; gy < height; ++gy)
      for (int gx = 0; gx < width; ++gx)
        canvas.Blend(whole + offsetX + gx, baseline + offsetY + gy, colour, glyph[gy * width + gx] / 255.0f);
    stbtt_FreeBitmap(glyph, nullptr);
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&face_->info, codes[i], &advance, &bearing);
    penX += advance * scale;
    if (i + 1 < codes.size()) penX += stbtt_GetCodepointKernAdvance(&face_->info, codes[i], codes[i + 1]) * scale;
  }
}

}  // namespace zuvola::pictures
