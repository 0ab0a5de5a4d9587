// Calls one kit function through the client's binding, or writes the kit's library file first as the programs do
// at their start; the test looks at how the program ends and at the files it leaves.
#include <signal.h>
#include <sys/resource.h>

#include <cstring>

#include "kit/library_file.h"
#include "platform/library.h"
#include "xcgui.h"

int main(int argc, char** argv) {
  const char* call = argc > 1 ? argv[1] : "";
  if (std::strcmp(call, "write") == 0) return zuvola::EnsureUiKitLibraryFile();
  if (std::strcmp(call, "write-limited") == 0) {
    // A file system that takes only the first few kilobytes of the library: the write fails half-way.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    return zuvola::EnsureUiKitLibraryFile();
  }
  if (std::strcmp(call, "write-init") == 0) {
    zuvola::EnsureUiKitLibraryFile();
    return XInitXCGUI(u"f") == 7 ? 7 : 1;
  }
  if (std::strcmp(call, "layout") == 0) XC_LoadLayout(u"x.xml", nullptr);
  if (std::strcmp(call, "init") == 0) return XInitXCGUI(u"f") == 7 ? 7 : 1;
  if (std::strcmp(call, "missing") == 0) {
    // The kit is up; a function it does not have is bound afterwards.
    XInitXCGUI(u"f");
    static platform::LazyFunction<void()> missing{"XCGUI.so", "XC_NoSuchFunction"};
    missing()();
  }
  return 0;
}
