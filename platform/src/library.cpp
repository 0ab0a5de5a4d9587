#include "platform/library.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/paths.h"

namespace platform {
namespace {

void WriteToStandardError(const std::string& message) { std::fprintf(stderr, "%s\n", message.c_str()); }

std::atomic<BindingFailureReporter> failureReporter{&WriteToStandardError};

[[noreturn]] void ReportAndExit(const std::string& message) {
  failureReporter.load()(message);
  std::_Exit(-1);
}

}  // namespace

void SetBindingFailureReporter(BindingFailureReporter reporter) {
  failureReporter.store(reporter != nullptr ? reporter : &WriteToStandardError);
}

void* OpenLibrary(const std::string& fileName) {
  static std::mutex mutex;
  static std::map<std::string, void*> opened;
  std::lock_guard lock(mutex);
  auto found = opened.find(fileName);
  if (found != opened.end()) return found->second;

  void* handle = nullptr;
  if (fileName.find('/') == std::string::npos) {
    handle = dlopen(ProgramFile("/" + fileName).c_str(), RTLD_NOW | RTLD_LOCAL);
  }
  if (handle == nullptr) handle = dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
  // A failed open is not remembered: the file may appear later (the kit library is written at start).
  if (handle != nullptr) opened.emplace(fileName, handle);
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
