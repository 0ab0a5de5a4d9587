// Calls one kit function through the client's binding; the test looks at how the program ends.
#include <cstring>

#include "xcgui.h"

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "layout") == 0) XC_LoadLayout(u"x.xml", nullptr);
  if (argc > 1 && std::strcmp(argv[1], "init") == 0) return XInitXCGUI(u"f") == 7 ? 7 : 1;
  return 0;
}
