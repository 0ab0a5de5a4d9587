#include "app/shutdown.h"

#include <unistd.h>

#include "jobs/tool_runner.h"

namespace zuvola {

int OnWindowDestroy(BOOL*) {
  // Only the converters that this program started are ended, never another user's process that has the same name.
  EndRunningConverters();
  // The process ends at once, with every window and thread; the orderly release of the globals does not run.
  _exit(0);
}

int OnWindowDestroyAdapter(BOOL* handled) { return OnWindowDestroy(handled); }

}  // namespace zuvola
