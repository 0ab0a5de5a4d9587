// PdfTool: compresses one PDF file.
//
// The PDF batch runs it with this command line (after the empty program name): 0, the source path, two empty
// arguments, the output path, the quality (0-100) and 0. The first, third, fourth and last arguments are kept for
// the line's fixed shape and carry nothing. Errors go to standard error with a non-zero exit code, and leave no
// output file behind. An output that is only a copy of the source because compressing could lose content is
// written with a warning on standard error and a zero exit code.
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "pdftool/pdf_compression.h"
#include "pdftool/signal_cleanup.h"
#include "pdftool/source_and_output.h"

namespace {

using zuvola::pdftool::CompressionRequest;

constexpr int kArgumentCount = 8;  // the program-name slot and seven arguments
constexpr int kWrongArguments = 2;
constexpr int kFailed = 1;

int Fail(int code, const std::string& message) {
  std::fprintf(stderr, "PdfTool: %s\n", message.c_str());
  return code;
}

// The path as an absolute path, resolved against the current folder.
std::string Absolute(const std::string& path) {
  if (path.empty() || path.front() == '/') return path;
  std::string folder(4096, '\0');
  if (getcwd(folder.data(), folder.size()) == nullptr) return path;
  folder.resize(folder.find('\0'));
  return folder + "/" + path;
}

bool ParseQuality(std::string_view text, int& quality) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), quality);
  return error == std::errc() && end == text.data() + text.size() && quality >= 0 && quality <= 100;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat first {}, second {};
  if (stat(a.c_str(), &first) != 0 || stat(b.c_str(), &second) != 0) return false;
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace

int main(int argc, char** argv) {
  // Started with a standard descriptor closed, the program would open its source or a pipe under that number.
  zuvola::pdftool::FillStandardDescriptors();
  // Packing compresses every stream of the document with a compressor of its own, whose buffers the allocator would
  // otherwise hand back to the system at each stream's end and take again at the next: on a document of thousands of
  // pages the system then spends more time clearing that memory than the packing itself takes. The heap keeps what it
  // has, up to this much, for the short life of the program.
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  // Ended by a signal (as when the session ends), it leaves neither its files nor its Ghostscript behind.
  zuvola::pdftool::InstallSignalCleanup();
  if (argc != kArgumentCount) {
    return Fail(kWrongArguments, "参数错误。用法：PdfTool 0 <源文件> \"\" \"\" <输出文件> <质量 0-100> 0");
  }
  CompressionRequest request;
  request.sourcePath = Absolute(argv[2]);
  request.outputPath = Absolute(argv[5]);
  if (!ParseQuality(argv[6], request.quality)) {
    return Fail(kWrongArguments, std::string("质量必须是 0 到 100 的整数，而不是 \"") + argv[6] + "\"");
  }
  if (std::string_view(argv[2]).empty() || std::string_view(argv[5]).empty()) {
    return Fail(kWrongArguments, "源文件和输出文件都不能为空");
  }

  struct stat source {};
  if (stat(request.sourcePath.c_str(), &source) != 0 || !S_ISREG(source.st_mode)) {
    return Fail(kFailed, "源文件不存在：" + request.sourcePath);
  }
  if (access(request.sourcePath.c_str(), R_OK) != 0) return Fail(kFailed, "源文件无法读取：" + request.sourcePath);
  if (request.outputPath == request.sourcePath || SameFile(request.outputPath, request.sourcePath)) {
    return Fail(kFailed, "输出文件不能是源文件：" + request.outputPath);
  }

  zuvola::pdftool::CompressionResult result = zuvola::pdftool::CompressPdf(request);
  if (!result.ok) return Fail(kFailed, result.message);
  if (!result.warning.empty()) std::fprintf(stderr, "PdfTool: 警告：%s\n", result.warning.c_str());
  return 0;
}
