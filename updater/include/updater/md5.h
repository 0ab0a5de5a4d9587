// Digests of byte arrays as hexadecimal text, over OpenSSL's EVP interface.
#pragma once

#include <memory>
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

// An MD5 digest of bytes that arrive a piece at a time.
class Md5Stream {
 public:
  Md5Stream();
  ~Md5Stream();
  Md5Stream(const Md5Stream&) = delete;
  Md5Stream& operator=(const Md5Stream&) = delete;

  // Adds the next bytes; false once hashing has failed.
  bool Add(std::string_view bytes);
  // The digest of every byte added, as 32 lower-case hexadecimal digits; "" when hashing failed. Once only.
  std::string Finish();

 private:
  struct Context;
  std::unique_ptr<Context> context_;
};

// The MD5 digest of a file's bytes as 32 lower-case hexadecimal digits, read a block at a time so that a file of
// any size takes little memory. False when the file cannot be opened or read to its end.
bool Md5HexOfFile(const std::string& path, std::string& digest);

// The same for the file open as fd, from its first byte to its end, whatever its read position.
bool Md5HexOfDescriptor(int fd, std::string& digest);

}  // namespace zuvola
