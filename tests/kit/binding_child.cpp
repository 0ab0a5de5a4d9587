// Calls one kit function through the client's binding; the test looks at how the program ends.
#include <cstring>

#include "platform/library.h"
#include "xcgui.h"

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "layout") == 0) XC_LoadLayout(u"x.xml", nullptr);
  if (argc > 1 && std::strcmp(argv[1], "init") == 0) return XInitXCGUI(u"f") == 7 ? 7 : 1;
  if (argc > 1 && std::strcmp(argv[1], "missing") == 0) {
    // The kit is up; a function it does not have is bound afterwards.
    XInitXCGUI(u"f");
    static platform::LazyFunction<void()> missing{"XCGUI.so", "XC_NoSuchFunction"};
    missing()();
  }
  return 0;
}
