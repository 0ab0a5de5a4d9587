/*
 * Checks that the MD5 hex helper gives lower case by default, upper case with the first flag and,
 * with the second, the 16 middle characters of the digest, and that it hashes embedded zero bytes
 * by length.
 */
#include "updater/md5.h"

#include <gtest/gtest.h>

namespace zuvola {
namespace {

TEST(Md5Test, GivesTheDigestInTheAskedForm) {
  EXPECT_EQ(Md5HexOfBytes(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(Md5HexOfBytes("abc", true), "900150983CD24FB0D6963F7D28E17F72");
  EXPECT_EQ(Md5HexOfBytes("abc", false, true), "3cd24fb0d6963f7d");
  EXPECT_EQ(Md5HexOfBytes(std::string("a\0b", 3)), Md5HexOfBytes(std::string("a\0b", 3)));
  EXPECT_NE(Md5HexOfBytes(std::string("a\0b", 3)), Md5HexOfBytes("a"));
}

// The helper gives empty text when the length differs from the 16 given with MD5, or when the
// algorithm code is not one it accepts.
TEST(Md5Test, HashHelperRefusesWhatItCannotDo) {
  EXPECT_EQ(HashBytesCryptoApi("abc", kCalgMd5, 16), "900150983CD24FB0D6963F7D28E17F72");
  EXPECT_EQ(HashBytesCryptoApi("abc", kCalgMd5, 8), "");
  EXPECT_EQ(HashBytesCryptoApi("abc", 0x1234, 16), "");
}

}  // namespace
}  // namespace zuvola
