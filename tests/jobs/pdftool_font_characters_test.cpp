// What PdfTool tells of a font's characters: the Unicode maps, the glyph names and the encodings that readers read
// when the user searches or copies a page's text.
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <string>
#include <vector>

#include "pdftool/detail/font_characters.h"

namespace zuvola::testing {
namespace {

using pdftool::detail::FontCharacters;
using pdftool::detail::GlyphNameCharacters;
using pdftool::detail::ParseUnicodeMap;

TEST(PdfToolFontCharacters, GlyphNamesTellTheirCharactersByTheListAndItsForms) {
  const std::vector<std::pair<std::string, std::u32string>> cases = {
      {"A", U"A"},
      {"angbracketleft", U""},  // a TeX name that the list does not hold
      {"angleleft", U"\u2329"},
      {"fi", U"\uFB01"},
      {"f_f_i", U"ffi"},
      {"a.sc", U"a"},
      {"uni0416", U"\u0416"},
      {"uni00410042", U"AB"},
      {"u1F600", U"\U0001F600"},
      {"uniD800", U""},  // half of a surrogate pair is no character
      {"uni041", U""},
      {"g17", U""},
      {"f_g17", U""},
      {"", U""},
  };
  for (const auto& [name, characters] : cases) EXPECT_EQ(GlyphNameCharacters(name), characters) << name;
}

TEST(PdfToolFontCharacters, AUnicodeMapGivesEachCodeItsCharacters) {
  const auto map = ParseUnicodeMap(
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /A-B def\n"
      "2 begincodespacerange <00> <80> <8140> <FEFE> endcodespacerange\n"
      "3 beginbfchar <01> <0041> <02> <D83DDE00> <03> <00660069> endbfchar\n"
      "2 beginbfrange <10> <12> <0061> <8141> <8143> [<0031> <0032>] endbfrange % a comment <99> <0041>\n"
      "1 beginbfchar <04> /alpha endbfchar endcmap CMapName currentdict /CMap defineresource pop end end");
  ASSERT_EQ(map.codeSpace.size(), 2u);
  EXPECT_EQ(map.codeSpace[1].low, "\x81\x40");
  const std::vector<std::pair<std::uint32_t, std::u32string>> cases = {
      {0x01, U"A"},   {0x02, U"\U0001F600"}, {0x03, U"fi"}, {0x04, U"\u03B1"}, {0x10, U"a"}, {0x12, U"c"},
      {0x13, U""},    {0x8141, U"1"},        {0x8142, U"2"}, {0x8143, U""},    {0x99, U""},
  };
  for (const auto& [code, characters] : cases) EXPECT_EQ(map.Find(code), characters) << std::hex << code;
  // A damaged map gives what could be read before the damage.
  EXPECT_EQ(ParseUnicodeMap("1 beginbfchar <01> <0041> <02> endbfchar").Find(1), U"A");
  EXPECT_TRUE(ParseUnicodeMap("beginbfrange <01> ] <02>").ranges.empty());
}

TEST(PdfToolFontCharacters, AFontsStringsReadAsItsMapOrItsEncodingTellThem) {
  QPDF pdf;
  pdf.emptyPDF();
  auto map = [&](const std::string& text) {
    return pdf.makeIndirectObject(QPDFObjectHandle::newStream(&pdf, text));
  };
  auto font = [&](const std::string& dictionary, const std::string& unicode = "") {
    QPDFObjectHandle object = QPDFObjectHandle::parse(dictionary);
    if (!unicode.empty()) object.replaceKey("/ToUnicode", map(unicode));
    return object;
  };
  auto read = [](const FontCharacters& characters, const std::string& bytes) {
    std::u32string text;
    characters.Decode(bytes, [&](char32_t c) { text += c; });
    return text;
  };
  struct Case {
    const char* name;
    QPDFObjectHandle font;
    std::string shown;
    std::u32string read;
  };
  const Case cases[] = {
      // The map comes first; a code that it does not name reads by the encoding.
      {"a map and an encoding",
       font("<< /Subtype /Type1 /Encoding /WinAnsiEncoding >>", "1 beginbfchar <68> <27E8> endbfchar"), "h\x68i\x80",
       U"\u27E8\u27E8i\u20AC"},
      {"the differences to the base encoding",
       font("<< /Subtype /Type1 /Encoding << /BaseEncoding /MacRomanEncoding /Differences [65 /uni0416 /g7] >> >>"),
       "ABC\x8a", U"\u0416C\u00E4"},
      // Without a base encoding named, a symbolic font's other codes are its program's own, which are not known.
      {"a symbolic font's differences",
       font("<< /Subtype /Type1 /Encoding << /Differences [65 /A] >> /FontDescriptor << /Flags 4 >> >>"), "AB", U"A"},
      {"a non-symbolic font's differences",
       font("<< /Subtype /Type1 /Encoding << /Differences [65 /B] >> /FontDescriptor << /Flags 32 >> >>"), "A'B",
       U"B\u2019B"},
      {"no encoding and no map", font("<< /Subtype /TrueType >>"), "AB", U""},
      {"two-byte codes", font("<< /Subtype /Type0 /Encoding /Identity-H >>", "1 beginbfrange <0001> <0003> <0041> endbfrange"),
       std::string("\x00\x02\x00\x09\x00\x01", 6), U"BA"},
      // A composite font's codes have the lengths of its map's code ranges.
      {"codes of mixed lengths",
       font("<< /Subtype /Type0 /Encoding /90ms-RKSJ-H >>",
            "2 begincodespacerange <00> <80> <8140> <9FFC> endcodespacerange "
            "2 beginbfchar <41> <0041> <8140> <3000> endbfchar"),
       "A\x81\x40" "A", U"A\u3000A"},
      {"a composite font whose codes are not known", font("<< /Subtype /Type0 /Encoding /90ms-RKSJ-H >>"), "AB",
       U""},
  };
  for (const Case& c : cases) EXPECT_EQ(read(FontCharacters(c.font), c.shown), c.read) << c.name;

  // A font that Ghostscript wrote reads otherwise than the source's only where one of its own glyphs does.
  const FontCharacters source(font("<< /Subtype /Type1 >>", "1 beginbfrange <20> <7E> <0020> endbfrange"));
  EXPECT_FALSE(FontCharacters(font("<< /Subtype /Type1 /Encoding /WinAnsiEncoding /FirstChar 65 /Widths [500] >>"))
                   .TellsOtherwise(source));
  EXPECT_TRUE(FontCharacters(font("<< /Subtype /Type1 /FirstChar 65 /Widths [500] >>",
                                  "1 beginbfchar <41> <00EF> endbfchar"))
                  .TellsOtherwise(source));
}

}  // namespace
}  // namespace zuvola::testing
