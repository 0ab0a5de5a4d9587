#include "updater/charset.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>

#include "platform/ascii.h"
#include "platform/utf8.h"

namespace zuvola {
namespace {

using platform::AsciiLower;

// The charset that program text is written in on this system.
constexpr std::string_view kProgramCharset = "UTF-8";
// The decoded form that every conversion passes through: one 32-bit code point per character.
constexpr const char* kPivotCharset = "UTF-32LE";
constexpr std::size_t kPivotUnit = 4;
// The size of the pieces in which a conversion decodes and encodes.
constexpr std::size_t kPieceBytes = 8192;
using platform::kReplacementCharacter;

class IconvHandle {
 public:
  IconvHandle(const std::string& to, const std::string& from) : cd_(iconv_open(to.c_str(), from.c_str())) {}
  ~IconvHandle() {
    if (Valid()) iconv_close(cd_);
  }
  IconvHandle(const IconvHandle&) = delete;
  IconvHandle& operator=(const IconvHandle&) = delete;
  bool Valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t Get() const { return cd_; }

 private:
  iconv_t cd_;
};

// The iconv name of a charset name as the callers write it.
std::string IconvNameOf(std::string_view charset) {
  std::string lower = AsciiLower(charset);
  if (lower == "unicode") return "UTF-16LE";
  if (lower == "unicodefffe") return "UTF-16BE";
  return std::string(charset);
}

// How many bytes one code unit of the charset takes: what an undecodable unit costs.
std::size_t UnitSizeOf(const std::string& iconvName) {
  std::string lower = AsciiLower(iconvName);
  if (lower.rfind("utf-16", 0) == 0 || lower.rfind("ucs-2", 0) == 0) return 2;
  if (lower.rfind("utf-32", 0) == 0 || lower.rfind("ucs-4", 0) == 0) return 4;
  return 1;
}

std::string CharsetOfCodePage(int codePage) {
  switch (codePage) {
    case 0:
    case 65001:
      return std::string(kProgramCharset);
    case 1200:
      return "UTF-16LE";
    case 1201:
      return "UTF-16BE";
    case 936:
      return "GBK";
    case 54936:
      return "GB18030";
    case 20127:
      return "ASCII";
    case 28591:
      return "ISO-8859-1";
    default:
      return "CP" + std::to_string(codePage);
  }
}

std::string PivotBytesOf(char32_t codePoint) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<char>((codePoint >> (8 * i)) & 0xFF);
  return bytes;
}

// The target's form of the replacement character: U+FFFD where the charset has it, else "?".
std::string ReplacementIn(iconv_t toTarget) {
  for (char32_t candidate : {kReplacementCharacter, static_cast<char32_t>('?')}) {
    std::string out;
    std::string pivot = PivotBytesOf(candidate);
    iconv(toTarget, nullptr, nullptr, nullptr, nullptr);
    char* in = pivot.data();
    std::size_t inLeft = pivot.size();
    char buffer[16];
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    if (iconv(toTarget, &in, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1) && inLeft == 0) {
      return std::string(buffer, static_cast<std::size_t>(outPtr - buffer));
    }
  }
  return {};
}

// Encodes decoded characters (whole pivot units) and appends them to out, a piece at a time. A character that
// the target cannot carry becomes replacement. False only when iconv fails in a way that no skipping can mend.
bool EncodePiece(iconv_t encoder, std::string_view pivot, std::string_view replacement, std::string& out) {
  char* in = const_cast<char*>(pivot.data());
  std::size_t inLeft = pivot.size();
  char buffer[kPieceBytes];
  while (inLeft > 0) {
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    std::size_t r = iconv(encoder, &in, &inLeft, &outPtr, &outLeft);
    out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
    if (r != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
    if (errno != EILSEQ) return false;
    std::size_t step = std::min(kPivotUnit, inLeft);
    in += step;
    inLeft -= step;
    out.append(replacement);
  }
  return true;
}

// Converts between two iconv charsets through the pivot; nothing when iconv does not know a name. The input is
// decoded a piece at a time and each piece is encoded before the next one is decoded, so the conversion holds
// no more than the input, the output as far as it has grown, and one piece. A sequence that cannot be decoded
// costs one code unit of the source charset and becomes U+FFFD; an incomplete sequence at the end is replaced
// once.
std::optional<std::string> Transcode(std::string_view bytes, const std::string& from, const std::string& to) {
  IconvHandle decoder(kPivotCharset, from);
  IconvHandle encoder(to, kPivotCharset);
  if (!decoder.Valid() || !encoder.Valid()) return std::nullopt;
  const std::string replacement = ReplacementIn(encoder.Get());
  const std::string decodedReplacement = PivotBytesOf(kReplacementCharacter);
  const std::size_t skip = UnitSizeOf(from);
  iconv(decoder.Get(), nullptr, nullptr, nullptr, nullptr);
  iconv(encoder.Get(), nullptr, nullptr, nullptr, nullptr);

  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  char pivot[kPieceBytes];
  std::string out;
  bool inputOver = false;
  while (!inputOver) {
    char* pivotPtr = pivot;
    std::size_t pivotLeft = sizeof pivot;
    // Decode until the piece is full or the input is over. iconv is given a window of the input at a time, so
    // that no call looks at more input than a piece can take; a sequence cut at the window's end is taken up
    // again at the start of the next window.
    while (true) {
      if (inLeft == 0) {
        iconv(decoder.Get(), nullptr, nullptr, &pivotPtr, &pivotLeft);
        inputOver = true;
        break;
      }
      const std::size_t window = std::min(inLeft, kPieceBytes);
      const bool lastWindow = window == inLeft;
      std::size_t windowLeft = window;
      std::size_t r = iconv(decoder.Get(), &in, &windowLeft, &pivotPtr, &pivotLeft);
      inLeft -= window - windowLeft;
      if (r != static_cast<std::size_t>(-1)) continue;
      if (errno == E2BIG) break;
      if (errno == EINVAL && !lastWindow) continue;
      if (errno != EILSEQ && errno != EINVAL) return std::nullopt;
      // The replacement needs room in this piece; when there is none, it goes into the next one.
      if (pivotLeft < decodedReplacement.size()) break;
      std::size_t step = errno == EINVAL ? inLeft : std::min(skip, inLeft);
      in += step;
      inLeft -= step;
      decodedReplacement.copy(pivotPtr, decodedReplacement.size());
      pivotPtr += decodedReplacement.size();
      pivotLeft -= decodedReplacement.size();
    }
    std::string_view piece(pivot, static_cast<std::size_t>(pivotPtr - pivot));
    if (!EncodePiece(encoder.Get(), piece, replacement, out)) return std::nullopt;
  }
  // Any shift state of the target charset is closed.
  char tail[64];
  char* tailPtr = tail;
  std::size_t tailLeft = sizeof tail;
  iconv(encoder.Get(), nullptr, nullptr, &tailPtr, &tailLeft);
  out.append(tail, static_cast<std::size_t>(tailPtr - tail));
  return out;
}

std::string TranscodeOrEmpty(std::string_view bytes, const std::string& from, const std::string& to) {
  if (bytes.empty()) return {};
  return Transcode(bytes, from, to).value_or(std::string());
}

// The bytes up to (not including) the first zero unit of unitSize bytes.
std::string_view UpToFirstZeroUnit(std::string_view bytes, std::size_t unitSize) {
  std::size_t usable = bytes.size() - bytes.size() % unitSize;
  for (std::size_t i = 0; i < usable; i += unitSize) {
    bool zero = true;
    for (std::size_t k = 0; k < unitSize; ++k) zero = zero && bytes[i + k] == '\0';
    if (zero) return bytes.substr(0, i);
  }
  return bytes.substr(0, usable);
}

// UTF-16LE bytes with one zero unit appended, and the number of units before it.
std::string WithWideTerminator(std::string wide, int& count) {
  count = static_cast<int>(wide.size() / 2);
  wide.append(2, '\0');
  return wide;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The value of digits hexadecimal digits at text[at], or -1 when they are not all there.
int HexNumberAt(std::string_view text, std::size_t at, std::size_t digits) {
  if (at + digits > text.size()) return -1;
  int value = 0;
  for (std::size_t i = 0; i < digits; ++i) {
    int d = HexValue(text[at + i]);
    if (d < 0) return -1;
    value = value * 16 + d;
  }
  return value;
}

}  // namespace

std::string UrlEncode(std::string_view text, bool keepSafe, bool utf8) {
  if (text.empty()) return {};
  std::string bytes = utf8 ? GbkToUtf8(text) : std::string(text);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 3);
  for (char c : bytes) {
    bool safe = c == '-' || c == '.' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (keepSafe && safe) {
      out.push_back(c);
    } else {
      auto b = static_cast<unsigned char>(c);
      out.push_back('%');
      out.push_back(kHex[b >> 4]);
      out.push_back(kHex[b & 0x0F]);
    }
  }
  return out;
}

std::string ValidProgramText(std::string_view text) {
  return TranscodeOrEmpty(text, std::string(kProgramCharset), std::string(kProgramCharset));
}

std::string GbkToUtf8(std::string_view text) { return ValidProgramText(text); }

std::string MultiByteToWideBytes(std::string_view text, int codePage) {
  int count = 0;
  std::string charset = CharsetOfCodePage(codePage);
  return WithWideTerminator(TranscodeOrEmpty(UpToFirstZeroUnit(text, UnitSizeOf(charset)), charset, "UTF-16LE"),
                            count);
}

std::string WideBytesToMultiByte(std::string_view wideBytes, int codePage) {
  return TranscodeOrEmpty(UpToFirstZeroUnit(wideBytes, 2), "UTF-16LE", CharsetOfCodePage(codePage));
}

std::string GbkToWideBytes(std::string_view text, int& count) {
  std::string_view used = UpToFirstZeroUnit(text, 1);
  if (used.empty()) return {};
  return WithWideTerminator(TranscodeOrEmpty(used, std::string(kProgramCharset), "UTF-16LE"), count);
}

std::string Utf8ToWideBytes(std::string_view bytes, int& count) {
  std::string_view used = UpToFirstZeroUnit(bytes, 1);
  if (used.empty()) return {};
  return WithWideTerminator(TranscodeOrEmpty(used, "UTF-8", "UTF-16LE"), count);
}

std::string WideBytesToGbk(std::string_view wideBytes) { return WideBytesToMultiByte(wideBytes, 0); }

std::string Utf8BytesToGbkText(std::string_view bytes) {
  int count = 0;
  return WideBytesToGbk(Utf8ToWideBytes(bytes, count));
}

std::string UnicodeBytesToText(std::string_view wideBytes) {
  return TranscodeOrEmpty(wideBytes.substr(0, wideBytes.size() - wideBytes.size() % 2), "UTF-16LE",
                          std::string(kProgramCharset));
}

std::string ConvertCharsetStream(std::string_view bytes, std::string_view from, std::string_view to,
                                 int startPosition) {
  std::string out = TranscodeOrEmpty(bytes, IconvNameOf(from), IconvNameOf(to));
  if (startPosition > 0) out.erase(0, static_cast<std::size_t>(startPosition));
  return out;
}

std::string ConvertCharset(std::string_view bytes, std::string_view from, std::string_view to, int startPosition) {
  if (from.empty()) from = "UTF-8";
  if (to.empty()) to = kProgramCharset;
  return ConvertCharsetStream(bytes, from, to, startPosition);
}

std::string UnescapeUnicodeText(std::string_view text) {
  if (text.empty()) return {};
  std::string source = ValidProgramText(text);
  // Escapes give UTF-16 units, so the text is put together in UTF-16: an escaped surrogate pair then joins into
  // one character.
  std::u16string units;
  std::size_t literalStart = 0;
  std::size_t i = 0;
  auto flushLiteral = [&](std::size_t end) {
    units += platform::Utf8ToUtf16(std::string_view(source).substr(literalStart, end - literalStart));
  };
  while (i < source.size()) {
    int value = -1;
    std::size_t length = 0;
    if ((source[i] == '\\' || source[i] == '%') && i + 1 < source.size() && source[i + 1] == 'u') {
      value = HexNumberAt(source, i + 2, 4);
      length = 6;
    }
    if (value < 0 && source[i] == '%') {
      value = HexNumberAt(source, i + 1, 2);
      length = 3;
    }
    if (value < 0) {
      ++i;
      continue;
    }
    flushLiteral(i);
    units.push_back(static_cast<char16_t>(value));
    i += length;
    literalStart = i;
  }
  flushLiteral(source.size());
  return platform::Utf16ToUtf8(units);
}

}  // namespace zuvola
