/*
 * Helpers for HTTP header text and cookie text: case-insensitive comparison, removal of every
 * match, splitting, trimming, header name and value extraction, header name capitalisation, Base64
 * encoding and cookie merging. MergeCookies is the longest path through them: it drops spaces,
 * splits both cookie texts at ";", lets new cookies replace old ones of the same name, leaves out
 * those ending "=deleted", and passes the result through SplitCookieText to remove exact
 * duplicates and join them with "; ". SplitTextToArray cuts text into characters, taking their
 * lengths from CharacterLengthAt.
 */
#include "updater/web_text.h"

#include <cstdint>

#include "common/text_helpers.h"
#include "platform/ascii.h"

namespace zuvola {
namespace {

std::string JoinTexts(const std::vector<std::string>& items, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out.append(separator);
    out.append(items[i]);
  }
  return out;
}

// The length of the character that starts at text[i]: a UTF-8 sequence or a "\r\n" pair.
std::size_t CharacterLengthAt(std::string_view text, std::size_t i) {
  auto lead = static_cast<unsigned char>(text[i]);
  std::size_t length = 1;
  // A "\r\n" pair counts as one character of two bytes.
  if (lead == '\r' && i + 1 < text.size() && text[i + 1] == '\n') return 2;
  // Lead bytes 0xF0–0xF7 start four bytes, 0xE0–0xEF three, 0xC0–0xDF two; 0xF8 and up, ASCII and
  // stray continuation bytes stand alone. For example, C3 A9 gives 2.
  if (lead >= 0xF0 && lead < 0xF8) {
    length = 4;
  } else if (lead >= 0xE0) {
    length = lead < 0xF0 ? 3 : 1;
  } else if (lead >= 0xC0) {
    length = 2;
  }
  // A sequence cut off by the end of the text, or followed by a byte that is not of the form
  // 10xxxxxx, falls back to one byte, so callers always advance by at least 1.
  if (i + length > text.size()) return 1;
  for (std::size_t k = 1; k < length; ++k) {
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 1;
  }
  return length;
}

}  // namespace

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (platform::AsciiLower(a[i]) != platform::AsciiLower(b[i])) return false;
  }
  return true;
}

std::string RemoveAll(std::string_view text, std::string_view what, bool ignoreCase) {
  // An empty search text returns the text unchanged.
  if (what.empty()) return std::string(text);
  std::string out;
  std::size_t from = 0;
  while (true) {
    std::size_t at = FindText(text, what, from, ignoreCase);
    if (at == std::string_view::npos) break;
    out.append(text.substr(from, at - from));
    // The search resumes past each removed match, so matches never overlap: removing "aa" from
    // "aaa" leaves "a".
    from = at + what.size();
  }
  out.append(text.substr(from));
  return out;
}

std::string TrimBlanks(std::string_view text) {
  // Only spaces and tabs are trimmed; text made only of them gives "".
  std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  std::size_t last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

std::vector<std::string> SplitText(std::string_view text, std::string_view separator) {
  std::vector<std::string> items;
  std::size_t from = 0;
  while (true) {
    // An empty separator yields the whole text as one item; a trailing separator yields a final
    // empty item.
    std::size_t at = separator.empty() ? std::string_view::npos : text.find(separator, from);
    if (at == std::string_view::npos) break;
    items.emplace_back(text.substr(from, at - from));
    from = at + separator.size();
  }
  items.emplace_back(text.substr(from));
  return items;
}

std::string CapitalizeFirstLetter(std::string_view text) {
  std::string out(text);
  // Only ASCII a–z is raised; other first bytes are kept.
  if (!out.empty() && out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 'a' + 'A');
  return out;
}

std::string NormalizeHeaderText(std::string_view headers) {
  std::vector<std::string> items = SplitText(headers, "\r\n");
  // A trailing "\r\n" would leave an empty last item, which is dropped here.
  if (!items.empty() && items.back().empty()) items.pop_back();
  std::vector<std::string> lines;
  for (const std::string& item : items) {
    std::size_t colon = item.find(':');
    if (colon == std::string::npos) continue;
    std::vector<std::string> parts = SplitText(std::string_view(item).substr(0, colon), "-");
    for (std::string& part : parts) part = CapitalizeFirstLetter(part);
    // Only the name is changed; the text from the colon on is kept as it is, so "content-type: x"
    // becomes "Content-Type: x". Lines without a colon are left out.
    lines.push_back(JoinTexts(parts, "-") + item.substr(colon));
  }
  return JoinTexts(lines, "\r\n");
}

std::string HeaderNameOf(std::string_view line) {
  std::size_t colon = line.find(':');
  // Without a colon both name and value are empty.
  return colon == std::string_view::npos ? std::string() : TrimBlanks(line.substr(0, colon));
}

std::string HeaderValueOf(std::string_view line) {
  std::size_t colon = line.find(':');
  return colon == std::string_view::npos ? std::string() : TrimBlanks(line.substr(colon + 1));
}

std::string TextBeforeFirstB(std::string_view text, std::string_view delimiter, int start, bool ignoreCase) {
  // start is 1-based, and 0 or less means the beginning; a missing delimiter gives "", not the
  // whole text.
  std::size_t from = start < 1 ? 0 : static_cast<std::size_t>(start - 1);
  if (from > text.size()) return {};
  std::size_t at = FindText(text, delimiter, from, ignoreCase);
  return at == std::string_view::npos ? std::string() : std::string(text.substr(0, at));
}

std::string TextBetweenB(std::string_view text, std::string_view left, std::string_view right, int start,
                         bool ignoreCase) {
  return TextBetween(text, left, right, start, ignoreCase);
}

std::string Base64Encode(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Four characters for every started group of three bytes: 5 bytes reserve (7 / 3) x 4 = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::uint32_t group = static_cast<unsigned char>(bytes[i]) << 16;
    std::size_t have = bytes.size() - i;
    if (have > 1) group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (have > 2) group |= static_cast<unsigned char>(bytes[i + 2]);
    out.push_back(kAlphabet[(group >> 18) & 0x3F]);
    out.push_back(kAlphabet[(group >> 12) & 0x3F]);
    // Missing bytes become '=': one byte gives two characters and "==".
    out.push_back(have > 1 ? kAlphabet[(group >> 6) & 0x3F] : '=');
    out.push_back(have > 2 ? kAlphabet[group & 0x3F] : '=');
  }
  return out;
}

