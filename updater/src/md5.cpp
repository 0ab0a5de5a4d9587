/*
 * Computes message digests with OpenSSL's EVP interface and returns them as hexadecimal text.
 * StartDigest and FinishDigest wrap the setup and final steps. HashBytesCryptoApi digests a whole
 * buffer with MD5, SHA-1 or SHA-256, while Md5Stream takes bytes in pieces and gives lowercase
 * MD5. The descriptor and file helpers feed a stream one block at a time, so their memory stays at
 * one block whatever the file's length.
 */
#include "updater/md5.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "platform/ascii.h"

namespace zuvola {
namespace {

// An unknown algorithm code gives nullptr, which StartDigest turns into an empty context.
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

// Lets unique_ptr release the context with EVP_MD_CTX_free.
struct DigestContextDeleter {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

using DigestContext = std::unique_ptr<EVP_MD_CTX, DigestContextDeleter>;

// The block in which a file passes through the digest: a file of any size takes no more memory than this.
constexpr std::size_t kFileBlockBytes = 1024 * 1024;

// A context started for the algorithm; empty when the algorithm is unknown or the start failed.
DigestContext StartDigest(unsigned algorithm) {
  const EVP_MD* digest = DigestOf(algorithm);
  if (digest == nullptr) return nullptr;
  DigestContext context(EVP_MD_CTX_new());
  if (!context || EVP_DigestInit_ex(context.get(), digest, nullptr) != 1) return nullptr;
  return context;
}

// The finished digest as upper-case hexadecimal digits, high half first; "" when it fails or is longer than length.
std::string FinishDigest(EVP_MD_CTX* context, unsigned length) {
  unsigned char value[EVP_MAX_MD_SIZE];
  unsigned int valueLength = 0;
  // length is the most digest bytes the caller accepts: SHA-256 gives 32, so asking for it with
  // length 16 returns "".
  if (EVP_DigestFinal_ex(context, value, &valueLength) != 1 || length < valueLength) return {};
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(valueLength * 2);
  for (unsigned i = 0; i < valueLength; ++i) {
    // Each byte gives two digits, e.g. 0x3A → "3A".
    text.push_back(kHex[value[i] >> 4]);
    text.push_back(kHex[value[i] & 0x0F]);
  }
  return text;
}

}  // namespace

std::string HashBytesCryptoApi(std::string_view bytes, unsigned algorithm, unsigned length) {
  DigestContext context = StartDigest(algorithm);
  if (!context || EVP_DigestUpdate(context.get(), bytes.data(), bytes.size()) != 1) return {};
  return FinishDigest(context.get(), length);
}

// middle16 keeps hex digits 8 to 23, the middle 16 of the 32. A failed digest is "" and is
// returned as it is.
std::string Md5HexOfBytes(std::string_view bytes, bool upper, bool middle16) {
  std::string text = HashBytesCryptoApi(bytes, kCalgMd5, 16);
  if (!upper) text = platform::AsciiLower(text);
  if (middle16 && text.size() == 32) text = text.substr(8, 16);
  return text;
}

// sound records whether every step so far succeeded; once it is false, Add skips updating and
// Finish returns "".
struct Md5Stream::Context {
  DigestContext digest = StartDigest(kCalgMd5);
  bool sound = digest != nullptr;
};

Md5Stream::Md5Stream() : context_(std::make_unique<Context>()) {}
Md5Stream::~Md5Stream() = default;

bool Md5Stream::Add(std::string_view bytes) {
  context_->sound = context_->sound && EVP_DigestUpdate(context_->digest.get(), bytes.data(), bytes.size()) == 1;
  return context_->sound;
}

std::string Md5Stream::Finish() {
  if (!context_->sound) return {};
  // An EVP context is finished only once, so after this every Add and Finish of the stream fails.
  context_->sound = false;
  return platform::AsciiLower(FinishDigest(context_->digest.get(), 16));
}

// pread with its own offset digests the file from its start without moving the descriptor's
// position. EINTR retries the same offset, an error gives false, and a read of 0 marks the end.
bool Md5HexOfDescriptor(int fd, std::string& digest) {
  Md5Stream stream;
  std::vector<char> block(kFileBlockBytes);
  bool sound = true;
  for (off_t offset = 0; sound;) {
    ssize_t got = pread(fd, block.data(), block.size(), offset);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      sound = got == 0;
      break;
    }
    offset += got;
    sound = stream.Add(std::string_view(block.data(), static_cast<std::size_t>(got)));
  }
  if (!sound) return false;
  digest = stream.Finish();
  return !digest.empty();
}

// The same loop with plain read, on a descriptor it opens and closes itself. O_CLOEXEC keeps that
// descriptor out of programs started meanwhile.
bool Md5HexOfFile(const std::string& path, std::string& digest) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  Md5Stream stream;
  std::vector<char> block(kFileBlockBytes);
  bool sound = true;
  while (sound) {
    ssize_t got = read(fd, block.data(), block.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      sound = got == 0;
      break;
    }
    sound = stream.Add(std::string_view(block.data(), static_cast<std::size_t>(got)));
  }
  close(fd);
  if (!sound) return false;
  digest = stream.Finish();
  return !digest.empty();
}

}  // namespace zuvola
