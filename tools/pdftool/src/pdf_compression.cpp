#include "pdftool/pdf_compression.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/text_helpers.h"
#include "jobs/converters.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "pdftool/pdf_packing.h"

namespace zuvola::pdftool {
namespace {

// Ghostscript reads "%" in an output file name as a page-number pattern or a device ("%pipe%"); "%%" is a plain "%".
std::string EscapeOutputName(const std::string& path) { return ReplaceAll(path, "%", "%%"); }

// The PostScript that sets the JPEG quantisation of colour and grey images before the PDF is read.
std::string DistillerParameters(int quality) {
  char factor[32];
  std::snprintf(factor, sizeof factor, "%.3f", JpegQuantisationFactorFor(quality));
  std::string dictionary = std::string("<< /QFactor ") + factor + " /Blend 1 /HSamples [2 1 1 2] /VSamples [2 1 1 2] >>";
  return "<< /ColorImageDict " + dictionary + " /GrayImageDict " + dictionary + " >> setdistillerparams";
}

std::vector<std::string> GhostscriptArguments(const CompressionRequest& request, const std::string& temporaryPath) {
  std::string resolution = std::to_string(ImageResolutionFor(request.quality));
  return {
      "gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite", "-dCompatibilityLevel=1.5",
      // Every colour and grey image is downsampled to the quality's resolution and stored as JPEG, including JPEGs
      // that the source already holds.
      "-dDownsampleColorImages=true", "-dDownsampleGrayImages=true", "-dColorImageDownsampleType=/Bicubic",
      "-dGrayImageDownsampleType=/Bicubic", "-dColorImageDownsampleThreshold=1.0",
      "-dGrayImageDownsampleThreshold=1.0", "-dColorImageResolution=" + resolution,
      "-dGrayImageResolution=" + resolution, "-dAutoFilterColorImages=false", "-dAutoFilterGrayImages=false",
      "-dColorImageFilter=/DCTEncode", "-dGrayImageFilter=/DCTEncode", "-dPassThroughJPEGImages=false",
      "-sOutputFile=" + EscapeOutputName(temporaryPath),
      "-c", DistillerParameters(request.quality),
      // The source path is absolute, so it can never be read as an option or an argument file.
      "-f", request.sourcePath,
  };
}

// Runs gs; on failure returns its messages.
bool RunGhostscript(const CompressionRequest& request, const std::string& temporaryPath, std::string& messages) {
  std::string gs = FindProgramOnPath("gs");
  if (gs.empty()) {
    messages = "找不到 Ghostscript 程序 gs";
    return false;
  }
  platform::ProcessStart start;
  start.executable = gs;
  start.arguments = GhostscriptArguments(request, temporaryPath);
  start.captureOutput = true;
  platform::StartedProcess started = platform::StartProcess(start);
  if (started.processId == 0) {
    messages = "无法启动 " + gs + "：" + std::strerror(started.error);
    return false;
  }
  char buffer[4096];
  ssize_t got;
  while ((got = read(started.outputFd, buffer, sizeof buffer)) != 0) {
    if (got > 0) {
      messages.append(buffer, static_cast<std::size_t>(got));
    } else if (errno != EINTR) {
      break;
    }
  }
  close(started.outputFd);
  int exitCode = platform::WaitForExit(started.processId);
  if (exitCode != 0 && messages.empty()) messages = "gs 退出码 " + std::to_string(exitCode);
  return exitCode == 0;
}

// A new empty file beside the output, readable as the user's new files are; "" when the folder takes no file.
std::string CreateTemporaryBeside(const std::string& outputPath, std::string& reason) {
  // The name does not grow with the output's: an output name near the file system's limit must still be writable.
  std::string pattern = FolderOfPath(outputPath) + ".PdfTool-part-XXXXXX";
  int fd = mkstemp(pattern.data());
  if (fd < 0) {
    reason = std::strerror(errno);
    return {};
  }
  mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  close(fd);
  return pattern;
}

CompressionResult Failure(const std::string& temporaryPath, std::string message) {
  if (!temporaryPath.empty()) unlink(temporaryPath.c_str());
  return {false, std::move(message), {}};
}

bool CopySourceOnto(const std::string& sourcePath, const std::string& temporaryPath, std::string& reason) {
  std::error_code error;
  std::filesystem::copy_file(sourcePath, temporaryPath, std::filesystem::copy_options::overwrite_existing, error);
  if (error) reason = error.message();
  return !error;
}

// Packs Ghostscript's file in place when that makes it smaller; a file that cannot be packed stays as it is, since
// packing only saves space and Ghostscript's file is complete without it.
void PackInPlace(const CompressionRequest& request, const std::string& temporaryPath) {
  std::string reason;
  std::string packedPath = CreateTemporaryBeside(request.outputPath, reason);
  if (packedPath.empty()) return;
  PackingResult packed = PackPdf(temporaryPath, packedPath);
  if (packed.ok && platform::FileSize(packedPath) < platform::FileSize(temporaryPath) &&
      std::rename(packedPath.c_str(), temporaryPath.c_str()) == 0) {
    return;
  }
  unlink(packedPath.c_str());
}

}  // namespace

bool LooksLikePdf(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  char head[1024];
  std::size_t got = std::fread(head, 1, sizeof head, file);
  std::fclose(file);
  return std::string_view(head, got).find("%PDF-") != std::string_view::npos;
}

bool ReportsDocumentError(std::string_view messages) {
  std::size_t start = 0;
  while (start < messages.size()) {
    std::size_t end = messages.find('\n', start);
    if (end == std::string_view::npos) end = messages.size();
    std::string_view line = messages.substr(start, end - start);
    start = end + 1;
    // Ghostscript marks its notes with asterisks and blanks ("   **** Warning: ..."); warnings do not count.
    std::size_t text = line.find_first_not_of(" *");
    if (text == std::string_view::npos || FindText(line, "warning", text, true) == text) continue;
    if (FindText(line, "error", 0, true) != std::string_view::npos ||
        FindText(line, "Output may be incorrect", 0, true) != std::string_view::npos) {
      return true;
    }
  }
  return false;
}

int ImageResolutionFor(int quality) {
  int q = std::clamp(quality, 0, 100);
  return q <= 75 ? std::max(q * 2, 36) : 150 + (q - 75) * 6;
}

double JpegQuantisationFactorFor(int quality) {
  int q = std::clamp(quality, 1, 100);
  int scale = q < 50 ? 5000 / q : 200 - 2 * q;
  return std::max(scale, 2) / 100.0;
}

CompressionResult CompressPdf(const CompressionRequest& request) {
  std::string reason;
  std::string temporaryPath = CreateTemporaryBeside(request.outputPath, reason);
  if (temporaryPath.empty()) return {false, "无法写入输出文件 " + request.outputPath + "：" + reason, {}};

  std::string messages;
  if (!RunGhostscript(request, temporaryPath, messages)) {
    return Failure(temporaryPath, "压缩失败：" + request.sourcePath + "\n" + messages);
  }
  // A PDF that Ghostscript cannot read at all still gives a well-formed file without pages and a zero exit code;
  // taking that as the compressed document would lose the whole content.
  if (messages.find("No pages will be processed") != std::string::npos) {
    return Failure(temporaryPath, "无法读取 PDF 文件的页面：" + request.sourcePath + "\n" + messages);
  }
  if (!LooksLikePdf(temporaryPath)) {
    return Failure(temporaryPath, "压缩失败，没有得到 PDF 文件：" + request.sourcePath + "\n" + messages);
  }

  CompressionResult result{true, {}, {}};
  // A page that Ghostscript could not draw completely still ends with a zero exit code, so its messages are the only
  // sign that its file lacks part of the page. A smaller file that lost content is worse than none: the output is
  // then the source's own bytes. So it is for a source that is already compact, which gains nothing.
  bool copySource = ReportsDocumentError(messages);
  if (copySource) {
    result.warning = "输出文件是源文件的副本，因为 Ghostscript 报告了文档中的错误，压缩可能丢失内容：" +
                     request.sourcePath + "\n" + messages;
  } else {
    PackInPlace(request, temporaryPath);
    copySource = platform::FileSize(temporaryPath) > platform::FileSize(request.sourcePath);
  }
  if (copySource && !CopySourceOnto(request.sourcePath, temporaryPath, reason)) {
    return Failure(temporaryPath, "无法写入输出文件 " + request.outputPath + "：" + reason);
  }

  if (std::rename(temporaryPath.c_str(), request.outputPath.c_str()) != 0) {
    return Failure(temporaryPath, "无法写入输出文件 " + request.outputPath + "：" + std::strerror(errno));
  }
  return result;
}

}  // namespace zuvola::pdftool
