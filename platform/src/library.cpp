#include "platform/library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <link.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/paths.h"

namespace platform {
namespace {

void WriteToStandardError(const std::string& message) { std::fprintf(stderr, "%s\n", message.c_str()); }

std::atomic<BindingFailureReporter> failureReporter{&WriteToStandardError};

[[noreturn]] void ReportAndExit(const std::string& message) {
  failureReporter.load()(message);
  std::_Exit(-1);
}

// Function-local, so that programs may name libraries from their own static initialisers.
std::mutex& LibrariesMutex() {
  static std::mutex mutex;
  return mutex;
}
std::map<std::string, void*>& Opened() {
  static auto* opened = new std::map<std::string, void*>();
  return *opened;
}
// The descriptors of the copies this process wrote, by library name. Each stays open for the rest of the run, so
// that its number, and with it the name under which the copy is opened, is never another file's.
std::map<std::string, int>& WrittenHere() {
  static auto* written = new std::map<std::string, int>();
  return *written;
}

// The folders the system's loader searches for a bare library name on behalf of this program, in its order:
// LD_LIBRARY_PATH (with an empty entry given as "." and relative entries as written), the program's own run paths,
// then the system's default folders.
std::vector<std::string> LoaderSearchFolders() {
  std::vector<std::string> folders;
  void* program = dlopen(nullptr, RTLD_NOW);
  if (program == nullptr) return folders;
  Dl_serinfo size{};
  if (dlinfo(program, RTLD_DI_SERINFOSIZE, &size) == 0 && size.dls_size >= sizeof(Dl_serinfo)) {
    std::vector<std::max_align_t> storage(size.dls_size / sizeof(std::max_align_t) + 1);
    auto* info = reinterpret_cast<Dl_serinfo*>(storage.data());
    *info = size;
    if (dlinfo(program, RTLD_DI_SERINFO, info) == 0) {
      for (unsigned int i = 0; i < info->dls_cnt; ++i) folders.emplace_back(info->dls_serpath[i].dls_name);
    }
  }
  dlclose(program);
  return folders;
}

// The paths that the system's library cache (/etc/ld.so.cache, in the form glibc writes) gives for a file name, in
// the cache's order. A cache in another form, or none, gives none.
std::vector<std::string> CachedLibraryPaths(const std::string& fileName) {
  std::vector<std::string> paths;
  std::string cache;
  if (!ReadWholeFile("/etc/ld.so.cache", cache)) return paths;
  constexpr std::string_view kMagic = "glibc-ld.so.cache1.1";
  constexpr std::size_t kHeaderSize = 48;  // magic and version, counts, flags, extension offset, unused
  constexpr std::size_t kEntrySize = 24;   // flags, key, value, OS version, hardware capabilities
  if (cache.size() < kHeaderSize || std::string_view(cache).substr(0, kMagic.size()) != kMagic) return paths;
  auto number = [&](std::size_t at) {
    std::uint32_t value = 0;
    std::memcpy(&value, cache.data() + at, sizeof value);
    return value;
  };
  // Strings are zero-terminated and found by their offset from the start of the cache.
  auto text = [&](std::uint32_t at) -> std::string_view {
    if (at >= cache.size()) return {};
    std::string_view rest = std::string_view(cache).substr(at);
    std::size_t end = rest.find('\0');
    return end == std::string_view::npos ? std::string_view() : rest.substr(0, end);
  };
  const std::uint32_t count = number(20);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t entry = kHeaderSize + i * kEntrySize;
    if (entry + kEntrySize > cache.size()) break;
    if (text(number(entry + 4)) == fileName) paths.emplace_back(text(number(entry + 8)));
  }
  return paths;
}

// A library of that file name that this process has loaded already, from whatever folder (a program that loaded the
// kit itself before binding it), as the system's search takes it first.
void* AlreadyLoaded(const std::string& fileName) {
  std::vector<std::string> loaded;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        if (info->dlpi_name != nullptr && info->dlpi_name[0] == '/') {
          static_cast<std::vector<std::string>*>(data)->emplace_back(info->dlpi_name);
        }
        return 0;
      },
      &loaded);
  for (const std::string& path : loaded) {
    if (path.substr(path.find_last_of('/') + 1) != fileName) continue;
    if (void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD)) return handle;
  }
  return nullptr;
}

