#include "up/updater_startup.h"

#include <pwd.h>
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

// True for a $XDG_RUNTIME_DIR that the updater may use: an absolute path of a folder that belongs to this user and
// that nobody else may write to.
bool IsUsableRuntimeFolder(const std::string& path) {
  struct stat info{};
  return !path.empty() && path.front() == '/' && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
         info.st_uid == getuid() && (info.st_mode & 022) == 0;
}

// The user's cache folder: $XDG_CACHE_HOME when it is an absolute path, else ".cache" in the home folder ($HOME,
// else the one the user database gives); "" when there is none.
std::string CacheFolder() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  if (cache != nullptr && cache[0] == '/') return cache;
  std::string home;
  if (const char* variable = std::getenv("HOME"); variable != nullptr && variable[0] == '/') {
    home = variable;
  } else {
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] == '/') {
      home = found->pw_dir;
    }
  }
  return home.empty() ? std::string() : home + "/.cache";
}

// The updater's folder inside parent, made when missing, with a trailing "/": a folder of this user's own with
// owner-only access. "" when the name is taken by a link, by something that is not a folder or by another user's
// folder, or when it cannot be made.
std::string OwnFolderIn(std::string parent) {
  if (parent.back() != '/') parent += '/';
  std::string folder = parent + kOwnFolderName;
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return "";
  struct stat info{};
  if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid()) return "";
  if ((info.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0) return "";
  return folder + "/";
}

// The updater's own folder. When none can be had, nothing of the updater's may go anywhere: the user is told, and
// the updater ends.
std::string OwnFolderOrEnd() {
  std::string folder = GetTempDirectory();
  if (folder.empty()) {
    std::fprintf(stderr, "up: no folder of this user's own can be had for the updater; nothing is done.\n");
    // The argument line has not been read yet (it may be in the very folder that is missing), so no mode keeps
    // the notice back: without it the user would never learn why no update comes.
    NotifyUser(kNoOwnFolderNotice, false);
    EndUpdaterProgram();
  }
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
  // The lock lives in the user's own folder: in the shared temporary folder anyone could plant a file or a link at
  // its name and so keep every updater of this user from running.
  std::string ownFolder = OwnFolderOrEnd();
  std::string error;
  platform::InstanceLockResult result = platform::AcquireInstanceLock(ownFolder, lockName, error);
  if (result == platform::InstanceLockResult::kTaken) return;
  if (result == platform::InstanceLockResult::kFailed) {
    // A lock that cannot be opened is no sign of another updater: it is said so, and this one ends, since without
    // the lock it cannot know that it runs alone.
    std::fprintf(stderr, "up: the single-instance lock cannot be taken (%s); nothing is done.\n", error.c_str());
    EndUpdaterProgram();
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
    std::string folder = OwnFolderIn(runtime);
    if (!folder.empty()) return folder;
  }
  std::string cache = CacheFolder();
  if (cache.empty() || !platform::CreateFolders(cache, 0700)) return "";
  return OwnFolderIn(cache);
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
  std::string ownFolder = OwnFolderOrEnd();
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
