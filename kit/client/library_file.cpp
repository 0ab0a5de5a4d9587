#include "kit/library_file.h"

#include <chrono>
#include <thread>

#include "platform/paths.h"

namespace zuvola {

const char* CarriedUiKitLibraryBegin();
std::size_t CarriedUiKitLibrarySize();

std::string_view CarriedUiKitLibrary() { return {CarriedUiKitLibraryBegin(), CarriedUiKitLibrarySize()}; }

int EnsureUiKitLibraryFile() {
  // The bare name: the process's current folder, not the program folder.
  const std::string fileName = "XCGUI.so";
  if (!platform::PathExists(fileName)) {
    platform::WriteWholeFile(fileName, CarriedUiKitLibrary());
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return 0;
}

}  // namespace zuvola
