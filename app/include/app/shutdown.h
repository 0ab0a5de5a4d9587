// The program's normal end: the main or the welcome window is destroyed.
#pragma once

#include "xcgui.h"

namespace zuvola {

// The handler of MainWindow and WelcomeWindow for the window message WM_DESTROY. Ends the converters this program
// started and still runs, then ends the whole process at once with exit code 0; it does not return.
[[noreturn]] int OnWindowDestroy(BOOL* handled);
int OnWindowDestroyAdapter(BOOL* handled);

}  // namespace zuvola
