// Binding a shared library's functions by name at their first call.
#pragma once

#include <atomic>
#include <string>

namespace platform {

// Shows the message for a library or function that cannot be bound. The default writes it to standard error; a
// program with windows installs one that also shows it in a message box.
using BindingFailureReporter = void (*)(const std::string& message);
void SetBindingFailureReporter(BindingFailureReporter reporter);

// Opens a library by its file name, from the program folder first and then through the system's library search;
// a library named with SearchCurrentFolderToo is looked for in the current folder in between. Returns nullptr when
// it cannot be found; the handle is kept for the rest of the run.
void* OpenLibrary(const std::string& fileName);

// For a library that the program itself writes into the current folder when it is missing (the kit's).
void SearchCurrentFolderToo(const std::string& fileName);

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
