/*
 * Reads what the rest of the tool needs to know about a PDF (its page count, whether it is
 * encrypted, whether it needed repairs to be read, whether its text holds line breaks) and writes
 * a PDF again in a compacter form, using the qpdf library. The bounded functions run ReadPdfFacts
 * and PackPdf under a memory limit through CallBounded. Each passes its result back as text, which
 * the caller parses. A failure becomes a result with a message instead of an exception.
 */
#include "pdftool/pdf_packing.h"

#include <fcntl.h>
#include <unistd.h>

#include <qpdf/Pipeline.hh>
#include <qpdf/Pl_Flate.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>

#include "pdftool/bounded_process.h"
#include "pdftool/document_text.h"
#include "pdftool/file_writing.h"
#include "platform/paths.h"

namespace zuvola::pdftool {
namespace {

// The writer's end: a file descriptor whose every write is checked. The library's own file output does not check
// the closing of its file, where a full disk may show first.
class CheckedFileOutput : public Pipeline {
 public:
  // The end of the pipeline, with no next stage. A failed write throws, which aborts
  // writer.write() and reaches PackPdf's catch as a failed result.
  explicit CheckedFileOutput(int fd) : Pipeline("checked file output", nullptr), fd_(fd) {}
  void write(unsigned char const* data, size_t size) override {
    std::string reason;
    if (!platform::WriteAll(fd_, reinterpret_cast<const char*>(data), size, &reason)) throw std::runtime_error(reason);
  }
  // Nothing to flush here: the descriptor's closing is checked by CloseChecked once the whole file
  // is written.
  void finish() override {}

 private:
  int fd_;
};

}  // namespace

PdfFacts ReadPdfFacts(const std::string& path, bool repairs, bool lineBreaks) {
  PdfFacts facts;
  // The library reports what it cannot do by throwing; this program reports it as a result.
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    // With repairs off, a damaged file throws here instead of being rebuilt, and the facts stay
    // unopened.
    pdf.setAttemptRecovery(repairs);
    pdf.processFile(path.c_str());
    facts.pages = static_cast<int>(pdf.getAllPages().size());
    facts.encrypted = pdf.isEncrypted();
    // Suppressing only stops printing; anyWarnings still tells whether qpdf had to repair anything
    // while reading.
    facts.repaired = pdf.anyWarnings();
    // The text scan runs only when the caller asks for it; otherwise printsLineBreaks stays false.
    facts.printsLineBreaks = lineBreaks && HoldsLineBreaksThatGhostscriptWouldPrint(pdf);
    facts.opened = true;
  } catch (const std::exception& error) {
    facts.message = error.what();
  }
  return facts;
}

PackingResult WritePackedPdf(QPDF& pdf, const std::string& outputPath, QPDF* encryptionSource) {
  // There is no O_CREAT: the output must already exist, as the part file beside the output does.
  // O_TRUNC empties it first.
  int fd = open(outputPath.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return {false, std::strerror(errno)};
  try {
    CheckedFileOutput output(fd);
    // The Flate level is a library-wide setting, not one of this writer's, so it is set before
    // writing.
    Pl_Flate::setCompressionLevel(9);
    QPDFWriter writer(pdf);
    writer.setOutputPipeline(&output);
    writer.setObjectStreamMode(qpdf_o_generate);
    writer.setCompressStreams(true);
    // Only the general-purpose filters are undone, so that their data can be compressed again; pictures stay in
    // their own formats (JPEG data is never decoded and encoded again).
    writer.setDecodeLevel(qpdf_dl_generalized);
    writer.setRecompressFlate(true);
    if (encryptionSource != nullptr) writer.copyEncryptionParameters(*encryptionSource);
    writer.write();
  } catch (...) {
    close(fd);
    throw;
  }
  std::string reason;
  if (!CloseChecked(fd, reason)) return {false, reason};
  if (pdf.anyWarnings()) return {false, "the file's objects could not all be written again"};
  return {true, {}};
}

PackingResult PackPdf(const std::string& inputPath, const std::string& outputPath,
                      const std::string& encryptionSourcePath) {
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processFile(inputPath.c_str());
    // A file that could be read only through repairs is refused, so that packing never writes out
    // a reconstructed reading.
    if (pdf.anyWarnings()) return {false, "the file needed repairs to be read"};
    QPDF encryptionSource;
    if (!encryptionSourcePath.empty()) {
      encryptionSource.setSuppressWarnings(true);
      encryptionSource.processFile(encryptionSourcePath.c_str());
    }
    // The encryption source's parameters are copied, so the packed file keeps that document's
    // encryption.
    return WritePackedPdf(pdf, outputPath, encryptionSourcePath.empty() ? nullptr : &encryptionSource);
  } catch (const std::exception& error) {
    return {false, error.what()};
  }
}

PdfFacts ReadPdfFactsBounded(const std::string& path, bool repairs, bool lineBreaks) {
  BoundedResult run = CallBounded(
      [&] {
        PdfFacts facts = ReadPdfFacts(path, repairs, lineBreaks);
        // Five integers, then the message after the first newline, since the message may itself
        // hold newlines; an opened 12-page plain file gives "1 12 0 0 0\n".
        return std::to_string(facts.opened) + " " + std::to_string(facts.pages) + " " +
               std::to_string(facts.encrypted) + " " + std::to_string(facts.repaired) + " " +
               std::to_string(facts.printsLineBreaks) + "\n" + facts.message;
      },
      kReaderAddressSpace);
  PdfFacts facts;
  int opened = 0, encrypted = 0, repaired = 0, printsLineBreaks = 0;
  std::size_t lineEnd = run.output.find('\n');
  // The result is taken only from a run that exited with 0 and printed a full first line of five
  // numbers.
  if (run.exitCode == 0 && lineEnd != std::string::npos &&
      std::sscanf(run.output.c_str(), "%d %d %d %d %d", &opened, &facts.pages, &encrypted, &repaired,
                  &printsLineBreaks) == 5) {
    // The braces fill PdfFacts in the order its fields are declared; printsLineBreaks is set
    // separately after them.
    facts = {opened != 0, run.output.substr(lineEnd + 1), facts.pages, encrypted != 0, repaired != 0};
    facts.printsLineBreaks = printsLineBreaks != 0;
    return facts;
  }
  // tooLarge is set only when the child ended with the out-of-memory exit code; any other failure
  // keeps the exit code in the message.
  facts.tooLarge = run.exitCode == kOutOfMemoryExitCode;
  facts.message = !run.started ? std::string(std::strerror(run.error))
                               : "the reading ended with exit code " + std::to_string(run.exitCode);
  return facts;
}

PackingResult PackPdfBounded(const std::string& inputPath, const std::string& outputPath,
                             const std::string& encryptionSourcePath) {
  BoundedResult run = CallBounded(
      [&] {
        PackingResult result = PackPdf(inputPath, outputPath, encryptionSourcePath);
        // The first character is the ok flag and the rest is the message, as in "0the file needed
        // repairs to be read".
        return (result.ok ? "1" : "0") + result.message;
      },
      kReaderAddressSpace);
  if (run.exitCode == 0 && !run.output.empty()) return {run.output[0] == '1', run.output.substr(1)};
  return {false, !run.started ? std::string(std::strerror(run.error))
                              : "the packing ended with exit code " + std::to_string(run.exitCode)};
}

}  // namespace zuvola::pdftool
