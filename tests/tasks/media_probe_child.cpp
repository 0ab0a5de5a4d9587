// Makes one media probe with the kit up, as an add does; the test looks at how the program ends.
#include <dlfcn.h>

#include "tasks/media_probe.h"
#include "xcgui.h"
#include "xcgui_automation.h"

int main() {
  dlopen(ZUVOLA_DIST_DIR "/XCGUI.so", RTLD_NOW | RTLD_LOCAL);
  XInitXCGUI(u"f");
  XAuto_QueueMessageBoxAnswer(XC_MB_OK);
  zuvola::MediaProbe probe;
  return 3;
}
