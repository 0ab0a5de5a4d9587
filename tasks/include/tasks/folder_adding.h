// The main window's folder button: every matching file of one folder into the current page's list.
#pragma once

#include "xcgui.h"

namespace zuvola {

// Each handler has an adapter of the same name with the suffix Adapter, which the kit registers.
int AddFolderToCurrentPage(BOOL* handled);
int AddFolderToCurrentPageAdapter(BOOL* handled);

}  // namespace zuvola
