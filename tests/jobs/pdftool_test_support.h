// Shared helpers of PdfTool's tests: running it, reading what it wrote as PDF readers do, and hostile documents.
#pragma once

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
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

// Watches a folder and every folder made in it while it lives, and looks at each file as it is made and written: what
// was made there, the most room that one file took on its disk, and the files that began with the given bytes.
class FolderWatch {
 public:
  FolderWatch(const std::string& folder, std::string head) : head_(std::move(head)) {
    inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (pipe(stop_) != 0) stop_[0] = stop_[1] = -1;
    Look(folder);
    thread_ = std::thread([this] { Run(); });
  }
  ~FolderWatch() { Stop(); }
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // Ends the watch once the events already queued have been looked at; the results below are then complete.
  void Stop() {
    if (!thread_.joinable()) return;
    (void)!write(stop_[1], "x", 1);
    thread_.join();
    close(inotify_);
    close(stop_[0]);
    close(stop_[1]);
  }

  bool working() const { return inotify_ >= 0 && stop_[0] >= 0; }
  std::vector<std::string> made;            // every file and folder made, by path
  std::vector<std::string> beginningWithHead;  // the files that began with the bytes given
  std::int64_t mostRoom = 0;                // the most room (allocated blocks) that one file took

 private:
  static constexpr std::uint32_t kEvents = IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO;

  void Run() {
    bool stopping = false;
    while (true) {
      pollfd fds[2] = {{inotify_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
      // Once asked to stop, only what is queued already is read.
      if (poll(fds, stopping ? 1 : 2, stopping ? 0 : -1) <= 0 && stopping) return;
      if (fds[1].revents != 0) stopping = true;
      if (fds[0].revents == 0) continue;
      alignas(inotify_event) char events[16384];
      ssize_t got = read(inotify_, events, sizeof events);
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(events + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        auto folder = folders_.find(event->wd);
        if (folder == folders_.end() || event->len == 0) continue;
        const std::string path = folder->second + "/" + event->name;
        if (event->mask & IN_CREATE) made.push_back(path);
        Look(path);
      }
    }
  }

  // A folder is watched and its entries looked at, since some may have been made before its watch began; a file is
  // measured and its first bytes read.
  void Look(const std::string& path) {
    struct stat entry {};
    if (lstat(path.c_str(), &entry) != 0) return;
    if (S_ISDIR(entry.st_mode)) {
      int watch = inotify_add_watch(inotify_, path.c_str(), kEvents);
      if (watch < 0 || folders_.count(watch) != 0) return;
      folders_[watch] = path;
      for (const platform::FileEntry& inside : platform::ListFolder(path, "*")) Look(path + "/" + inside.name);
      return;
    }
    if (!S_ISREG(entry.st_mode)) return;
    mostRoom = std::max<std::int64_t>(mostRoom, static_cast<std::int64_t>(entry.st_blocks) * 512);
    std::ifstream file(path, std::ios::binary);
    std::string start(head_.size(), '\0');
    if (!head_.empty() && file.read(start.data(), static_cast<std::streamsize>(start.size())) && start == head_ &&
        std::find(beginningWithHead.begin(), beginningWithHead.end(), path) == beginningWithHead.end()) {
      beginningWithHead.push_back(path);
    }
  }

  std::string head_;
  int inotify_ = -1;
  int stop_[2] = {-1, -1};
  std::map<int, std::string> folders_;
  std::thread thread_;
};

// Writes at path a sparse file that PDF readers open: `before`, then a one-page text document whose unused last
// object is a stream of holeBytes that hold no data on the disk, a hole.
inline bool WritePdfWithAHole(const std::string& path, const std::string& before, std::int64_t holeBytes) {
  const std::string pdf = AssemblePdf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Resources << /Font << /F1 4 0 R >> >> "
      "/Contents 5 0 R >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
      Stream("", "BT /F1 12 Tf 20 50 Td (Hello) Tj ET"),
      "<< /Length " + std::to_string(holeBytes) + " >>\nstream\n\nendstream",
  });
  // The hole is the last object's stream data; only the table, after it, moves.
  const std::size_t hole = pdf.find("stream\n", pdf.find("6 0 obj")) + 7, table = pdf.rfind("startxref\n") + 10;
  const std::int64_t tableAt = std::stoll(pdf.substr(table)) + holeBytes;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << before << pdf.substr(0, hole);
  file.seekp(static_cast<std::streamoff>(before.size() + hole) + holeBytes);
  file << pdf.substr(hole, table - hole) << tableAt << "\n%%EOF\n";
  return static_cast<bool>(file.flush());
}

}  // namespace zuvola::testing
