#include "pdftool/detail/font_characters.h"

#include <qpdf/Buffer.hh>

#include <algorithm>
#include <exception>
#include <memory>

#include "pdftool/detail/content_scan.h"

namespace zuvola::pdftool::detail {
namespace {

bool IsWhite(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }

// A CMap's text as the tokens the maps are made of: hexadecimal strings (their bytes, marked by a leading '<'),
// the brackets of arrays, and words; names, numbers and literal strings are words too, as nothing here needs them.
class CMapTokens {
 public:
  explicit CMapTokens(std::string_view text) : text_(text) {}

  // The next token, or "" at the end.
  std::string Next() {
    while (at_ < text_.size()) {
      char c = text_[at_];
      if (IsWhite(c)) {
        ++at_;
      } else if (c == '%') {
        while (at_ < text_.size() && text_[at_] != '\n' && text_[at_] != '\r') ++at_;
      } else if (c == '<' && at_ + 1 < text_.size() && text_[at_ + 1] != '<') {
        return "<" + ReadHexString(text_, at_);
      } else if (c == '[' || c == ']') {
        ++at_;
        return std::string(1, c);
      } else {
        std::size_t start = at_++;
        while (at_ < text_.size() && !IsWhite(text_[at_]) && text_[at_] != '<' && text_[at_] != '[' &&
               text_[at_] != ']' && text_[at_] != '/') {
          ++at_;
        }
        return std::string(text_.substr(start, at_ - start));
      }
    }
    return {};
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

bool IsHexString(const std::string& token) { return !token.empty() && token[0] == '<'; }

// A code's bytes as a number (big-endian, at most four bytes).
std::uint32_t CodeValue(std::string_view bytes) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < bytes.size() && i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[i]);
  return value;
}

// The characters of a destination string, UTF-16 big-endian with its surrogate pairs.
std::u32string Utf16Characters(std::string_view bytes) {
  std::u32string characters;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    char32_t unit = static_cast<unsigned char>(bytes[i]) << 8 | static_cast<unsigned char>(bytes[i + 1]);
    if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < bytes.size()) {
      char32_t low = static_cast<unsigned char>(bytes[i + 2]) << 8 | static_cast<unsigned char>(bytes[i + 3]);
      if (low >= 0xDC00 && low < 0xE000) {
        characters += 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
        continue;
      }
    }
    characters += unit;
  }
  return characters;
}

std::string StreamText(QPDFObjectHandle stream) {
  if (!stream.isStream()) return {};
  try {
    std::shared_ptr<Buffer> data = stream.getStreamData(qpdf_dl_generalized);
    return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
  } catch (const std::exception&) {
    return {};  // a map that cannot be decoded tells a reader nothing either
  }
}

}  // namespace

std::string FontKey(QPDFObjectHandle font) {
  QPDFObjectHandle base = font.getKey("/BaseFont");
  std::string name = base.isName() ? base.getName() : font.getObjGen().unparse();
  if (name.size() > 8 && name[7] == '+') name.erase(1, 7);
  return name;
}

std::u32string UnicodeMap::Find(std::uint32_t code) const {
  auto single = codes.find(code);
  if (single != codes.end()) return single->second;
  // The ranges are in the order of their first codes; those of a sound map do not overlap.
  auto after = std::upper_bound(ranges.begin(), ranges.end(), code,
                                [](std::uint32_t value, const Range& range) { return value < range.low; });
  if (after == ranges.begin()) return {};
  const Range& range = *(after - 1);
  if (code > range.high || range.first.empty()) return {};
  std::u32string characters = range.first;
  characters.back() += code - range.low;
  return characters;
}

UnicodeMap ParseUnicodeMap(std::string_view text) {
  UnicodeMap map;
  CMapTokens tokens(text);
  // The largest array of destinations a range may spell out; a range is at most one byte's worth in a sound map.
  constexpr std::uint32_t kLargestArray = 0x10000;
  for (std::string token = tokens.Next(); !token.empty(); token = tokens.Next()) {
    if (token == "begincodespacerange") {
      for (std::string low = tokens.Next(); IsHexString(low); low = tokens.Next()) {
        std::string high = tokens.Next();
        if (!IsHexString(high) || high.size() != low.size() || low.size() < 2 || low.size() > 5) break;
        map.codeSpace.push_back({low.substr(1), high.substr(1)});
      }
    } else if (token == "beginbfchar") {
      for (std::string code = tokens.Next(); IsHexString(code); code = tokens.Next()) {
        std::string destination = tokens.Next();
        if (IsHexString(destination)) {
          map.codes[CodeValue(std::string_view(code).substr(1))] = Utf16Characters(std::string_view(destination).substr(1));
        } else if (!destination.empty() && destination[0] == '/') {
          map.codes[CodeValue(std::string_view(code).substr(1))] = GlyphNameCharacters(destination.substr(1));
        } else {
          break;
        }
      }
    } else if (token == "beginbfrange") {
      for (std::string low = tokens.Next(); IsHexString(low); low = tokens.Next()) {
        std::string high = tokens.Next();
        std::string destination = tokens.Next();
        if (!IsHexString(high)) break;
        std::uint32_t first = CodeValue(std::string_view(low).substr(1));
        std::uint32_t last = CodeValue(std::string_view(high).substr(1));
        if (IsHexString(destination)) {
          if (first <= last) {
            map.ranges.push_back({first, last, Utf16Characters(std::string_view(destination).substr(1))});
          }
        } else if (destination == "[") {
          std::uint32_t code = first;
          for (std::string item = tokens.Next(); IsHexString(item); item = tokens.Next(), ++code) {
            if (code <= last && code - first < kLargestArray) {
              map.codes[code] = Utf16Characters(std::string_view(item).substr(1));
            }
          }
        } else {
          break;
        }
      }
    }
  }
  std::stable_sort(map.ranges.begin(), map.ranges.end(),
                   [](const UnicodeMap::Range& a, const UnicodeMap::Range& b) { return a.low < b.low; });
  return map;
}