// The system's search for a bare library name, made here over absolute folders only: the loader would take an empty
// or relative entry of LD_LIBRARY_PATH (what "export LD_LIBRARY_PATH=$LD_LIBRARY_PATH:/opt/x" gives when the variable
// was unset) as the current folder, where another user may have left a file under the library's name. Each file
// found is opened by its absolute path, which the loader takes as it is. The folders the loader searches come first,
// then its cache; a library of that name already loaded comes before them all.
void* OpenFromSystemSearch(const std::string& fileName) {
  if (void* handle = AlreadyLoaded(fileName)) return handle;
  std::vector<std::string> candidates;
  for (const std::string& folder : LoaderSearchFolders()) {
    if (folder.starts_with('/')) candidates.push_back(folder + (folder.ends_with('/') ? "" : "/") + fileName);
  }
  for (const std::string& path : CachedLibraryPaths(fileName)) candidates.push_back(path);
  for (const std::string& path : candidates) {
    if (!path.starts_with('/') || access(path.c_str(), F_OK) != 0) continue;
    if (void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) return handle;
  }
  return nullptr;
}

}  // namespace

void SetBindingFailureReporter(BindingFailureReporter reporter) {
  failureReporter.store(reporter != nullptr ? reporter : &WriteToStandardError);
}

void UseLibraryWrittenByThisProcess(const std::string& fileName, int fd) {
  std::lock_guard lock(LibrariesMutex());
  // A second copy under the same name is not needed: the first one stands.
  if (!WrittenHere().emplace(fileName, fd).second) close(fd);
}

void* OpenedLibrary(const std::string& fileName) {
  std::lock_guard lock(LibrariesMutex());
  auto found = Opened().find(fileName);
  return found != Opened().end() ? found->second : nullptr;
}

void* OpenLibrary(const std::string& fileName) {
  std::lock_guard lock(LibrariesMutex());
  auto found = Opened().find(fileName);
  if (found != Opened().end()) return found->second;

  // The program folder's copy, then the copy this process wrote, opened through its descriptor and never by its
  // name in the current folder, where another user may have put a file of their own; then the system's search over
  // absolute folders. A name with a "/" is opened as given.
  void* handle = nullptr;
  const bool bareName = fileName.find('/') == std::string::npos;
  if (bareName) handle = dlopen(ProgramFile("/" + fileName).c_str(), RTLD_NOW | RTLD_LOCAL);
  auto written = WrittenHere().find(fileName);
  if (handle == nullptr && written != WrittenHere().end()) {
    handle = dlopen(("/proc/self/fd/" + std::to_string(written->second)).c_str(), RTLD_NOW | RTLD_LOCAL);
  }
  if (handle == nullptr) {
    handle = bareName ? OpenFromSystemSearch(fileName) : dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
  }
  // A failed open is not remembered: the file may appear later.
  if (handle != nullptr) Opened().emplace(fileName, handle);
  return handle;
}

void* BindFunctionOrExit(const char* libraryFile, const char* functionName) {
  void* library = OpenLibrary(libraryFile);
  if (library == nullptr) {
    ReportAndExit(std::string("无法加载库 ") + libraryFile + "，找不到函数 " + functionName + "。");
  }
  void* function = dlsym(library, functionName);
  if (function == nullptr) {
    ReportAndExit(std::string("库 ") + libraryFile + " 中找不到函数 " + functionName + "。");
  }
  return function;
}

}  // namespace platform
