// The start button and the output folder button of the main window.
#pragma once

#include "xcgui.h"

namespace zuvola {

// Each handler has an adapter of the same name with the suffix Adapter, which the kit registers.
int OnStartCompressionClick(BOOL* handled);
int OnStartCompressionClickAdapter(BOOL* handled);
int OnChooseOutputFolderClick(BOOL* handled);
int OnChooseOutputFolderClickAdapter(BOOL* handled);

}  // namespace zuvola
