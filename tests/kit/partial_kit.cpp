// A stand-in kit library with one function only, for the binding's failure path.
#include "xcgui.h"

XC_API BOOL XInitXCGUI(const char16_t*) { return 7; }
