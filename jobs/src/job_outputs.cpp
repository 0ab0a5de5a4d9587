#include "jobs/job_outputs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>

#include "common/text_helpers.h"
#include "jobs/batch_results.h"
#include "platform/shell.h"

namespace zuvola {
namespace {

struct OutputRecords {
  std::mutex lock;
  std::map<std::string, FileStamp> written;  // the outputs this run wrote, as they were when written
  std::set<std::string> unfinished;          // the temporary files that jobs are writing now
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

}  // namespace

std::string FreeOutputPath(const std::string& outputPath) {
  OutputRecords& records = Records();
  std::lock_guard<std::mutex> guard(records.lock);
  auto isFree = [&](const std::string& path) {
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

std::string TemporaryOutputPath(const std::string& outputPath) {
  static const char kDigits[] = "0123456789abcdef";
  // Random names do not repeat in practice; should the system's random source fail, the attempt's number makes
  // each try a new name, so the search always ends.
  for (unsigned attempt = 0;; ++attempt) {
    std::uint8_t bytes[8] = {};
    std::string token;
    if (platform::RandomBytes(bytes, sizeof bytes)) {
      for (std::uint8_t byte : bytes) {
        token += kDigits[byte >> 4];
        token += kDigits[byte & 15];
      }
    } else {
      token = std::to_string(attempt);
    }
    std::string path = WithBeforeExtension(outputPath, ".part-" + token);
    if (!NameIsTaken(path)) return path;
  }
}

void BeginTemporaryOutput(const std::string& temporaryPath) {
  OutputRecords& records = Records();
  std::lock_guard<std::mutex> guard(records.lock);
  records.unfinished.insert(temporaryPath);
}

bool FinishTemporaryOutput(const std::string& temporaryPath, const std::string& outputPath, bool endedWell) {
  OutputRecords& records = Records();
  // Held while the file is renamed or removed, so that RemoveUnfinishedOutputs never removes a file half way through.
  std::lock_guard<std::mutex> guard(records.lock);
  records.unfinished.erase(temporaryPath);
  if (endedWell && std::rename(temporaryPath.c_str(), outputPath.c_str()) == 0) return true;
  unlink(temporaryPath.c_str());
  return false;
}

void RemoveUnfinishedOutputs() {
  OutputRecords& records = Records();
  std::lock_guard<std::mutex> guard(records.lock);
  for (const std::string& path : records.unfinished) unlink(path.c_str());
  records.unfinished.clear();
}

}  // namespace zuvola
