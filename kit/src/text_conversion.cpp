// The text conversions of the interface. They need no window, so they run on the calling thread.
#include <cstring>

#include "text.h"
#include "xcgui.h"

namespace zuvola::kit {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

std::size_t WideLength(const char16_t* text) {
  std::size_t length = 0;
  while (text[length] != 0) ++length;
  return length;
}

// Decodes one UTF-8 sequence at text[i]; advances i. Malformed, overlong and surrogate forms give U+FFFD.
char32_t DecodeUtf8(const unsigned char* text, std::size_t length, std::size_t& i) {
  unsigned char lead = text[i++];
  if (lead < 0x80) return lead;
  int extra = lead >= 0xF0 && lead <= 0xF4 ? 3 : lead >= 0xE0 ? (lead < 0xF0 ? 2 : -1) : lead >= 0xC2 ? 1 : -1;
  if (extra < 0) return kReplacement;
  char32_t value = lead & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    if (i >= length || (text[i] & 0xC0) != 0x80) return kReplacement;
    value = (value << 6) | (text[i++] & 0x3F);
  }
  static const char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
  if (value < minimum[extra] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return kReplacement;
  return value;
}

}  // namespace

std::u16string Utf8ToUtf16(const char* text, std::size_t length) {
  std::u16string out;
  out.reserve(length);
  auto bytes = reinterpret_cast<const unsigned char*>(text);
  for (std::size_t i = 0; i < length;) {
    char32_t c = DecodeUtf8(bytes, length, i);
    if (c >= 0x10000) {
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

std::string Utf16ToUtf8(const char16_t* text, std::size_t length) {
  std::string out;
  out.reserve(length * 3);
  for (std::size_t i = 0; i < length; ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

QString FromWide(const char16_t* text) { return text == nullptr ? QString() : QString::fromUtf16(text); }

const char16_t* KeepOnThisThread(TextSlot slot, const QString& text) {
  thread_local std::u16string buffers[2];
  auto& kept = buffers[static_cast<int>(slot)];
  kept.assign(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size()));
  return kept.c_str();
}

int CopyToBuffer(const QString& text, char16_t* out, int size) {
  if (out == nullptr || size <= 0) return 0;
  int units = std::min<int>(static_cast<int>(text.size()), size - 1);
  std::memcpy(out, text.utf16(), sizeof(char16_t) * static_cast<std::size_t>(units));
  out[units] = 0;
  return units;
}

}  // namespace zuvola::kit

using namespace zuvola::kit;

// Both conversions follow the Windows rules: a length of -1 takes the text with its terminator (which is then
// counted); without an output buffer the needed size is returned; a buffer too small gives 0 and is left alone.
XC_API int XC_AnsiToUnicode(const char* pIn, int inLen, char16_t* pOut, int outLen) {
  if (pIn == nullptr || inLen < -1) return 0;
  std::size_t length = inLen == -1 ? std::strlen(pIn) + 1 : static_cast<std::size_t>(inLen);
  std::u16string wide = Utf8ToUtf16(pIn, length);
  int needed = static_cast<int>(wide.size());
  if (pOut == nullptr || outLen == 0) return needed;
  if (outLen < needed) return 0;
  std::memcpy(pOut, wide.data(), sizeof(char16_t) * wide.size());
  return needed;
}

XC_API int XC_UnicodeToAnsi(const char16_t* pIn, int inLen, char* pOut, int outLen) {
  if (pIn == nullptr || inLen < -1) return 0;
  std::size_t length = inLen == -1 ? WideLength(pIn) + 1 : static_cast<std::size_t>(inLen);
  std::string narrow = Utf16ToUtf8(pIn, length);
  int needed = static_cast<int>(narrow.size());
  if (pOut == nullptr || outLen == 0) return needed;
  if (outLen < needed) return 0;
  std::memcpy(pOut, narrow.data(), narrow.size());
  return needed;
}

XC_API const char* XC_wtoa(const char16_t* pValue) {
  thread_local std::string converted;
  converted = pValue == nullptr ? std::string() : Utf16ToUtf8(pValue, WideLength(pValue));
  return converted.c_str();
}
