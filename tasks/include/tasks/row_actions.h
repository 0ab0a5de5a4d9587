// What a list's rows and the page's list buttons do: open folder, delete, check, selection, select-all, clear.
#pragma once

#include <string>

#include "xcgui.h"

namespace zuvola {

// The folder a row's open-folder button opens for an item with this output path: the path up to and including its
// last "/", or the user's home folder when there is none.
std::string ItemFolderToOpen(const std::string& outputPath);

// What shows a folder to the user: the desktop's folder opener by default, started with the folder as its one
// argument. Tests put a recorder in its place; nullptr puts the desktop's opener back.
using FolderOpener = bool (*)(const std::string& folder);
void SetFolderOpener(FolderOpener opener);

// Empty a list, rebuild its view and show the page's empty view.
void ClearVideoList();
void ClearImageList();
void ClearPdfList();

// Each handler has an adapter of the same name with the suffix Adapter, which the kit registers.
int ClearCurrentPageList(BOOL* handled);
int ClearCurrentPageListAdapter(BOOL* handled);
int OnVideoListSelect(int itemId, BOOL* handled);
int OnVideoListSelectAdapter(int itemId, BOOL* handled);
int OnImageListSelect(int itemId, BOOL* handled);
int OnImageListSelectAdapter(int itemId, BOOL* handled);
int OnPdfListSelect(int itemId, BOOL* handled);
int OnPdfListSelectAdapter(int itemId, BOOL* handled);
int OnSelectAllChecked(HELE button, BOOL checked, BOOL* handled);
int OnSelectAllCheckedAdapter(HELE button, BOOL checked, BOOL* handled);
int OnVideoItemOpenFolderClick(HELE button, BOOL* handled);
int OnVideoItemOpenFolderClickAdapter(HELE button, BOOL* handled);
int OnVideoItemDeleteClick(HELE button, BOOL* handled);
int OnVideoItemDeleteClickAdapter(HELE button, BOOL* handled);
int OnImageItemOpenFolderClick(HELE button, BOOL* handled);
int OnImageItemOpenFolderClickAdapter(HELE button, BOOL* handled);
int OnImageItemDeleteClick(HELE button, BOOL* handled);
int OnImageItemDeleteClickAdapter(HELE button, BOOL* handled);
int OnPdfItemOpenFolderClick(HELE button, BOOL* handled);
int OnPdfItemOpenFolderClickAdapter(HELE button, BOOL* handled);
int OnPdfItemDeleteClick(HELE button, BOOL* handled);
int OnPdfItemDeleteClickAdapter(HELE button, BOOL* handled);
int OnVideoItemCheckChanged(HELE button, BOOL checked, BOOL* handled);
int OnVideoItemCheckChangedAdapter(HELE button, BOOL checked, BOOL* handled);
int OnImageItemCheckChanged(HELE button, BOOL checked, BOOL* handled);
int OnImageItemCheckChangedAdapter(HELE button, BOOL checked, BOOL* handled);
int OnPdfItemCheckChanged(HELE button, BOOL checked, BOOL* handled);
int OnPdfItemCheckChangedAdapter(HELE button, BOOL checked, BOOL* handled);

}  // namespace zuvola
