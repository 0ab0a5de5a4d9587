#include "up/updater_startup.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "common/wide_text.h"
#include "kit/library_file.h"
#include "platform/files.h"
#include "platform/instance_lock.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "up/update_window.h"
#include "up/updater_globals.h"
#include "updater/md5.h"
#include "xcgui.h"

namespace zuvola {

namespace {

// The notice when the updater has no folder of its own for its downloads.
constexpr const char* kNoOwnFolderNotice = "无法创建更新程序的专用文件夹，无法更新！";

// The executable a process runs, as the system names it; "" when it cannot be read (another user's process).
std::string ExecutableOf(int processId) {
  std::error_code error;
  auto target = std::filesystem::read_symlink("/proc/" + std::to_string(processId) + "/exe", error);
  return error ? std::string() : target.string();
}

std::string CanonicalOrEmpty(const std::string& path) {
  std::error_code error;
  auto canonical = std::filesystem::canonical(path, error);
  return error ? std::string() : canonical.string();
}

constexpr const char* kOwnFolderName = "zuvola-up";
constexpr const char* kDownloadFolderName = "zuvola-up-downloads";

// True for a folder that belongs to this user and that nobody else may write to.
bool IsUnsharedOwnFolder(const struct stat& info) {
  return S_ISDIR(info.st_mode) && info.st_uid == getuid() && (info.st_mode & 022) == 0;
}

// True for a $XDG_RUNTIME_DIR or cache folder that the updater may use: an absolute path of a folder that belongs
// to this user and that nobody else may write to. In a folder that another user owns or may write to, he could
// rename the updater's folder away and put his own or a link in its place at any time.
bool IsUsableRuntimeFolder(const std::string& path) {
  struct stat info{};
  return !path.empty() && path.front() == '/' && stat(path.c_str(), &info) == 0 && IsUnsharedOwnFolder(info);
}

// The user's home folder: $HOME when it is an absolute path, else the one the user database gives; "" when there
// is none.
std::string HomeFolder() {
  if (const char* variable = std::getenv("HOME"); variable != nullptr && variable[0] == '/') return variable;
  passwd entry{};
  passwd* found = nullptr;
  std::vector<char> buffer(16384);
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] == '/') {
    return found->pw_dir;
  }
  return "";
}

// The user's cache folder: $XDG_CACHE_HOME when it is an absolute path, else ".cache" in the home folder; "" when
// there is none.
std::string CacheFolder() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  if (cache != nullptr && cache[0] == '/') return cache;
  std::string home = HomeFolder();
  return home.empty() ? std::string() : home + "/.cache";
}

// The folder name inside parent, made when missing, with a trailing "/": a folder of this user's own with
// owner-only access. "" when the name is taken by a link, by something that is not a folder or by another user's
// folder, or when it cannot be made.
std::string OwnFolderIn(std::string parent, const std::string& name) {
  if (parent.back() != '/') parent += '/';
  std::string folder = parent + name;
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return "";
  struct stat info{};
  if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid()) return "";
  if ((info.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0) return "";
  return folder + "/";
}

// The folder name of this user's own (OwnFolderIn) inside parent, which is made with owner-only access when it is
// missing and must be a folder of this user's that nobody else may write to (IsUsableRuntimeFolder); "" when there
// is none.
std::string OwnFolderMadeIn(const std::string& parent, const std::string& name) {
  if (parent.empty() || !platform::CreateFolders(parent, 0700) || !IsUsableRuntimeFolder(parent)) return "";
  return OwnFolderIn(parent, name);
}