std::string CookieNameOf(std::string_view cookie) {
  std::size_t equals = cookie.find('=');
  // Without '=' the whole cookie, trimmed, is its name.
  return TrimBlanks(equals == std::string_view::npos ? cookie : cookie.substr(0, equals));
}

bool CookieListHasName(const std::vector<std::string>& list, std::string_view name) {
  for (const std::string& item : list) {
    if (CookieNameOf(item) == name) return true;
  }
  return false;
}

int IndexOfCookieName(const std::vector<std::string>& list, std::string_view item) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    // Compares whole items, not names, and returns a 1-based index or -1.
    if (list[i] == item) return static_cast<int>(i) + 1;
  }
  return -1;
}

int SplitTextToArray(std::string_view text, std::vector<std::string>& list) {
  list.clear();
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = CharacterLengthAt(text, i);
    list.emplace_back(text.substr(i, length));
    i += length;
  }
  return static_cast<int>(list.size());
}

std::string SplitCookieText(std::string_view text, std::string_view separator, bool bySeparator) {
  std::vector<std::string> items;
  if (bySeparator) {
    items = SplitText(text, separator);
  } else {
    SplitTextToArray(text, items);
  }
  std::vector<std::string> distinct;
  for (const std::string& item : items) {
    // Keeps the first of each set of exact duplicates, in order.
    if (IndexOfCookieName(distinct, item) < 0) distinct.push_back(item);
  }
  return JoinTexts(distinct, separator);
}

std::string MergeCookies(std::string& oldCookies, std::string_view newCookies) {
  // Every space is removed from both texts, including spaces inside values.
  oldCookies = RemoveAll(oldCookies, " ", false);
  std::string newText = RemoveAll(newCookies, " ", false);
  // Empty items (an empty cookie text, or a trailing ";") carry no cookie and are left out.
  auto nonEmptyItems = [](std::string_view text) {
    std::vector<std::string> items;
    for (std::string& item : SplitText(text, ";")) {
      if (!item.empty()) items.push_back(std::move(item));
    }
    return items;
  };
  // New cookies come first and old ones follow only when no new one has their name, so old "a=1;
  // b=2" and new "a=3" give "a=3; b=2".
  std::vector<std::string> merged = nonEmptyItems(newText);
  std::vector<std::string> newItems = merged;
  for (std::string& item : nonEmptyItems(oldCookies)) {
    if (!CookieListHasName(newItems, CookieNameOf(item))) merged.push_back(std::move(item));
  }
  std::vector<std::string> kept;
  for (std::string& item : merged) {
    // Cookies ending "=deleted" are left out, whether old or new.
    bool deleted = item.size() >= 8 && item.compare(item.size() - 8, 8, "=deleted") == 0;
    if (!deleted) kept.push_back(std::move(item));
  }
  // The result also replaces the caller's oldCookies.
  oldCookies = SplitCookieText(JoinTexts(kept, "; "), "; ", true);
  return oldCookies;
}

}  // namespace zuvola
