#include "platform/library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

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
  // name in the current folder, where another user may have put a file of their own; then the system's search.
  void* handle = nullptr;
  const bool bareName = fileName.find('/') == std::string::npos;
  if (bareName) handle = dlopen(ProgramFile("/" + fileName).c_str(), RTLD_NOW | RTLD_LOCAL);
  auto written = WrittenHere().find(fileName);
  if (handle == nullptr && written != WrittenHere().end()) {
    handle = dlopen(("/proc/self/fd/" + std::to_string(written->second)).c_str(), RTLD_NOW | RTLD_LOCAL);
  }
  if (handle == nullptr) handle = dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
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