// Opens the download folder in the user's cache folder, made when missing, and sets path to it (without a trailing
// "/"): the cache folder must be this user's and writable by nobody else, and the download folder is made and
// opened through the cache folder's handle without following a link, must be this user's own, and gets owner-only
// access. The open folder, or -1 when there is none.
int OpenDownloadFolder(std::string& path) {
  std::string cache = CacheFolder();
  if (cache.empty() || !platform::CreateFolders(cache, 0700)) return -1;
  int parent = open(cache.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parent < 0) return -1;
  struct stat info{};
  int folder = -1;
  if (fstat(parent, &info) == 0 && IsUnsharedOwnFolder(info) &&
      (mkdirat(parent, kDownloadFolderName, 0700) == 0 || errno == EEXIST)) {
    folder = openat(parent, kDownloadFolderName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  }
  close(parent);
  if (folder < 0) return -1;
  if (fstat(folder, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
      ((info.st_mode & 077) != 0 && fchmod(folder, 0700) != 0)) {
    close(folder);
    return -1;
  }
  path = (cache.back() == '/' ? cache : cache + "/") + kDownloadFolderName;
  return folder;
}

// Takes the lock of the open folder for the rest of the process's life: whatever lives in that folder is then
// this updater's alone. True when taken; false when another process holds it or it cannot be had.
bool LockFolderForLife(int folder) { return folder >= 0 && flock(folder, LOCK_EX | LOCK_NB) == 0; }



// The folder of the single-instance lock, with a trailing "/": the updater's folder in the home folder's ".cache",
// whatever $XDG_RUNTIME_DIR and $XDG_CACHE_HOME say. Every session of the user, on the desktop or in a terminal,
// finds the same lock there, so that one updater runs per user. "" when there is none.
std::string LockFolder() {
  std::string home = HomeFolder();
  return home.empty() ? std::string() : OwnFolderMadeIn(home + "/.cache", kOwnFolderName);
}

// The folder, unless it is "": without a folder of its own nothing of the updater's may go anywhere, so the user is
// told and the updater ends.
std::string FolderOrEnd(const std::string& folder) {
  if (folder.empty()) ReportNoOwnFolder();
  return folder;
}

}  // namespace

int UpdaterEntry(int argc, char** argv) {
  AllocateUpdaterGlobals();
  std::atexit(FreeUpdaterGlobals);
  EnsureUiKitLibraryFile();
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  RunUpdaterStartup(args);
  return 0;
}

void EnsureSingleInstance(const std::string& name, bool showMessage, const std::string& message, unsigned boxFlags,
                          bool activate) {
  std::string lockName = name.empty() ? Md5HexOfBytes("Zuvola updater single instance") : name;
  // The lock lives in a folder of the user's own: in the shared temporary folder anyone could plant a file or a
  // link at its name and so keep every updater of this user from running. Its place depends on no XDG variable, so
  // that updaters started in different environments still find each other.
  std::string lockFolder = FolderOrEnd(LockFolder());
  std::string error;
  platform::InstanceLockResult result = platform::AcquireInstanceLock(lockFolder, lockName, error);
  if (result == platform::InstanceLockResult::kFailed) {
    // A lock that cannot be opened is no sign of another updater: it is said so, and this one ends, since without
    // the lock it cannot know that it runs alone.
    std::fprintf(stderr, "up: the single-instance lock cannot be taken (%s); nothing is done.\n", error.c_str());
    EndUpdaterProgram();
  }
  // The lock above follows the home folder, but two updaters with different homes may still share the updater's own
  // folder or the download folder (one $XDG_RUNTIME_DIR or $XDG_CACHE_HOME) and so each other's files: each of
  // those folders is locked too, by its own handle, so that a second updater sharing any of them ends here.
  // The own folder's handle stays open, and so its lock held, for the life of the process.
  if (result == platform::InstanceLockResult::kTaken) {
    std::string ownFolder = FolderOrEnd(GetTempDirectory());
    int ownFolderHandle = open(ownFolder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (ownFolderHandle < 0) ReportNoOwnFolder();
    OpenDownloadFolderOrEnd();
    if (LockFolderForLife(ownFolderHandle) && LockFolderForLife(UpdateDirectoryHandle)) return;
  }
  if (showMessage) {
    std::string text = message.empty() ? "对不起,该进程已打开!" : message;
    XC_SystemMessageBox(AnsiToWide(text).c_str(), AnsiToWide("友情提醒:").c_str(), boxFlags | MB_TASKMODAL);
  }
  // The first instance's window is not brought forward: the kit offers no way to reach another process's window,
  // and the updater never asks for it.
  (void)activate;
  EndUpdaterProgram();
}

std::string GetTempDirectory() {
  // The folder is looked for where no other user can take its name first: the shared temporary folder would let
  // anyone put a folder, a file or a link there and so keep this user's updater from ever running.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && IsUsableRuntimeFolder(runtime)) {
    std::string folder = OwnFolderIn(runtime, kOwnFolderName);
    if (!folder.empty()) return folder;
  }
  return OwnFolderMadeIn(CacheFolder(), kOwnFolderName);
}

std::string GetDownloadDirectory() {
  // Downloads go to the disk: the runtime folder is a file system in memory, often a tenth of the machine's memory,
  // which a large update would fill. The folder holds nothing else, so no download can take the name of one of
  // the updater's own files.
  std::string path;
  int folder = OpenDownloadFolder(path);
  if (folder < 0) return "";
  close(folder);
  return path;
}

void OpenDownloadFolderOrEnd() {
  if (UpdateDirectoryHandle >= 0) return;
  std::string path;
  UpdateDirectoryHandle = OpenDownloadFolder(path);
  if (UpdateDirectoryHandle < 0) ReportNoOwnFolder();
  UpdateDirectory = path;
}

void ReportNoOwnFolder() {
  std::fprintf(stderr, "up: no folder of this user's own can be had for the updater; nothing is done.\n");
  // Before the argument line is read (it may be in the very folder that is missing) no mode keeps the notice back:
  // without it the user would never learn why no update comes. After it, a silent updater stays silent.
  NotifyUser(kNoOwnFolderNotice, false);
  EndUpdaterProgram();
}

bool IsMainProgramProcess(int processId, const std::string& programFolder) {
  if (processId <= 0) return false;
  struct stat info{};
  if (stat(("/proc/" + std::to_string(processId)).c_str(), &info) != 0 || info.st_uid != getuid()) return false;
  std::string running = ExecutableOf(processId);
  std::string mainProgram = CanonicalOrEmpty(programFolder + "/Zuvola");
  return !running.empty() && !mainProgram.empty() && running == mainProgram;
}

bool TerminateProcessById(std::optional<int> processId) {
  if (!processId) EndUpdaterProgram();
  // The id comes from the argument line or "data.txt": a stale or made-up id must not end an unrelated process.
  if (!IsMainProgramProcess(*processId, platform::ProgramFolder())) return false;
  return platform::EndProcess(*processId);
}

std::optional<std::string> TakeArgumentLine(const std::vector<std::string>& args, const std::string& dataFilePath) {
  if (args.size() == 1) return args.front();
  std::string text;
  if (!platform::IsRegularFile(dataFilePath) || !platform::ReadWholeFile(dataFilePath, text)) return std::nullopt;
  text = text.substr(0, text.find('\0'));
  if (!text.empty()) std::remove(dataFilePath.c_str());
  return text;
}

std::vector<std::string> SplitArgumentFields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (start < line.size()) {
    std::size_t bar = line.find('|', start);
    if (bar == std::string::npos) {
      fields.push_back(line.substr(start));
      break;
    }
    fields.push_back(line.substr(start, bar - start));
    start = bar + 1;
  }
  return fields;
}

