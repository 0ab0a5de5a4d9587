#include "pdftool/pdf_compression.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/text_helpers.h"
#include "jobs/converters.h"
#include "platform/paths.h"
#include "platform/temporary_files.h"
#include "pdftool/bounded_process.h"
#include "pdftool/content_check.h"
#include "pdftool/file_writing.h"
#include "pdftool/ghostscript_messages.h"
#include "pdftool/pdf_packing.h"
#include "pdftool/signal_cleanup.h"
#include "pdftool/source_and_output.h"
#include "pdftool/structure_keeping.h"

namespace zuvola::pdftool {
namespace {

// Ghostscript reads "%" in an output file name as a page-number pattern or a device ("%pipe%"); "%%" is a plain "%".
std::string EscapeOutputName(const std::string& path) { return ReplaceAll(path, "%", "%%"); }

// The PostScript that sets the JPEG quantisation of colour and grey images before the PDF is read. The PDF
// interpreter goes back to the page device's parameters at every page, so the page device is set again after them:
// else the quantisation would hold for the first page only.
std::string DistillerParameters(int quality) {
  char factor[32];
  std::snprintf(factor, sizeof factor, "%.3f", JpegQuantisationFactorFor(quality));
  std::string dictionary = std::string("<< /QFactor ") + factor + " /Blend 1 /HSamples [2 1 1 2] /VSamples [2 1 1 2] >>";
  return "<< /ColorImageDict " + dictionary + " /GrayImageDict " + dictionary +
         " >> setdistillerparams << >> setpagedevice";
}

std::vector<std::string> GhostscriptArguments(int quality, const std::string& document,
                                              const std::string& temporaryPath, bool quiet) {
  std::string resolution = std::to_string(ImageResolutionFor(quality));
  std::vector<std::string> arguments = {
      // Not quiet: Ghostscript reports the repairs that it made to a document only when it may talk.
      "gs", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite", "-dCompatibilityLevel=1.5",
      // Every colour and grey image is downsampled to the quality's resolution and stored as JPEG, including JPEGs
      // that the source already holds. Each new pixel is the average of the source pixels that it covers: on a scan
      // that smooths the paper's grain and the scanner's noise, on which JPEG would spend most of its bytes, while
      // the page stays at least as close to the source as a sharper filter keeps it.
      "-dDownsampleColorImages=true", "-dDownsampleGrayImages=true", "-dColorImageDownsampleType=/Average",
      "-dGrayImageDownsampleType=/Average", "-dColorImageDownsampleThreshold=1.0",
      "-dGrayImageDownsampleThreshold=1.0", "-dColorImageResolution=" + resolution,
      "-dGrayImageResolution=" + resolution, "-dAutoFilterColorImages=false", "-dAutoFilterGrayImages=false",
      "-dColorImageFilter=/DCTEncode", "-dGrayImageFilter=/DCTEncode", "-dPassThroughJPEGImages=false",
      // Each page stands as it did, never turned by the direction of its text, and no annotation is drawn into it:
      // the source's annotations are carried over as they are (structure_keeping.h) and would else show twice.
      "-dAutoRotatePages=/None", "-dShowAnnots=false",
      // Nor does Ghostscript write the bookmarks and named destinations: the kept file has the source's own, and
      // Ghostscript's reading of them is what trips it on many sound documents ("bad trailer dictionary"), whose
      // warning would leave them uncompressed. Where the structure cannot be kept, the content check then finds the
      // bookmarks missing and gives the copy.
      "-dNO_PDFMARK_OUTLINES", "-dNO_PDFMARK_DESTS",
      "-sOutputFile=" + EscapeOutputName(temporaryPath),
      "-c", DistillerParameters(quality),
      // The document starts with its PDF header, so Ghostscript reads it with its PDF interpreter and never runs it
      // as PostScript; its path is absolute (the source's open file, or its copy), so it can never be read as an
      // option or an argument file.
      "-f", document,
  };
  // Quiet only for a document whose text that Ghostscript prints holds line breaks, which could forge lines of its
  // own; it still reports the pages that it could not draw whole.
  if (quiet) arguments.insert(arguments.begin() + 1, "-dQUIET");
  return arguments;
}

// A folder of this run's own under the temporary folder: Ghostscript's current and temporary folder, which also
// holds the copy of a source that does not start with its PDF header. It is removed with everything in it at the end.
class PrivateFolder {
 public:
  PrivateFolder() {
    std::string pattern = platform::TempFolder() + "PdfTool-XXXXXX";
    SignalsHeld held;
    if (mkdtemp(pattern.data()) == nullptr) {
      reason_ = std::strerror(errno);
      return;
    }
    path_ = pattern;
    RemoveOnSignal(path_, true);
  }
  ~PrivateFolder() {
    if (path_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
    KeepOnSignal(path_);
  }
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  const std::string& path() const { return path_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string path_, reason_;
};

// A new empty file beside the output, readable as the user's new files are; removed at the end unless it has become
// the output. Its path is "" when the folder takes no file.
class PartFile {
 public:
  explicit PartFile(const std::string& outputPath) {
    SignalsHeld held;
    int fd = platform::CreateTemporaryFileBeside(outputPath, ".PdfTool-part-", "", 0666, path_);
    if (fd < 0) {
      reason_ = std::strerror(errno);
      return;
    }
    RemoveOnSignal(path_);
    close(fd);
  }
  ~PartFile() {
    if (path_.empty()) return;
    if (!kept_) unlink(path_.c_str());
    KeepOnSignal(path_);
  }
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;
  const std::string& path() const { return path_; }
  const std::string& reason() const { return reason_; }
  // The file has been renamed onto the output and stays.
  void Keep() { kept_ = true; }

 private:
  std::string path_, reason_;
  bool kept_ = false;
};

// The source, opened once: every reading after the first goes through this open file (as /proc/self/fd/<number>, in
// this program and in its children alike), never through the source's path again, which may come to name another file.
class OpenSource {
 public:
  explicit OpenSource(const std::string& path) { fd_ = OpenSourceFile(path, reason_); }
  ~OpenSource() {
    if (fd_ >= 0) close(fd_);
  }
  OpenSource(const OpenSource&) = delete;
  OpenSource& operator=(const OpenSource&) = delete;
  int fd() const { return fd_; }
  std::string path() const { return "/proc/self/fd/" + std::to_string(fd_); }
  const std::string& reason() const { return reason_; }

 private:
  int fd_ = -1;
  std::string reason_;
};

// Runs gs on the document, with sourceFd open in it when the document is the source's open file; reads its messages
// as they come into `read`, gives back an excerpt of them for a message, and returns whether it ended well.
bool RunGhostscript(int quality, const std::string& document, int sourceFd, const std::string& temporaryPath,
                    const std::string& folder, int pages, bool quiet, GhostscriptMessages& read,
                    std::string& messages) {
  std::string gs = FindProgramOnPath("gs");
  if (gs.empty()) {
    messages = "找不到 Ghostscript 程序 gs";
    return false;
  }
  int cpuSeconds = GhostscriptCpuSecondsFor(pages);
  BoundedResult run =
      RunBounded({gs, GhostscriptArguments(quality, document, temporaryPath, quiet), folder, cpuSeconds,
                  kReaderAddressSpace, sourceFd, [&](std::string_view part) { read.Add(part); }});
  read.Finish();
  messages = read.Excerpt();
  if (!run.started) {
    messages = "无法启动 " + gs + "：" + std::strerror(run.error);
    return false;
  }
  if (run.exitCode == 128 + SIGXCPU || run.exitCode == 128 + SIGKILL) {
    messages += "\nGhostscript 用完了处理器时间的上限（" + std::to_string(cpuSeconds) + " 秒）";
  } else if (run.exitCode != 0 && messages.empty()) {
    messages = "gs 退出码 " + std::to_string(run.exitCode);
  }
  return run.exitCode == 0;
}

// Packs Ghostscript's file in place when that makes it smaller or must give it the source's encryption; true when
// it was packed. A file that cannot be packed otherwise stays as it is, since packing only saves space and
// Ghostscript's file is complete without it.
bool PackInPlace(const std::string& outputPath, const std::string& temporaryPath, const std::string& encryptedSource) {
  PartFile packed(outputPath);
  if (packed.path().empty()) return false;
  PackingResult result = PackPdfBounded(temporaryPath, packed.path(), encryptedSource);
  if (!result.ok) return false;
  if (encryptedSource.empty() && platform::FileSize(packed.path()) >= platform::FileSize(temporaryPath)) return false;
  if (std::rename(packed.path().c_str(), temporaryPath.c_str()) != 0) return false;
  packed.Keep();
  return true;
}

// Carries the source's structure into Ghostscript's file in place (structure_keeping.h); true when it was carried.
// The result is kept even when it is larger than Ghostscript's file alone: what it carries is part of the document.
bool KeepStructureInPlace(const std::string& outputPath, const std::string& temporaryPath, const std::string& source,
                          bool repairs) {
  PartFile kept(outputPath);
  if (kept.path().empty()) return false;
  if (!KeepStructureBounded(source, temporaryPath, kept.path(), repairs).ok) return false;
  if (std::rename(kept.path().c_str(), temporaryPath.c_str()) != 0) return false;
  kept.Keep();
  return true;
}

CompressionResult Failure(std::string message) { return {false, std::move(message), {}}; }

// Renaming onto the output replaces whatever the path names, so only nothing or a regular file may be there. A link
// is followed: the rename replaces a link to a regular file and leaves its target alone. A device, a FIFO, a socket or
// a folder is no file of the user's to replace (as root, "/dev/null" would be the system's own).
bool OutputMayBeReplaced(const std::string& outputPath) {
  struct stat existing {};
  return stat(outputPath.c_str(), &existing) != 0 || S_ISREG(existing.st_mode);
}

CompressionResult NotARegularFile(const std::string& outputPath) {
  return Failure("输出文件已存在，但不是普通文件，不能替换：" + outputPath);
}

// Ghostscript's files go to the temporary folder and beside the output, and either may be the one that found no room.
CompressionResult WriteFailure(const std::string& source, const std::string& lines) {
  return Failure("压缩失败：Ghostscript 无法写入文件，临时文件夹 " + platform::TempFolder() +
                 " 或输出文件夹可能没有足够的空间，请腾出空间后再试：" + source + "\n" + lines);
}

}  // namespace

std::int64_t PdfHeaderOffset(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return -1;
  char head[1024];
  std::size_t got = std::fread(head, 1, sizeof head, file);
  std::fclose(file);
  std::size_t at = std::string_view(head, got).find("%PDF-");
  return at == std::string_view::npos ? -1 : static_cast<std::int64_t>(at);
}

int ImageResolutionFor(int quality) {
  int q = std::clamp(quality, 0, 100);
  return q <= 75 ? std::max(q * 2, 36) : 150 + (q - 75) * 6;
}

double JpegQuantisationFactorFor(int quality) {
  int q = std::clamp(quality, 1, 100);
  int scale = q < 50 ? 5000 / q : 200 - 2 * q;
  return std::max(scale, 2) * 1.6 / 100.0;
}

CompressionResult CompressPdf(const CompressionRequest& request) {
  const std::string& source = request.sourcePath;
  // Only an output that was there at the start is the user's to replace; one that appears later never is.
  const bool outputMayBeReplaced = !NothingAt(request.outputPath);
  if (!OutputMayBeReplaced(request.outputPath)) return NotARegularFile(request.outputPath);
  const OpenSource opened(source);
  if (opened.fd() < 0) return Failure("源文件无法读取：" + source + "：" + opened.reason());
  const std::string sourceFile = opened.path();
  std::int64_t header = PdfHeaderOffset(sourceFile);
  if (header < 0) return Failure("源文件不是 PDF 文件：" + source);
  // The parser checks the source where it is before anything is written, so a file that is no PDF document costs no
  // room anywhere. A source with holes (a sparse file) holds less than its size claims, and a repair would read every
  // byte that it claims (minutes for a few kilobytes that claim gigabytes), so it is taken only when it needs none.
  const bool repairs = !HasHoles(sourceFile);
  const PdfFacts facts = ReadPdfFactsBounded(sourceFile, repairs, true);
  if (facts.tooLarge) {
    return Failure("源文件读取时需要的内存超过了上限（" + std::to_string(kReaderAddressSpace >> 20) +
                   " MB），可能是恶意构造的 PDF 文件，不予压缩：" + source);
  }
  if (!facts.opened) return Failure("源文件不是可以打开的 PDF 文件：" + source + "\n" + facts.message);
  if (facts.pages == 0) return Failure("PDF 文件没有页面：" + source);
  if (request.afterCheck) request.afterCheck();

  PrivateFolder folder;
  if (folder.path().empty()) return Failure("无法创建临时文件夹：" + folder.reason());
  // Ghostscript reads a source that starts with its header where it is. Only the bytes before a later header are
  // left out through a copy, which Ghostscript reads instead; it holds only the source's data, so it takes no more
  // room than the source does, and it is made only when that fits.
  std::string reason, document = sourceFile;
  int documentFd = opened.fd();
  if (header > 0) {
    document = folder.path() + "/source.pdf";
    documentFd = -1;
    CopyOutcome copied = CopyFileFrom(sourceFile, header, document, reason);
    if (copied == CopyOutcome::kNoRoom) {
      return Failure("临时文件夹 " + platform::TempFolder() + " 没有足够的空间存放源文件从 PDF 文件头开始的副本，" +
                     "请腾出空间后再试：" + source);
    }
    if (copied != CopyOutcome::kCopied) {
      return Failure("无法复制源文件到临时文件夹 " + folder.path() + "：" + reason);
    }
    // Ghostscript must never meet anything but a PDF header first, even when the source changed after its check.
    if (PdfHeaderOffset(document) != 0) return Failure("源文件在压缩时被改动：" + source);
  }

  PartFile part(request.outputPath);
  if (part.path().empty()) return Failure("无法写入输出文件 " + request.outputPath + "：" + part.reason());
  GhostscriptMessages read;
  std::string messages;
  bool ended = RunGhostscript(request.quality, document, documentFd, part.path(), folder.path(), facts.pages,
                              facts.printsLineBreaks, read, messages);
  // A write that failed leaves pages undrawn, and Ghostscript may still end well; the document is not to blame.
  std::string writeErrors = read.WriteErrors();
  if (!writeErrors.empty()) return WriteFailure(source, writeErrors);
  if (!ended) return Failure("压缩失败：" + source + "\n" + messages);
  // A PDF that Ghostscript cannot read at all still gives a well-formed file without pages and a zero exit code;
  // taking that as the compressed document would lose the whole content.
  if (read.NoPages()) {
    return Failure("无法读取 PDF 文件的页面：" + source + "\n" + messages);
  }

  CompressionResult result{true, {}, {}};
  // A page that Ghostscript could not draw completely still ends with a zero exit code, so its messages are the only
  // sign that its file lacks part of the page. A smaller file that lost content is worse than none: the output is
  // then the source's own bytes. So it is for a source that is already compact, which gains nothing, and for an
  // encrypted source whose encryption the compressed file cannot be given.
  bool copySource = false;
  std::string documentErrors = read.DocumentErrors();
  if (!documentErrors.empty()) {
    copySource = true;
    result.warning = "输出文件是源文件的副本，因为 Ghostscript 报告了文档中的错误，压缩可能丢失内容：" + source +
                     "\n" + documentErrors;
  } else if (!KeepStructureInPlace(request.outputPath, part.path(), document, repairs) &&
             !PackInPlace(request.outputPath, part.path(), facts.encrypted ? document : "") && facts.encrypted) {
    copySource = true;
    result.warning = "输出文件是源文件的副本，因为压缩后的文件无法保留源文件的加密和权限：" + source;
  } else {
    copySource = platform::FileSize(part.path()) > platform::FileSize(sourceFile);
  }
  // Ghostscript leaves out some content without a word (pictures that it cannot decode, form fields, attachments),
  // so a smaller file is taken only when counting what each page draws and what the document offers finds nothing
  // of the source missing from it.
  if (!copySource) {
    // Reading a page's text takes a small part of what drawing it does, so Ghostscript's bound is ample for a reading.
    std::string lost = ContentLossWarning(sourceFile, part.path(), repairs, GhostscriptCpuSecondsFor(facts.pages));
    if (!lost.empty()) {
      copySource = true;
      result.warning = "输出文件是源文件的副本，因为压缩可能丢失源文件中的内容：" + source + "\n" + lost;
    }
  }
  if (copySource && CopyFileFrom(sourceFile, 0, part.path(), reason) != CopyOutcome::kCopied) {
    return Failure("无法写入输出文件 " + request.outputPath + "：" + reason);
  }

  // The file is read back as a reader would before it takes the output's place: a write that failed unnoticed (a
  // full disk) must not pass for a compressed document.
  if (!FlushToDisk(part.path(), reason)) return Failure("无法写入输出文件 " + request.outputPath + "：" + reason);
  const PdfFacts written = ReadPdfFactsBounded(part.path());
  if (!written.opened || written.pages != facts.pages || (written.repaired && !facts.repaired) ||
      written.encrypted != facts.encrypted) {
    return Failure("写入的输出文件不是完整的 PDF 文件，磁盘可能已满：" + request.outputPath +
                   (written.opened ? "" : "\n" + written.message));
  }
  // Something else may have taken the output's place while Ghostscript ran.
  if (!OutputMayBeReplaced(request.outputPath)) return NotARegularFile(request.outputPath);
  Placing placed = PlaceOutput(part.path(), request.outputPath, outputMayBeReplaced, reason);
  if (placed == Placing::kTaken) {
    return Failure("压缩期间输出文件的位置出现了另一个文件，为免覆盖它，没有写入输出文件：" + request.outputPath);
  }
  if (placed != Placing::kPlaced) return Failure("无法写入输出文件 " + request.outputPath + "：" + reason);
  part.Keep();
  return result;
}

}  // namespace zuvola::pdftool
