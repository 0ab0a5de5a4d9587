// The characters that a font's codes stand for, as a reader tells them when the user searches or copies the text:
// by the font's Unicode map where it has one, otherwise by the names its encoding gives the glyphs.
#pragma once

#include <qpdf/QPDFObjectHandle.hh>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zuvola::pdftool::detail {

// A range of codes of one length: each byte of a code lies between the bytes of low and high at its place.
struct CodeRange {
  std::string low, high;
};

// What a CMap's text says: the ranges of its codes (begincodespacerange), and for a Unicode map the characters of
// each code (beginbfchar, beginbfrange). A range maps its codes to consecutive characters from its first, or to the
// strings of an array one by one.
struct UnicodeMap {
  std::vector<CodeRange> codeSpace;
  std::map<std::uint32_t, std::u32string> codes;
  struct Range {
    std::uint32_t low = 0, high = 0;
    std::u32string first;  // the characters of `low`; each later code adds one to the last of them
  };
  std::vector<Range> ranges;  // in the order of their first codes

  // The characters of the code, empty when the map does not name it.
  std::u32string Find(std::uint32_t code) const;
};

// Reads a CMap's text. Operands it does not understand are passed over; a damaged map gives what it could read.
UnicodeMap ParseUnicodeMap(std::string_view text);

// The characters that a glyph name stands for by the Adobe Glyph List and its forms ("uni0416", "u1F600",
// "f_f_i", "a.sc"): empty for a name that tells nothing, such as "g17".
std::u32string GlyphNameCharacters(std::string_view name);

// The character of a code in one of the base encodings of simple fonts ("/WinAnsiEncoding", "/MacRomanEncoding",
// "/StandardEncoding"): 0 where the encoding has no glyph for it or is none of these.
char32_t BaseEncodingCharacter(std::string_view encoding, unsigned char code);

// The font's name without the six letters of a subset ("ABCDEF+Times-Roman"), so that a font that was subset anew
// is the same font.
std::string FontKey(QPDFObjectHandle font);

// One font of a page's resources, read once: how its shown strings split into codes and what each code stands for.
class FontCharacters {
 public:
  explicit FontCharacters(QPDFObjectHandle font);

  // Calls `character` for each character that the string shown in the font stands for; codes whose characters a
  // reader cannot tell give none.
  void Decode(std::string_view bytes, const std::function<void(char32_t)>& character) const;

  // Whether a reader would tell one of this font's codes otherwise than the same code of `source`, among the codes
  // that this font has (a simple font's codes with a width, or with characters if it has no widths, those that a composite font's Unicode
  // map names) and that `source` tells.
  bool TellsOtherwise(const FontCharacters& source) const;

 private:
  // The characters of one code, empty when a reader cannot tell them.
  std::u32string CodeCharacters(std::uint32_t code) const;

  // How many bytes the code at the start of `bytes` has.
  std::size_t CodeLength(std::string_view bytes) const;

  bool simple_ = true;          // one-byte codes (every font but the composite Type0)
  bool knownCodes_ = true;      // a composite font whose code lengths are known
  std::vector<CodeRange> codeSpace_;  // a composite font's code ranges, other than the two-byte Identity
  UnicodeMap unicode_;          // the font's Unicode map, if any
  std::u32string encoding_[256];  // a simple font's characters by its encoding, where the encoding names them
  bool drawn_[256] = {};          // a simple font's codes whose widths give them a glyph
};

}  // namespace zuvola::pdftool::detail
