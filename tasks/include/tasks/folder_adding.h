// The main window's folder button: every matching file of one folder into the current page's list.
#pragma once

#include <string>
#include <vector>

#include "xcgui.h"

namespace zuvola {

// Empties names, then fills it with the folder's entries that match pattern (without regard to letter case) and are
// no folders, hidden files included, subfolders not entered; with withFolder each is the full path, otherwise the
// name alone. The calling thread's waiting kit messages are processed after each entry. Returns their number.
int ListFilesInFolder(const std::string& folder, const std::string& pattern, std::vector<std::string>& names,
                      bool withFolder);

// Each lets the user choose a folder and adds its files of the page's kind, pattern by pattern.
void AddVideosFromFolder();
void AddImagesFromFolder();
void AddPdfsFromFolder();

// Each handler has an adapter of the same name with the suffix Adapter, which the kit registers.
int AddFolderToCurrentPage(BOOL* handled);
int AddFolderToCurrentPageAdapter(BOOL* handled);

}  // namespace zuvola