FontCharacters::FontCharacters(QPDFObjectHandle font) {
  unicode_ = ParseUnicodeMap(StreamText(font.getKey("/ToUnicode")));
  QPDFObjectHandle subtype = font.getKey("/Subtype");
  QPDFObjectHandle encoding = font.getKey("/Encoding");
  if (subtype.isNameAndEquals("/Type0")) {
    // A composite font's codes have the lengths its encoding CMap gives: two bytes for the Identity ones, those of
    // an embedded map's code ranges, and for another named map those that its Unicode map repeats.
    simple_ = false;
    if (encoding.isNameAndEquals("/Identity-H") || encoding.isNameAndEquals("/Identity-V")) {
      codeSpace_ = {{std::string(2, '\0'), std::string(2, '\xff')}};
    } else if (encoding.isStream()) {
      codeSpace_ = ParseUnicodeMap(StreamText(encoding)).codeSpace;
    } else {
      codeSpace_ = unicode_.codeSpace;
    }
    knownCodes_ = !codeSpace_.empty();
    return;
  }
  // A simple font's glyphs are named by its base encoding and the differences to it. Without a base encoding named,
  // the glyphs are those of the font program's own encoding, which only a non-symbolic font declares to be the
  // standard one.
  std::string base;
  QPDFObjectHandle differences;
  if (encoding.isName()) {
    base = encoding.getName();
  } else if (encoding.isDictionary()) {
    QPDFObjectHandle named = encoding.getKey("/BaseEncoding");
    if (named.isName()) base = named.getName();
    differences = encoding.getKey("/Differences");
    QPDFObjectHandle flags = font.getKey("/FontDescriptor").isDictionary()
                                 ? font.getKey("/FontDescriptor").getKey("/Flags")
                                 : QPDFObjectHandle::newNull();
    const bool nonSymbolic = flags.isInteger() && (flags.getIntValue() & 32) && !(flags.getIntValue() & 4);
    if (base.empty() && nonSymbolic && !subtype.isNameAndEquals("/Type3")) base = "/StandardEncoding";
  }
  for (int code = 0; code < 256; ++code) {
    if (char32_t c = BaseEncodingCharacter(base, static_cast<unsigned char>(code))) encoding_[code] = c;
  }
  QPDFObjectHandle firstChar = font.getKey("/FirstChar"), widths = font.getKey("/Widths");
  if (firstChar.isInteger() && widths.isArray()) {
    long long code = firstChar.getIntValue();
    for (QPDFObjectHandle width : widths.aitems()) {
      if (code >= 0 && code < 256 && width.isNumber() && width.getNumericValue() != 0) drawn_[code] = true;
      if (++code >= 256) break;
    }
  }
  if (differences.isArray()) {
    long long code = -1;
    for (QPDFObjectHandle item : differences.aitems()) {
      if (item.isInteger()) {
        code = item.getIntValue();
      } else if (item.isName() && code >= 0 && code < 256) {
        encoding_[code++] = GlyphNameCharacters(item.getName().substr(1));
      }
    }
  }
}

std::size_t FontCharacters::CodeLength(std::string_view bytes) const {
  for (std::size_t length = 1; length <= 4 && length <= bytes.size(); ++length) {
    for (const CodeRange& range : codeSpace_) {
      if (range.low.size() != length) continue;
      bool inside = true;
      for (std::size_t i = 0; i < length && inside; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        inside = byte >= static_cast<unsigned char>(range.low[i]) && byte <= static_cast<unsigned char>(range.high[i]);
      }
      if (inside) return length;
    }
  }
  // A code outside every range is read as one byte, as readers skip it.
  return 1;
}

void FontCharacters::Decode(std::string_view bytes, const std::function<void(char32_t)>& character) const {
  if (!simple_ && !knownCodes_) return;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = simple_ ? 1 : CodeLength(bytes.substr(at));
    const std::uint32_t code = CodeValue(bytes.substr(at, length));
    at += length;
    for (char32_t c : CodeCharacters(code)) character(c);
  }
}

std::u32string FontCharacters::CodeCharacters(std::uint32_t code) const {
  std::u32string characters = unicode_.Find(code);
  if (characters.empty() && simple_ && code < 256) characters = encoding_[code];
  return characters;
}

bool FontCharacters::TellsOtherwise(const FontCharacters& source) const {
  auto differs = [&](std::uint32_t code) {
    std::u32string told = source.CodeCharacters(code);
    return !told.empty() && CodeCharacters(code) != told;
  };
  if (simple_) {
    // Without widths every code that the font tells counts.
    const bool widths = std::find(std::begin(drawn_), std::end(drawn_), true) != std::end(drawn_);
    for (std::uint32_t code = 0; code < 256; ++code) {
      if ((widths ? drawn_[code] : !CodeCharacters(code).empty()) && differs(code)) return true;
    }
    return false;
  }
  for (const auto& [code, characters] : unicode_.codes) {
    if (differs(code)) return true;
  }
  for (const UnicodeMap::Range& range : unicode_.ranges) {
    for (std::uint64_t code = range.low; code <= range.high && code - range.low < 0x10000; ++code) {
      if (differs(static_cast<std::uint32_t>(code))) return true;
    }
  }
  return false;
}

}  // namespace zuvola::pdftool::detail
