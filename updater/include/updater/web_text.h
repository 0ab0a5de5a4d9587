// The small text functions of the web request: header lines and names, Base64 and cookie lists.
//
// Header text: lines of name ":" value joined by "\r\n". Cookie text: name "=" value items joined by "; ".
// Positions are 1-based; searches called case-insensitive compare ASCII letters without regard to case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/text_helpers.h"

namespace zuvola {

// Rewrites every header name with capital first letters (each part between "-" too) and drops lines without ":".
std::string NormalizeHeaderText(std::string_view headers);
// The first byte upper-cased when it is a letter a-z.
std::string CapitalizeFirstLetter(std::string_view text);
// The text before the first ":", trimmed; "" when there is no ":".
std::string HeaderNameOf(std::string_view line);
// The text after the first ":", trimmed; "" when there is no ":".
std::string HeaderValueOf(std::string_view line);
// The text before the first delimiter found from the 1-based start (1 when below 1); "" when there is none.
std::string TextBeforeFirstB(std::string_view text, std::string_view delimiter, int start = 1,
                             bool ignoreCase = false);
// TextBetween under the web request's name.
std::string TextBetweenB(std::string_view text, std::string_view left, std::string_view right, int start = 1,
                         bool ignoreCase = false);
// Standard Base64 with "=" padding.
std::string Base64Encode(std::string_view bytes);
// Merges the cookies that a response set into the old ones: new values win, "=deleted" items go, duplicates go.
// Returns the merged text and writes it into oldCookies.
std::string MergeCookies(std::string& oldCookies, std::string_view newCookies);
// The text before the first "=", trimmed; the whole text trimmed when there is no "=".
std::string CookieNameOf(std::string_view cookie);
// True when some item has exactly that cookie name.
bool CookieListHasName(const std::vector<std::string>& list, std::string_view name);
// The items of text split at separator (or, without bySeparator, its characters), each distinct item kept once at
// its first place, joined again with separator.
std::string SplitCookieText(std::string_view text, std::string_view separator, bool bySeparator = true);
// The 1-based position of the first entry equal to item; -1 when there is none.
int IndexOfCookieName(const std::vector<std::string>& list, std::string_view item);
// The characters of text (a multi-byte character and a "\r\n" pair count as one each); result: their number.
int SplitTextToArray(std::string_view text, std::vector<std::string>& list);

// Shared with the HTTP client.
std::string TrimBlanks(std::string_view text);
std::vector<std::string> SplitText(std::string_view text, std::string_view separator);
// Removes every occurrence of what (case-insensitive when asked).
std::string RemoveAll(std::string_view text, std::string_view what, bool ignoreCase);
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace zuvola
