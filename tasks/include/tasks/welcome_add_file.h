// The welcome window's add-file button: one file of any kind into its list, then the main window.
#pragma once

#include "xcgui.h"

namespace zuvola {

// Each handler has an adapter of the same name with the suffix Adapter, which the kit registers.
int OnWelcomeAddFileClick(BOOL* handled);
int OnWelcomeAddFileClickAdapter(BOOL* handled);

}  // namespace zuvola
