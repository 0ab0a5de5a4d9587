// Binding a shared library's functions by name at their first call.
#pragma once

#include <atomic>
#include <string>

namespace platform {

// Shows the message for a library or function that cannot be bound. The default writes it to standard error; a
// program with windows installs one that also shows it in a message box.
using BindingFailureReporter = void (*)(const std::string& message);
void SetBindingFailureReporter(BindingFailureReporter reporter);

// Opens a library by its file name: the program folder's copy first; then, for a name handed over with
// UseLibraryWrittenByThisProcess, the copy that this process wrote; then the system's library search, which never
// looks in the current folder for a bare name. A file that someone else left in the current folder is thus never
// loaded. Returns nullptr when none can be opened; the handle is kept for the rest of the run.
void* OpenLibrary(const std::string& fileName);

// Hands OpenLibrary the copy of a library that this process has just created as a new file (the kit's, written
// into the current folder when missing) and still holds open as fd, which OpenLibrary then owns. The copy is opened
// through that descriptor, so it is the file this process wrote even when its name has since been given to another.
void UseLibraryWrittenByThisProcess(const std::string& fileName, int fd);

// The handle of a library that OpenLibrary has opened, or nullptr; never opens one.
void* OpenedLibrary(const std::string& fileName);

// Looks a function up by name in a library opened with OpenLibrary. When the library or the function is missing,
// a message naming both is shown and the process ends with exit code -1.
void* BindFunctionOrExit(const char* libraryFile, const char* functionName);

// One function of a library, bound at its first call and kept. Declare one per function as a static object:
//   static platform::LazyFunction<int(int)> fn{"libx.so", "x_run"};
//   fn()(42);
template <typename Signature>
class LazyFunction {
 public:
  LazyFunction(const char* libraryFile, const char* functionName)
      : library_(libraryFile), function_(functionName) {}

  Signature* operator()() const {
    Signature* bound = bound_.load(std::memory_order_acquire);
    if (bound == nullptr) {
      bound = reinterpret_cast<Signature*>(BindFunctionOrExit(library_, function_));
      bound_.store(bound, std::memory_order_release);
    }
    return bound;
  }

 private:
  const char* library_;
  const char* function_;
  mutable std::atomic<Signature*> bound_{nullptr};
};

}  // namespace platform
