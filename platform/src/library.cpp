#include "platform/library.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>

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
std::set<std::string>& InCurrentFolder() {
  static auto* names = new std::set<std::string>();
  return *names;
}

}  // namespace

void SetBindingFailureReporter(BindingFailureReporter reporter) {
  failureReporter.store(reporter != nullptr ? reporter : &WriteToStandardError);
}

void SearchCurrentFolderToo(const std::string& fileName) {
  std::lock_guard lock(LibrariesMutex());
  InCurrentFolder().insert(fileName);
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

  // The program folder's copy, then the current folder's (only for a library the program writes there), then the
  // system's search, which never looks in the current folder for a bare name.
  void* handle = nullptr;
  const bool bareName = fileName.find('/') == std::string::npos;
  if (bareName) handle = dlopen(ProgramFile("/" + fileName).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr && bareName && InCurrentFolder().count(fileName) != 0) {
    handle = dlopen(("./" + fileName).c_str(), RTLD_NOW | RTLD_LOCAL);
  }
  if (handle == nullptr) handle = dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
  // A failed open is not remembered: the file may appear later (the kit library is written at start).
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
