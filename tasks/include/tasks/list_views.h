// The three task list views: their rebuild from the lists, the handlers of a row's build, and the lookup by which
// every row handler finds the item behind a row.
#pragma once

#include <string>

#include "tasks/task_records.h"
#include "xcgui.h"

namespace zuvola {

// The objects of a row that the code uses, by their id in the row template.
inline constexpr int kRowSettingsButton = 2;
inline constexpr int kRowItemIdText = 5;
inline constexpr int kRowProgressBar = 6;
inline constexpr int kRowOpenFolderButton = 8;
inline constexpr int kRowDeleteButton = 9;
inline constexpr int kRowIndexText = 100;
inline constexpr int kRowCheckButton = 101;

// Rebuild a view from its task list: every row anew, in list order.
void RefreshVideoList();
void RefreshImageList();
void RefreshPdfList();

// Writes one cell of a row in a list view's adapter.
void SetRowCell(HXCGUI adapter, int row, const char16_t* key, const std::string& text);

// Writes the cells of a row that a batch changes: the progress ("pos"), the status, the saved percentage and the
// output size. The rebuild and a batch's refresh of a row both write them through here, so a row shows what its item
// holds however it was last written.
void ShowItemStateInRow(HXCGUI adapter, int row, const TaskCommon& common);

// Writes a row's "isselect" cell from a check flag. The check box is drawn from that cell whenever the row is built
// again, so every change of the flag writes it: the rebuild, a row's check box, select-all (by its rebuild) and a
// panel's write-back. A batch's refresh of a row does not: a flag copied from the item before a click on the box
// would put the old state back.
void ShowCheckInRow(HXCGUI adapter, int row, int checkedFlag);

// The item id that the row holding object shows in its id text: the key by which a row handler finds its item in
// the list. "" when the object belongs to no row of the tree.
std::string FindRowItemId(HELE tree, HXCGUI object);

// Each handler has an adapter of the same name with the suffix Adapter, which the kit registers.
int OnVideoItemTemplateCreated(void* item, BOOL* handled);
int OnVideoItemTemplateCreatedAdapter(void* item, BOOL* handled);
int OnImageItemTemplateCreated(void* item, BOOL* handled);
int OnImageItemTemplateCreatedAdapter(void* item, BOOL* handled);
int OnPdfItemTemplateCreated(void* item, BOOL* handled);
int OnPdfItemTemplateCreatedAdapter(void* item, BOOL* handled);

}  // namespace zuvola
