// The main window's add buttons: one file from the file dialog into the current page's list.
#pragma once

#include "xcgui.h"

namespace zuvola {

// Each adds at most one file, chosen in the file dialog with its kind's filter, and rebuilds its list's view.
void AddVideoFromDialog();
void AddImageFromDialog();
void AddPdfFromDialog();

// Each handler has an adapter of the same name with the suffix Adapter, which the kit registers.
int OnAddFilesButtonClick(BOOL* handled);
int OnAddFilesButtonClickAdapter(BOOL* handled);
int AddFilesToCurrentPage(BOOL* handled);
int AddFilesToCurrentPageAdapter(BOOL* handled);

}  // namespace zuvola
