#include "tasks/row_actions.h"

#include <atomic>
#include <cstdlib>

#include "common/shell_globals.h"
#include "common/text_helpers.h"
#include "platform/shell.h"
#include "tasks/adding_steps.h"
#include "tasks/list_family.h"
#include "tasks/list_views.h"
#include "tasks/task_state.h"

namespace zuvola {
namespace {

std::atomic<FolderOpener> folderOpener{platform::OpenFolderInFileManager};

template <typename Item>
void OpenItemFolder(const ListFamily<Item>& family, HELE button) {
  std::string id = FindRowItemId(MainWindowElement(family.treeId), button);
  int position = family.list.FindById(id);
  if (position < 0) return;
  std::optional<Item> item = family.list.ItemAt(position);
  if (!item) return;
  // The folder goes to the desktop's opener as its one argument; no shell ever reads it.
  folderOpener.load()(ItemFolderToOpen(item->settings.outputPath));
}

template <typename Item>
void DeleteItem(const ListFamily<Item>& family, HELE button) {
  // A running batch addresses its list's items by position, so they stay where they are until it ends.
  if (RefuseWhileBusy()) return;
  std::string id = FindRowItemId(MainWindowElement(family.treeId), button);
  // Items leave a list only on this thread (delete and clear), and other threads only append or change items in
  // place, so the position found still names the item when it is removed.
  int position = family.list.FindById(id);
  if (position > 0) family.list.RemoveAt(position);
  family.refresh();
  if (family.list.Count() == 0) RunEmptyListSteps(family.optionsPanelId, family.emptyViewId, family.listAreaId);
}

template <typename Item>
void StoreRowCheck(const ListFamily<Item>& family, HELE button, BOOL checked) {
  HELE tree = MainWindowElement(family.treeId);
  std::string id = FindRowItemId(tree, button);
  // The flag is set in the list item under its lock, and the working copy then becomes a copy of that item: the
  // panel's next change goes to the item whose check box changed, and no value a batch wrote meanwhile is lost.
  Item changed;
  bool found = family.list.UpdateFirstById(id, [&](Item& item) {
    item.common.checkedFlag = checked == 1 ? 1 : 0;
    changed = item;
  });
  if (!found) return;
  family.currentOptions.Load(changed);
  // The box is drawn again from the row's "isselect" cell each time the row is built anew (a batch's refresh,
  // scrolling it back into view), so the cell takes the flag too: the box keeps showing what the batch will read.
  ShowCheckInRow(family.adapter, XTree_GetItemIDFromHXCGUI(tree, button), changed.common.checkedFlag);
}

template <typename Item>
void SetEveryCheck(const ListFamily<Item>& family, int flag) {
  int count = family.list.Count();
  for (int position = 1; position <= count; ++position) {
    family.list.UpdateAt(position, [flag](Item& item) { item.common.checkedFlag = flag; });
  }
  family.refresh();
}

template <typename Item>
void ClearList(const ListFamily<Item>& family) {
  family.list.Clear();
  family.refresh();
  RunEmptyListSteps(family.optionsPanelId, family.emptyViewId, family.listAreaId);
}

}  // namespace

std::string ItemFolderToOpen(const std::string& outputPath) {
  std::string folder = FolderOfPath(outputPath);
  if (!folder.empty()) return folder;
  // An item that was never compressed has no output folder yet; the home folder is where a file manager starts.
  const char* home = std::getenv("HOME");
  return home != nullptr && *home != '\0' ? std::string(home) : std::string("/");
}

void SetFolderOpener(FolderOpener opener) {
  folderOpener = opener != nullptr ? opener : platform::OpenFolderInFileManager;
}

void ClearVideoList() { ClearList(VideoFamily()); }
void ClearImageList() { ClearList(ImageFamily()); }
void ClearPdfList() { ClearList(PdfFamily()); }

int ClearCurrentPageList(BOOL*) {
  if (RefuseWhileBusy()) return 0;
  WithFamilyOfPage(PageState.pageName.Get(), [](const auto& family) { ClearList(family); });
  return 0;
}
int ClearCurrentPageListAdapter(BOOL* handled) { return ClearCurrentPageList(handled); }

int OnVideoListSelect(int, BOOL*) { return CloseOptionsPanel(VideoFamily().optionsPanelId), 0; }
int OnVideoListSelectAdapter(int itemId, BOOL* handled) { return OnVideoListSelect(itemId, handled); }

int OnImageListSelect(int, BOOL*) { return CloseOptionsPanel(ImageFamily().optionsPanelId), 0; }
int OnImageListSelectAdapter(int itemId, BOOL* handled) { return OnImageListSelect(itemId, handled); }

int OnPdfListSelect(int, BOOL*) { return CloseOptionsPanel(PdfFamily().optionsPanelId), 0; }
int OnPdfListSelectAdapter(int itemId, BOOL* handled) { return OnPdfListSelect(itemId, handled); }

int OnSelectAllChecked(HELE, BOOL checked, BOOL*) {
  int flag = checked == 1 ? 1 : 0;
  WithFamilyOfPage(PageState.pageName.Get(), [flag](const auto& family) { SetEveryCheck(family, flag); });
  return 0;
}
int OnSelectAllCheckedAdapter(HELE button, BOOL checked, BOOL* handled) {
  return OnSelectAllChecked(button, checked, handled);
}

int OnVideoItemOpenFolderClick(HELE button, BOOL*) { return OpenItemFolder(VideoFamily(), button), 0; }
int OnVideoItemOpenFolderClickAdapter(HELE button, BOOL* handled) { return OnVideoItemOpenFolderClick(button, handled); }

int OnVideoItemDeleteClick(HELE button, BOOL*) { return DeleteItem(VideoFamily(), button), 0; }
int OnVideoItemDeleteClickAdapter(HELE button, BOOL* handled) { return OnVideoItemDeleteClick(button, handled); }

int OnImageItemOpenFolderClick(HELE button, BOOL*) { return OpenItemFolder(ImageFamily(), button), 0; }
int OnImageItemOpenFolderClickAdapter(HELE button, BOOL* handled) { return OnImageItemOpenFolderClick(button, handled); }

int OnImageItemDeleteClick(HELE button, BOOL*) { return DeleteItem(ImageFamily(), button), 0; }
int OnImageItemDeleteClickAdapter(HELE button, BOOL* handled) { return OnImageItemDeleteClick(button, handled); }

int OnPdfItemOpenFolderClick(HELE button, BOOL*) { return OpenItemFolder(PdfFamily(), button), 0; }
int OnPdfItemOpenFolderClickAdapter(HELE button, BOOL* handled) { return OnPdfItemOpenFolderClick(button, handled); }

int OnPdfItemDeleteClick(HELE button, BOOL*) { return DeleteItem(PdfFamily(), button), 0; }
int OnPdfItemDeleteClickAdapter(HELE button, BOOL* handled) { return OnPdfItemDeleteClick(button, handled); }

int OnVideoItemCheckChanged(HELE button, BOOL checked, BOOL*) { return StoreRowCheck(VideoFamily(), button, checked), 0; }
int OnVideoItemCheckChangedAdapter(HELE button, BOOL checked, BOOL* handled) {
  return OnVideoItemCheckChanged(button, checked, handled);
}

int OnImageItemCheckChanged(HELE button, BOOL checked, BOOL*) { return StoreRowCheck(ImageFamily(), button, checked), 0; }
int OnImageItemCheckChangedAdapter(HELE button, BOOL checked, BOOL* handled) {
  return OnImageItemCheckChanged(button, checked, handled);
}

int OnPdfItemCheckChanged(HELE button, BOOL checked, BOOL*) { return StoreRowCheck(PdfFamily(), button, checked), 0; }
int OnPdfItemCheckChangedAdapter(HELE button, BOOL checked, BOOL* handled) {
  return OnPdfItemCheckChanged(button, checked, handled);
}

}  // namespace zuvola
