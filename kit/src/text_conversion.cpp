// The text conversions of the interface. They need no window, so they run on the calling thread.
#include <cstring>

#include "platform/utf8.h"
#include "text.h"
#include "xcgui.h"

namespace zuvola::kit {
namespace {

std::size_t WideLength(const char16_t* text) {
  std::size_t length = 0;
  while (text[length] != 0) ++length;
  return length;
}

}  // namespace

std::u16string Utf8ToUtf16(const char* text, std::size_t length) {
  return platform::Utf8ToUtf16(std::string_view(text, length));
}

std::string Utf16ToUtf8(const char16_t* text, std::size_t length) {
  return platform::Utf16ToUtf8(std::u16string_view(text, length));
}

QString FromWide(const char16_t* text) { return text == nullptr ? QString() : QString::fromUtf16(text); }

const char16_t* KeepOnThisThread(TextSlot slot, const QString& text) {
  thread_local std::u16string buffers[3];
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
