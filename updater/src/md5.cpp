#include "updater/md5.h"

#include <openssl/evp.h>

#include <memory>

#include "platform/ascii.h"

namespace zuvola {
namespace {

const EVP_MD* DigestOf(unsigned algorithm) {
  switch (algorithm) {
    case kCalgMd5:
      return EVP_md5();
    case kCalgSha1:
      return EVP_sha1();
    case kCalgSha256:
      return EVP_sha256();
    default:
      return nullptr;
  }
}

struct DigestContextDeleter {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

}  // namespace

std::string HashBytesCryptoApi(std::string_view bytes, unsigned algorithm, unsigned length) {
  const EVP_MD* digest = DigestOf(algorithm);
  if (digest == nullptr) return {};
  std::unique_ptr<EVP_MD_CTX, DigestContextDeleter> context(EVP_MD_CTX_new());
  if (!context) return {};
  unsigned char value[EVP_MAX_MD_SIZE];
  unsigned int valueLength = 0;
  if (EVP_DigestInit_ex(context.get(), digest, nullptr) != 1 ||
      EVP_DigestUpdate(context.get(), bytes.data(), bytes.size()) != 1 ||
      EVP_DigestFinal_ex(context.get(), value, &valueLength) != 1 || length < valueLength) {
    return {};
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(valueLength * 2);
  for (unsigned i = 0; i < valueLength; ++i) {
    text.push_back(kHex[value[i] >> 4]);
    text.push_back(kHex[value[i] & 0x0F]);
  }
  return text;
}

std::string Md5HexOfBytes(std::string_view bytes, bool upper, bool middle16) {
  std::string text = HashBytesCryptoApi(bytes, kCalgMd5, 16);
  if (!upper) text = platform::AsciiLower(text);
  if (middle16 && text.size() == 32) text = text.substr(8, 16);
  return text;
}

}  // namespace zuvola
