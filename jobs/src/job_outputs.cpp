#include "jobs/job_outputs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>

#include "common/text_helpers.h"
#include "jobs/batch_results.h"
#include "platform/files.h"
#include "platform/temporary_files.h"

namespace zuvola {
namespace {

// The hidden prefix of a temporary output's name; the platform helper adds the random digits.
constexpr const char* kTemporaryPrefix = ".zv-";

struct OutputRecords {
  std::mutex lock;
  std::map<std::string, FileStamp> written;  // the outputs this run wrote, as they were when written
  std::set<std::string> unfinished;          // the temporary files made and not yet finished
  bool closed = false;                       // the program is closing: no temporary file is made any more
};

OutputRecords& Records() {
  static OutputRecords records;
  return records;
}

// True when anything has that name, a link that leads nowhere included.
bool NameIsTaken(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

// path with text put between its name and its extension.
std::string WithBeforeExtension(const std::string& path, const std::string& text) {
  return FolderOfPath(path) + FileNameFromPath(path) + text + FileExtensionOf(path);
}

// Removes a temporary file and the numbered files "<name>-<n><ext>" beside it: ImageMagick writes a picture of
// several frames to a format that holds one frame as one such file per frame, and leaves the named file alone.
void RemoveTemporaryFiles(const std::string& temporaryPath) {
  unlink(temporaryPath.c_str());
  // The name is the prefix and the random digits, then the output's extension (which may be none).
  std::string folder = FolderOfPath(temporaryPath);
  std::string name = FileNameFromPath(temporaryPath, true);
  std::size_t extensionStart = std::min(name.find('.', std::string_view(kTemporaryPrefix).size()), name.size());
  std::string stem = name.substr(0, extensionStart) + "-";
  std::string extension = name.substr(extensionStart);
  for (const platform::FileEntry& entry : platform::ListFolder(folder.empty() ? "." : folder, stem + "*")) {
    const std::string& other = entry.name;
    if (!other.starts_with(stem) || !other.ends_with(extension) || other.size() <= stem.size() + extension.size()) {
      continue;
    }
    std::string_view number(other.data() + stem.size(), other.size() - stem.size() - extension.size());
    if (number.find_first_not_of("0123456789") == std::string_view::npos) unlink((folder + other).c_str());
  }
}

}  // namespace

std::string FreeOutputPath(const std::string& outputPath, const BatchOutputNames& takenInBatch) {
  OutputRecords& records = Records();
  std::lock_guard<std::mutex> guard(records.lock);
  auto isFree = [&](const std::string& path) {
    if (takenInBatch.contains(path)) return false;
    if (!NameIsTaken(path)) return true;
    auto found = records.written.find(path);
    return found != records.written.end() && found->second == StampOfFile(path);
  };
  std::string path = outputPath;
  for (int number = 2; !isFree(path); ++number) path = WithBeforeExtension(outputPath, " (" + std::to_string(number) + ")");
  return path;
}

void RecordWrittenOutput(const std::string& path) {
  FileStamp stamp = StampOfFile(path);
  OutputRecords& records = Records();
  std::lock_guard<std::mutex> guard(records.lock);
  records.written[path] = stamp;
}

std::string MakeTemporaryOutput(const std::string& outputPath) {
  OutputRecords& records = Records();
  // The file is made under the lock, so that it is either refused or recorded before the program's close removes
  // the unfinished ones.
  std::lock_guard<std::mutex> guard(records.lock);
  if (records.closed) return {};
  std::string path;
  int fd = platform::CreateTemporaryFileBeside(outputPath, kTemporaryPrefix, FileExtensionOf(outputPath), 0666, path);
  if (fd < 0) return {};
  close(fd);
  records.unfinished.insert(path);
  return path;
}

bool FinishTemporaryOutput(const std::string& temporaryPath, const std::string& outputPath, bool endedWell) {
  OutputRecords& records = Records();
  // Held while the file is renamed or removed, so that RemoveUnfinishedOutputs never removes a file half way through.
  std::lock_guard<std::mutex> guard(records.lock);
  records.unfinished.erase(temporaryPath);
  if (endedWell && std::rename(temporaryPath.c_str(), outputPath.c_str()) == 0) return true;
  RemoveTemporaryFiles(temporaryPath);
  return false;
}

void RemoveUnfinishedOutputs(bool forGood) {
  OutputRecords& records = Records();
  std::lock_guard<std::mutex> guard(records.lock);
  if (forGood) records.closed = true;
  for (const std::string& path : records.unfinished) RemoveTemporaryFiles(path);
  records.unfinished.clear();
}

}  // namespace zuvola
