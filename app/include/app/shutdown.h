// The program's end: its close (the main or the welcome window is destroyed), and the signals by which a session's
// end, a system's shutdown, a task manager or the terminal ask a program to end.
#pragma once

#include "xcgui.h"

namespace zuvola {

// Ends the program as its close does: ends the converters this program started and still runs, for good (none is
// started after them), removes the temporary files they were writing, then ends the whole process at once: with exit
// code 0 for the close (signal 0), or by the default action of the signal that asked it to end. It does not return.
[[noreturn]] void EndProgram(int signal = 0);

// The exit code of a program whose display went away: that of an X program whose display is lost.
inline constexpr int kLostDisplayExitCode = 1;

// Ends the program as its close does when its display has gone away (the kit reports it), with
// kLostDisplayExitCode. It does not return.
[[noreturn]] void EndProgramForLostDisplay();

// The handler of MainWindow and WelcomeWindow for the window message WM_DESTROY: EndProgram.
[[noreturn]] int OnWindowDestroy(BOOL* handled);
int OnWindowDestroyAdapter(BOOL* handled);

// From now on SIGTERM, SIGHUP and SIGINT end the program as its close does. Their handler only notes the signal; a
// thread of the program's own waits for that note and calls EndProgram. A signal that this process was started
// with ignored (as nohup does) stays ignored. Called once, at the start of the program.
void EndProgramOnSignals();

}  // namespace zuvola
