#include "jobs/job_outputs.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <vector>

#include "common/text_helpers.h"
#include "jobs/batch_results.h"
#include "jobs/detail/output_creation_hook.h"
#include "platform/files.h"
#include "platform/temporary_files.h"

namespace zuvola {
namespace {

// The hidden prefix of a temporary output's name; the platform helper adds the random digits.
constexpr const char* kTemporaryPrefix = ".zv-";

// How many numbered names a finished result tries when its own is taken, before it gives up.
constexpr int kMostNumberedNames = 10000;

struct OutputRecords {
  std::mutex lock;
  std::map<std::string, FileStamp> written;  // the outputs this run wrote, as they were when written
  // The temporary files made and not yet finished, each with the open descriptor that holds its lock: the lock tells
  // the sweep of any run of the program (RemoveStaleTemporaryOutputs) that a job is writing the file.
  std::map<std::string, int> unfinished;
  bool closed = false;                       // the program is closing: no temporary file is made any more
  // The temporary files being given their names just now, outside the lock. The close waits for them, so that it
  // can remove them too; it never waits for a file that has no name yet, which goes with the process.
  int naming = 0;
  std::condition_variable named;
  void (*creationHook)(const std::string&) = nullptr;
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

// The canonical path of a file that exists, or "".
std::string CanonicalPath(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

// The name of the temporary file that a file of the temporary pattern belongs to: itself, or for a numbered file
// "<prefix><digits>-<n><ext>" that a converter wrote beside one, "<prefix><digits><ext>". "" for a name that is not
// of the pattern: the prefix, 8 lowercase hexadecimal digits, then nothing, an extension or a number and one.
std::string TemporaryOwnerOf(std::string_view name) {
  constexpr std::size_t kDigitsEnd = std::string_view(kTemporaryPrefix).size() + 8;
  if (!name.starts_with(kTemporaryPrefix) || name.size() < kDigitsEnd) return {};
  std::string_view digits = name.substr(kDigitsEnd - 8, 8);
  if (digits.find_first_not_of("0123456789abcdef") != std::string_view::npos) return {};
  std::string_view rest = name.substr(kDigitsEnd);
  if (rest.starts_with('-')) {
    std::size_t numberEnd = std::min(rest.find('.'), rest.size());
    std::string_view number = rest.substr(1, numberEnd - 1);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string_view::npos) return {};
    rest = rest.substr(numberEnd);
  }
  if (!rest.empty() && !rest.starts_with('.')) return {};
  return std::string(name.substr(0, kDigitsEnd)) + std::string(rest);
}

}  // namespace

std::string FreeOutputPath(const std::string& outputPath, const BatchOutputNames& takenInBatch) {
  OutputRecords& records = Records();
  std::lock_guard<std::mutex> guard(records.lock);
  auto isFree = [&](const std::string& path) {
    if (takenInBatch.contains(path)) return false;
    if (!NameIsTaken(path)) return true;
    // A name that reaches a taken name by another way (a link, "..", a doubled "/") is taken as well.
    if (std::string canonical = CanonicalPath(path); !canonical.empty() && takenInBatch.contains(canonical)) {
      return false;
    }
    auto found = records.written.find(path);
    return found != records.written.end() && found->second == StampOfFile(path);
  };
  std::string path = outputPath;
  for (int number = 2; !isFree(path); ++number) path = WithBeforeExtension(outputPath, " (" + std::to_string(number) + ")");
  return path;
}

void TakeSourcesOfList(const std::vector<std::string>& sourcePaths, BatchOutputNames& batchNames) {
  for (const std::string& source : sourcePaths) {
    batchNames.insert(source);
    if (std::string canonical = CanonicalPath(source); !canonical.empty()) batchNames.insert(canonical);
  }
}

FileStamp ReplaceableOutput(const std::string& outputPath) {
  FileStamp stamp = StampOfFile(outputPath);
  OutputRecords& records = Records();
  std::lock_guard<std::mutex> guard(records.lock);
  auto found = records.written.find(outputPath);
  return stamp.exists && found != records.written.end() && found->second == stamp ? stamp : FileStamp{};
}

void RecordWrittenOutput(const std::string& path) {
  FileStamp stamp = StampOfFile(path);
  OutputRecords& records = Records();
  std::lock_guard<std::mutex> guard(records.lock);
  records.written[path] = stamp;
}

std::string MakeTemporaryOutput(const std::string& outputPath) {
  OutputRecords& records = Records();
  void (*hook)(const std::string&) = nullptr;
  {
    std::lock_guard<std::mutex> guard(records.lock);
    if (records.closed) return {};
    hook = records.creationHook;
  }
  // The file system is reached outside the lock: a slow or hung folder holds up this job alone, never the close, the
  // other pages' workers or a start.
  if (hook != nullptr) hook(outputPath);
  std::string suffix = FileExtensionOf(outputPath);
  std::string path;
  bool named = false;
  int fd = platform::OpenLockedTemporaryFile(outputPath, kTemporaryPrefix, suffix, 0666, path, named);
  if (fd < 0) return {};
  {
    std::unique_lock<std::mutex> guard(records.lock);
    if (records.closed) {
      // The close came first: a file without a name goes with its descriptor, a named one is removed here.
      if (named) unlink(path.c_str());
      close(fd);
      return {};
    }
    if (named) {
      records.unfinished.emplace(path, fd);
      return path;
    }
    ++records.naming;
  }
  bool linked = platform::NameLockedTemporaryFile(fd, outputPath, kTemporaryPrefix, suffix, path) == 0;
  std::unique_lock<std::mutex> guard(records.lock);
  --records.naming;
  records.named.notify_all();
  if (!linked || records.closed) {
    if (linked) unlink(path.c_str());
    close(fd);
    return {};
  }
  records.unfinished.emplace(path, fd);
  return path;
}

std::string FinishTemporaryOutput(const std::string& temporaryPath, const std::string& outputPath,
                                  const FileStamp& replaces, bool endedWell) {
  OutputRecords& records = Records();
  // Held while the file is renamed or removed, so that RemoveUnfinishedOutputs never removes a file half way through.
  std::lock_guard<std::mutex> guard(records.lock);
  int fd = -1;
  if (auto found = records.unfinished.find(temporaryPath); found != records.unfinished.end()) {
    fd = found->second;
    records.unfinished.erase(found);
  }
  std::string placed;
  if (endedWell) {
    if (replaces.exists && StampOfFile(outputPath) == replaces) {
      // The run's own earlier result, unchanged since the batch chose its name, is written again.
      if (std::rename(temporaryPath.c_str(), outputPath.c_str()) == 0) placed = outputPath;
    } else {
      // Any other file at the name, made meanwhile by the user or another run, stays: the result takes the first
      // free numbered name instead.
      for (int number = 1; number <= kMostNumberedNames; ++number) {
        std::string candidate =
            number == 1 ? outputPath : WithBeforeExtension(outputPath, " (" + std::to_string(number) + ")");
        if (platform::RenameWithoutReplacing(AT_FDCWD, temporaryPath, AT_FDCWD, candidate) == 0) {
          placed = candidate;
          break;
        }
        if (errno != EEXIST) break;
      }
    }
  }
  if (placed.empty()) RemoveTemporaryFiles(temporaryPath);
  if (fd >= 0) close(fd);
  return placed;
}

void RemoveStaleTemporaryOutputs(const std::string& folder) {
  int folderFd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0) return;
  std::vector<std::string> owners, numbered;
  for (std::string& name : platform::NamesInFolder(folderFd)) {
    std::string owner = TemporaryOwnerOf(name);
    if (owner.empty()) continue;
    (owner == name ? owners : numbered).push_back(std::move(name));
  }
  // A running job holds the lock of its file; the numbered files beside it are its converter's, and go only once
  // the file they belong to is gone.
  for (const std::string& name : owners) platform::RemoveIfUnlocked(folderFd, name);
  for (const std::string& name : numbered) {
    struct stat info {};
    if (fstatat(folderFd, TemporaryOwnerOf(name).c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) {
      platform::RemoveIfUnlocked(folderFd, name);
    }
  }
  close(folderFd);
}

void RemoveUnfinishedOutputs(bool forGood) {
  OutputRecords& records = Records();
  std::unique_lock<std::mutex> guard(records.lock);
  if (forGood) {
    records.closed = true;
    // A file being given its name may appear at any moment: it is waited for, so that it is removed with the rest.
    records.named.wait(guard, [&] { return records.naming == 0; });
  }
  for (const auto& [path, fd] : records.unfinished) {
    RemoveTemporaryFiles(path);
    close(fd);
  }
  records.unfinished.clear();
}

namespace detail {

void SetTemporaryOutputCreationHook(void (*hook)(const std::string& outputPath)) {
  OutputRecords& records = Records();
  std::lock_guard<std::mutex> guard(records.lock);
  records.creationHook = hook;
}

}  // namespace detail

}  // namespace zuvola
