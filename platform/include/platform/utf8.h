// UTF-8 and UTF-16, the program's text and the windows' text.
#pragma once

#include <string>
#include <string_view>

namespace platform {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Appends one code point as UTF-8; surrogate halves and values past U+10FFFF become U+FFFD.
void AppendUtf8(std::string& out, char32_t codePoint);

// UTF-8 to UTF-16. Every malformed, overlong or surrogate sequence becomes one U+FFFD; nothing is dropped.
std::u16string Utf8ToUtf16(std::string_view text);

// UTF-16 to UTF-8, pairing surrogates; a lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace platform
