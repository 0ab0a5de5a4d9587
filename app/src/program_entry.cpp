#include "app/program_entry.h"

#include <cstdlib>

#include "app/shutdown.h"
#include "app/startup.h"
#include "common/message_pump.h"
#include "common/shell_globals.h"
#include "kit/library_file.h"
#include "tasks/task_state.h"
#include "xcgui.h"

namespace zuvola {

std::string ProgramVersion;

int ProgramEntry() {
  // The platform's own start-up (the runtime, the locale of program text) has already run before main.
  EndProgramOnSignals();
  AllocateGlobals();
  std::atexit(FreeGlobals);
  EnsureUiKitLibraryFile();
  // The display's loss (the X server ends, as at a logout) ends the program as its close does.
  XC_SetDisplayLostHandler(&EndProgramForLostDisplay);
  RunStartup();
  // The host form is never closed by the program in the usual course: the process lives on, dispatching its
  // messages, until it is ended from outside (by the updater, by its id) or a window's destruction ends it.
  while (HostForm.loaded.load()) WaitPumpingMessages(200);
  return 0;
}

void AllocateGlobals() {
  ResetTaskState();
  ProgramVersion.clear();
}

void FreeGlobals() {
  ProgramVersion.clear();
  ProgramVersion.shrink_to_fit();
  ResetTaskState();
}

}  // namespace zuvola
