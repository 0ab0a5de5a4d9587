// Text encodings of the updater: URL encoding, conversions between the program's text, UTF-8 and UTF-16, the
// charset converter for server answers, and the decoder of "\u" and "%" escapes in server messages.
//
// Program text is UTF-8 on this system, so the conversions that name GBK as the program's text convert to and
// from UTF-8 here; explicit charset names (for example "GBK") still convert through iconv. Byte arrays are
// std::string values that may hold any bytes. UTF-16 byte arrays are little-endian. No conversion fails with an
// error: what cannot be decoded or encoded is replaced (U+FFFD where the target can carry it, else "?").
#pragma once

#include <string>
#include <string_view>

namespace zuvola {

// Percent-encodes every byte of the text's bytes (its UTF-8 bytes when utf8 is true; program text is UTF-8
// already, so both give the same bytes here) as "%" and two upper-case hexadecimal digits. With keepSafe, the
// bytes "-", ".", 0-9, A-Z and a-z stay as they are.
std::string UrlEncode(std::string_view text, bool keepSafe = false, bool utf8 = false);

// Program text to UTF-8 (invalid sequences replaced).
std::string GbkToUtf8(std::string_view text);

// The text read in the given Windows code page (65001 UTF-8; 0 the program's own, UTF-8 here; 936 GBK; 1200
// UTF-16LE; others as "CP" + number) as UTF-16 bytes ending with one zero unit.
std::string MultiByteToWideBytes(std::string_view text, int codePage = 65001);

// The UTF-16 text up to its first zero unit, encoded in the given code page (0: the program's text).
std::string WideBytesToMultiByte(std::string_view wideBytes, int codePage = 0);

// Program text to UTF-16 bytes ending with one zero unit; count := the number of units without the terminator.
// For "" the result is empty and count is not written.
std::string GbkToWideBytes(std::string_view text, int& count);

// UTF-8 bytes up to the first zero byte to UTF-16 bytes ending with one zero unit; count as above.
std::string Utf8ToWideBytes(std::string_view bytes, int& count);

// The UTF-16 text up to its first zero unit as program text; "" for an empty array.
std::string WideBytesToGbk(std::string_view wideBytes);

// UTF-8 bytes as program text: WideBytesToGbk(Utf8ToWideBytes(bytes)).
std::string Utf8BytesToGbkText(std::string_view bytes);

// Decodes bytes in charset from and encodes them in charset to; "" for from means "UTF-8", "" for to means the
// program's text ("UTF-8" here). Names are iconv's, plus "unicode" for UTF-16LE. The first startPosition bytes of
// the result are skipped. Empty input or an unknown charset gives an empty result.
std::string ConvertCharset(std::string_view bytes, std::string_view from = {}, std::string_view to = {},
                           int startPosition = 0);

// The conversion itself, without defaults.
std::string ConvertCharsetStream(std::string_view bytes, std::string_view from, std::string_view to,
                                 int startPosition = 0);

// Decodes "\uXXXX" and "%uXXXX" (a UTF-16 unit each; a high and a low surrogate in a row form one character)
// and "%XX" (the character with that code, 0 to 255); everything else stays as it is.
std::string UnescapeUnicodeText(std::string_view text);

// The whole array read as UTF-16 text, as program text; "" for an empty array.
std::string UnicodeBytesToText(std::string_view wideBytes);

// Program text with every invalid UTF-8 sequence replaced by U+FFFD; valid text comes back unchanged.
std::string ValidProgramText(std::string_view text);

}  // namespace zuvola
