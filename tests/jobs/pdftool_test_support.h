// Shared helpers of PdfTool's tests: running it, reading what it wrote as PDF readers do, and hostile documents.
#pragma once

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "jobs/converters.h"
#include "jobs_test_support.h"
#include "pdf_samples.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace zuvola::testing {

inline std::string PdfTool() { return std::string(ZUVOLA_DIST_DIR) + "/PdfTool"; }

// Runs PdfTool with the PDF batch's arguments at quality 75; with temporaryFolder set, that is its TMPDIR.
inline int RunPdfTool(const std::string& source, const std::string& output, std::string* messages,
                      const std::string& temporaryFolder = {}) {
  std::vector<std::string> arguments = {"", "0", source, "", "", output, "75", "0"};
  if (temporaryFolder.empty()) return RunProgram(PdfTool(), arguments, messages);
  arguments[0] = PdfTool();
  arguments.insert(arguments.begin(), {"env", "TMPDIR=" + temporaryFolder});
  return RunProgram("/usr/bin/env", arguments, messages);
}

// What a PDF reader's tool (pdfinfo, pdftotext) writes to standard output for the arguments.
inline std::string ReaderOutput(const std::string& tool, std::vector<std::string> arguments) {
  std::string output;
  arguments.insert(arguments.begin(), tool);
  int exitCode = RunProgram(FindProgramOnPath(tool), arguments, &output);
  return exitCode == 0 ? output : "(" + tool + " failed: " + output + ")";
}

inline std::string TextOf(const std::string& path) { return ReaderOutput("pdftotext", {path, "-"}); }

inline int PageCountOf(const std::string& path) {
  std::string info = ReaderOutput("pdfinfo", {path});
  std::size_t at = info.find("Pages:");
  return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

inline std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const platform::FileEntry& entry : platform::ListFolder(folder, "*")) names.push_back(entry.name);
  return names;
}

// The PDF file's bytes with `inserted` put right after its header line, its cross-reference table moved to match, so
// that the file stays a correct PDF whose readers skip what was inserted.
inline std::string InsertAfterHeader(const std::string& pdf, const std::string& inserted) {
  const std::size_t headerEnd = pdf.find('\n') + 1;
  const std::size_t table = pdf.rfind("\nxref\n") + 1;
  std::string result = pdf.substr(0, headerEnd) + inserted + pdf.substr(headerEnd, table - headerEnd);
  std::size_t lineStart = table;
  while (lineStart < pdf.size()) {
    std::size_t lineEnd = pdf.find('\n', lineStart) + 1;
    std::string line = pdf.substr(lineStart, lineEnd - lineStart);
    if (line.size() == 20 && line.ends_with(" 00000 n \n")) {
      char entry[32];
      std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", std::stoul(line.substr(0, 10)) + inserted.size());
      line = entry;
    } else if (line == "startxref\n") {
      std::size_t numberEnd = pdf.find('\n', lineEnd) + 1;
      line += std::to_string(table + inserted.size()) + "\n";
      lineEnd = numberEnd;
    }
    result += line;
    lineStart = lineEnd;
  }
  return result;
}

// A PostScript program that writes a file at writtenPath, preceded by a line with a PDF header in a comment, as a
// reader that seeks the header in the first kilobyte finds it.
inline std::string PostScriptNamedPdf(const std::string& writtenPath) {
  return "%!PS\n% %PDF-1.4\n(" + writtenPath + ") (w) file dup (written by the document) writestring closefile\n";
}

// A file that is both: read as PostScript, it writes a file at writtenPath and ends; read as PDF, it is the picture
// page of ImagePdf, whose header stands in the comment of its second line.
inline std::string PostScriptWithPdf(const std::string& writtenPath) {
  std::string ps = "(" + writtenPath + ") (w) file dup (written by the document) writestring closefile quit\n";
  return "%!PS\n% " + InsertAfterHeader(ImagePdf(600, 400), ps);
}

// The PDF document given, encrypted with AES-256: no user password, the owner password "owner", and everything but
// printing and accessibility forbidden.
inline std::string EncryptedPdf(const std::string& pdf) {
  QPDF document;
  document.processMemoryFile("source", pdf.data(), pdf.size());
  QPDFWriter writer(document);
  writer.setOutputMemory();
  writer.setStaticID(true);
  writer.setR6EncryptionParameters("", "owner", true, false, false, false, false, false, qpdf_r3p_full, true);
  writer.write();
  std::shared_ptr<Buffer> written = writer.getBufferSharedPointer();
  return std::string(reinterpret_cast<const char*>(written->getBuffer()), written->getSize());
}

// A manual of the given pages whose fonts are embedded, written by Ghostscript into pdfPath; one bit flipped in the
// middle of its first embedded font's compressed data, as a damaged copy of a real manual has it.
inline bool WriteManualWithDamagedFont(int pages, const std::string& pdfPath, std::string* messages) {
  const std::string wholePath = pdfPath + ".whole.pdf";
  std::string program = ManualPostScript(pages);
  // Ghostscript embeds even the standard fonts when it is told to leave none out.
  program.insert(program.find('\n') + 1, "<< /NeverEmbed [ ] >> setdistillerparams\n");
  if (!WritePdfFromPostScript(program, wholePath, messages)) return false;
  QPDF document;
  document.processFile(wholePath.c_str());
  for (QPDFObjectHandle object : document.getAllObjects()) {
    if (!object.isDictionary() || !object.getKey("/FontFile3").isStream()) continue;
    QPDFObjectHandle font = object.getKey("/FontFile3");
    std::shared_ptr<Buffer> raw = font.getRawStreamData();
    std::string data(reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize());
    data[data.size() / 2] = static_cast<char>(data[data.size() / 2] ^ 0x10);
    font.replaceStreamData(data, font.getDict().getKey("/Filter"), font.getDict().getKey("/DecodeParms"));
    QPDFWriter writer(document, pdfPath.c_str());
    writer.setStreamDataMode(qpdf_s_preserve);
    writer.write();
    return true;
  }
  return false;
}

}  // namespace zuvola::testing
