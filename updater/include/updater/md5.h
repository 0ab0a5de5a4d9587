// Digests of byte arrays as hexadecimal text, over OpenSSL's EVP interface.
#pragma once

#include <string>
#include <string_view>

namespace zuvola {

// Algorithm ids as the updater names them (the values of the original platform's ids).
constexpr unsigned kCalgMd5 = 0x8003;
constexpr unsigned kCalgSha1 = 0x8004;
constexpr unsigned kCalgSha256 = 0x800C;

// The digest of bytes with the given algorithm as upper-case hexadecimal digits, high half first. "" when the
// algorithm is unknown, the hash fails or length is smaller than the digest.
std::string HashBytesCryptoApi(std::string_view bytes, unsigned algorithm, unsigned length);

// The MD5 digest of bytes as 32 hexadecimal digits: upper case with upper, else lower case; with middle16 only
// the 16 digits from the 9th on. "" when hashing fails.
std::string Md5HexOfBytes(std::string_view bytes, bool upper = false, bool middle16 = false);

}  // namespace zuvola