bool ApplyArgumentFields(const std::vector<std::string>& fields) {
  if (fields.empty() || fields.size() > 5) return false;
  std::string* globals[] = {&AppKey, &SelfUpdateKey, &UpdaterMode, &MainProcessId};
  for (std::size_t i = 0; i < 4 && i < fields.size(); ++i) *globals[i] = fields[i];
  if (fields.size() == 5) MainExePath = fields[4];
  return true;
}

int LeadingNumber(const std::string& text) {
  long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
    if (value > INT_MAX) return 0;
  }
  return static_cast<int>(value);
}

void RunUpdaterStartup(const std::vector<std::string>& args) {
  EnsureSingleInstance("veza565");
  std::string ownFolder = FolderOrEnd(GetTempDirectory());
  DataFilePath = ownFolder + "Update/data.txt";
  std::optional<std::string> line = TakeArgumentLine(args, DataFilePath);
  if (!line) EndUpdaterProgram();
  ArgumentLine = *line;
  ArgumentLineFromDataFile = args.size() != 1;
  if (!ApplyArgumentFields(SplitArgumentFields(ArgumentLine))) EndUpdaterProgram();
  int mainProcess = LeadingNumber(MainProcessId);
  if (mainProcess > 0) TerminateProcessById(mainProcess);
  RunUpdateWindow();
}

}  // namespace zuvola
