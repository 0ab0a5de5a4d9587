#include "kit/library_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/library.h"
#include "platform/paths.h"

namespace zuvola {

const char* CarriedUiKitLibraryBegin();
std::size_t CarriedUiKitLibrarySize();

std::string_view CarriedUiKitLibrary() { return {CarriedUiKitLibraryBegin(), CarriedUiKitLibrarySize()}; }

namespace {

// The bare name: the process's current folder, not the program folder.
constexpr const char* kLibraryFile = "XCGUI.so";

// Removes the half-written file, but only while the name still stands for the file this process made.
void RemoveOwnFile(int fd) {
  struct stat made {}, named {};
  if (fstat(fd, &made) == 0 && lstat(kLibraryFile, &named) == 0 && made.st_dev == named.st_dev &&
      made.st_ino == named.st_ino) {
    unlink(kLibraryFile);
  }
}

}  // namespace

int EnsureUiKitLibraryFile() {
  // Only a new regular file is made: an entry of that name of any kind, a link included, makes the open fail and
  // is left as it is, so nothing is ever written through a link that someone else put into a shared folder.
  const int fd = open(kLibraryFile, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd >= 0) {
    const std::string_view bytes = CarriedUiKitLibrary();
    if (platform::WriteAll(fd, bytes.data(), bytes.size())) {
      // The binder may load this very file when the program folder has no copy.
      platform::UseLibraryWrittenByThisProcess(kLibraryFile, fd);
    } else {
      // A part of a library is of no use to anyone: the file is written in full or not at all.
      RemoveOwnFile(fd);
      close(fd);
    }
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return 0;
}

}  // namespace zuvola
