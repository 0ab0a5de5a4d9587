/*
 * Implements the helpers with byte scans over '/' paths and ASCII case folding. TextBetween finds
 * its delimiters through FindText after ReplaceAll swaps in the quote marker. FileNameFromPath
 * trims what FileExtensionOf finds. FormatSizeText picks a unit by tolerant comparison before
 * rounding to hundredths.
 */
#include "common/text_helpers.h"

#include <cmath>
#include <cstdio>

#include "platform/ascii.h"
#include "platform/paths.h"
#include "platform/shell.h"

namespace zuvola {
namespace {

constexpr double kTolerance = 1e-7;
constexpr double kKiB = 1024.0;
constexpr double kMiB = 1048576.0;
constexpr double kGiB = 1073741824.0;

// True only when x falls short of bound by more than kTolerance, so a value within 1e-7 of a
// boundary counts as reaching it.
bool Below(double x, double bound) { return x - bound < -kTolerance; }

// Rounds to two decimals, halves away from zero.
double RoundToHundredths(double x) {
  // The tiny addition lifts products that binary error leaves a hair under .5 onto it, so they
  // still round up.
  double magnitude = std::fabs(x) * 100.0 + 1e-12;
  double whole = std::floor(magnitude);
  if (magnitude - whole >= 0.5) whole += 1.0;
  return std::copysign(whole / 100.0, x);
}

std::string Hex(unsigned value, int digits, bool upper) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, upper ? "%0*X" : "%0*x", digits, value);
  return buffer;
}

// "#引号" in a delimiter stands for a double quote.
std::string ReplaceQuoteMarker(std::string_view delimiter) { return ReplaceAll(delimiter, "#引号", "\""); }

}  // namespace

std::size_t FindText(std::string_view text, std::string_view what, std::size_t from, bool ignoreCase) {
  if (!ignoreCase) return text.find(what, from);
  if (what.size() > text.size()) return std::string_view::npos;
  // The bound keeps every compared byte inside text; a from past the end runs no iteration and
  // gives npos.
  for (std::size_t i = from; i + what.size() <= text.size(); ++i) {
    std::size_t k = 0;
    while (k < what.size() && platform::AsciiLower(text[i + k]) == platform::AsciiLower(what[k])) ++k;
    if (k == what.size()) return i;
  }
  return std::string_view::npos;
}

std::string FileNameFromPath(std::string_view path, bool keepExtension) {
  std::size_t slash = path.find_last_of('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // A path that ends in a folder separator has no file name.
  if (name.empty()) return {};
  if (keepExtension) return std::string(name);
  // Only the part from the last dot is cut: "a/b.tar.gz" gives "b.tar", and ".profile" gives "".
  return std::string(name.substr(0, name.size() - FileExtensionOf(name).size()));
}

std::string FolderOfPath(std::string_view path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  // An empty pattern would match at every position without advancing, so the text comes back
  // unchanged.
  if (from.empty()) return std::string(text);
  std::string result;
  result.reserve(text.size());
  std::size_t position = 0;
  while (true) {
    std::size_t found = text.find(from, position);
    if (found == std::string_view::npos) break;
    result.append(text.substr(position, found - position));
    result.append(to);
    // Resuming after the match keeps matches from overlapping: ReplaceAll("aaa", "aa", "b") gives
    // "ba".
    position = found + from.size();
  }
  result.append(text.substr(position));
  return result;
}

std::string FileExtensionOf(std::string_view path) {
  std::size_t slash = path.find_last_of('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  std::size_t dot = name.find_last_of('.');
  return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot));
}

std::string FormatSizeText(double x) {
  // Each boundary value (exactly 1024, 1048576 or 1073741824 bytes) takes the larger unit.
  std::string unit;
  // At most one later branch applies: 1536 takes KB and becomes 1.5, which the following tests,
  // now on the reduced value, skip; a negative count stays in B.
  if (Below(x, kKiB)) unit = "B";
  if (!Below(x, kKiB) && Below(x, kGiB) && Below(x, kMiB)) {
    x /= kKiB;
    unit = "KB";
  }
  if (!Below(x, kMiB) && Below(x, kGiB)) {
    x /= kMiB;
    unit = "MB";
  }
  if (!Below(x, kGiB)) {
    x /= kGiB;
    unit = "GB";
  }
  x = RoundToHundredths(x);
  char number[64];
  // %.13g drops trailing zeros, so 1.50 prints as "1.5" and 2.00 as "2".
  std::snprintf(number, sizeof number, "%.13g", x);
  return std::string(number) + " " + unit;
}

std::string NewItemId() {
  std::uint8_t bytes[16] = {};
  platform::RandomBytes(bytes, sizeof bytes);  // a failure leaves 16 zero bytes
  // The first three groups read their bytes little-endian, so bytes 01 02 03 04 give "04030201".
  unsigned d1 = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<unsigned>(bytes[3]) << 24);
  unsigned d2 = bytes[4] | (bytes[5] << 8);
  unsigned d3 = bytes[6] | (bytes[7] << 8);
  std::string id = Hex(d1, 8, true) + "-" + Hex(d2, 4, true) + "-" + Hex(d3, 4, false) + "-";
  for (int i = 8; i < 10; ++i) id += Hex(bytes[i], 2, true);
  id += "-";
  for (int i = 10; i < 16; ++i) id += Hex(bytes[i], 2, true);
  return id;
}

std::int64_t FileSizeInKiB(const std::string& path) {
  if (!platform::PathExists(path)) return -1;
  // Files of any size are counted in full: the size is read as a 64-bit count.
  std::int64_t bytes = platform::FileSize(path);
  if (bytes < 0) bytes = 0;
  // Any remainder adds a whole KiB: 1025 bytes give 2, 1024 give 1, 0 gives 0.
  return bytes / 1024 + (bytes % 1024 == 0 ? 0 : 1);
}

std::string TextBetween(std::string_view text, std::string_view left, std::string_view right, int start,
                        bool ignoreCase) {
  std::string leftText = ReplaceQuoteMarker(left);
  std::string rightText = ReplaceQuoteMarker(right);
  // start is 1-based, so start 5 searches from index 4; 0 and negatives search from the beginning.
  std::size_t from = start > 0 ? static_cast<std::size_t>(start - 1) : 0;
  if (from > text.size()) return {};
  std::size_t p = FindText(text, leftText, from, ignoreCase);
  if (p == std::string_view::npos) return {};
  // The right delimiter is searched only after the left one: "]x[a]" with "[" and "]" gives "a".
  p += leftText.size();
  std::size_t q = FindText(text, rightText, p, ignoreCase);
  if (q == std::string_view::npos) return {};
  return std::string(text.substr(p, q - p));
}

}  // namespace zuvola
