#include "tasks/list_views.h"

#include <cmath>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "common/shell_globals.h"
#include "common/wide_text.h"
#include "tasks/list_family.h"
#include "tasks/text_numbers.h"

namespace zuvola {
namespace {

std::string CellText(HXCGUI adapter, int row, const char16_t* key) {
  return WideToAnsi(XAdTree_GetItemTextEx(adapter, row, key));
}

// The text of a row's shape text, through the kit's own conversion; a missing text reads as "".
std::string ShapeText(HXCGUI shapeText) {
  const char* text = XC_wtoa(XShapeText_GetText(shapeText));
  return text == nullptr ? std::string() : std::string(text);
}

// Two threads may rebuild the same view (the welcome window's and the main window's); their rows must not mix.
// The lock guards only the view: no list lock is held while the kit is called.
std::mutex& ViewMutex(int treeId) {
  static std::mutex video, image, pdf;
  return treeId == VideoFamily().treeId ? video : treeId == ImageFamily().treeId ? image : pdf;
}

template <typename Item>
void RebuildView(const ListFamily<Item>& family) {
  std::lock_guard viewLock(ViewMutex(family.treeId));
  HXCGUI adapter = family.adapter;
  HELE tree = MainWindowElement(family.treeId);

  // 1. Clear the view.
  XAdTree_DeleteItemAll(adapter);
  XTree_DeleteItemAll(tree);

  // 2. One row per item, in list order. The items are copied out first, so the list is never locked while the
  //    kit works.
  std::vector<Item> items = family.list.Snapshot();
  std::vector<std::pair<std::string, int>> rowIds;
  rowIds.reserve(items.size());
  int position = 0;
  for (const Item& item : items) {
    ++position;
    const TaskCommon& common = item.common;
    int row = XAdTree_InsertItemTextEx(adapter, u"title", AnsiToWide(common.displayName).c_str(), XC_ID_ROOT,
                                       XC_ID_LAST);
    SetRowCell(adapter, row, u"check", "567");
    SetRowCell(adapter, row, u"insize", common.inputSizeText);
    SetRowCell(adapter, row, u"inpx", common.inputPixelsText);
    SetRowCell(adapter, row, u"outpx", common.outputPixelsText);
    SetRowCell(adapter, row, u"ID", common.itemId);
    SetRowCell(adapter, row, u"index", std::to_string(position));
    //    A finished item keeps showing its results, and one never compressed its "未知" and an empty bar, as each
    //    item holds them: a rebuild after a batch must not show "done" beside unknown figures.
    ShowItemStateInRow(adapter, row, common);
    ShowCheckInRow(adapter, row, common.checkedFlag);
    rowIds.emplace_back(common.itemId, row);
  }
  //    Each item learns its row's id. The item is looked for first at the position it had in the copy, so a list of
  //    many items is not searched from its start once per row; only when the list changed meanwhile is the item
  //    searched by its id. An item that left the list is simply not found; the change that removed it is followed
  //    by a rebuild of its own.
  for (std::size_t i = 0; i < rowIds.size(); ++i) {
    const auto& [itemId, row] = rowIds[i];
    auto storeRow = [&itemId, row = row](Item& item) {
      if (item.common.itemId != itemId) return false;
      item.common.treeItemId = row;
      return true;
    };
    bool stored = false;
    family.list.UpdateAt(static_cast<int>(i + 1), [&](Item& item) { stored = storeRow(item); });
    if (!stored) family.list.UpdateFirstById(itemId, [&](Item& item) { storeRow(item); });
  }

  // 3. Redraw the tree at once, also when it is empty. The image view is redrawn as well: a user who adds or
  //    deletes a picture expects to see the list change at once.
  XEle_RedrawEle(tree, TRUE);
}

template <typename Item>
int OnItemTemplateCreated(const ListFamily<Item>& family, void* record) {
  // 1. The row and its objects.
  int row = static_cast<const XC_TREE_ITEM*>(record)->nID;
  HELE tree = MainWindowElement(family.treeId);
  HXCGUI settingsButton = XTree_GetTemplateObject(tree, row, kRowSettingsButton);
  HXCGUI indexText = XTree_GetTemplateObject(tree, row, kRowIndexText);
  HXCGUI idText = XTree_GetTemplateObject(tree, row, kRowItemIdText);
  HXCGUI progressBar = XTree_GetTemplateObject(tree, row, kRowProgressBar);
  HXCGUI checkButton = XTree_GetTemplateObject(tree, row, kRowCheckButton);
  HXCGUI adapter = family.adapter;

  // 2. The check box follows the row's "isselect" cell.
  XBtn_SetCheck(checkButton, LeadingInteger(CellText(adapter, row, u"isselect")) == 1 ? TRUE : FALSE);

  // 3. The bar shows the row's "pos" cell, but only when the row's index and id still name the same item.
  if (XC_IsHXCGUI(progressBar, XC_PROGRESSBAR) == TRUE) {
    std::int64_t position = LeadingInteger(ShapeText(indexText));
    std::string id = ShapeText(idText);
    bool sameItem = false;
    if (position >= 1 && position <= family.list.Count()) {
      // The comparison and the PDF row id's store happen under the list's lock, so a change of the list on
      // another thread cannot slip in between them; the kit is called only after the lock is released.
      family.list.UpdateAt(static_cast<int>(position), [&](Item& item) {
        sameItem = item.common.itemId == id;
        if (sameItem && family.storesRowIdWhenBuilt) item.common.treeItemId = row;
      });
    }
    if (sameItem) {
      XProgBar_SetSpaceTwo(progressBar, 0, 0);
      XProgBar_SetPos(progressBar, static_cast<int>(LeadingInteger(CellText(adapter, row, u"pos"))));
    }
  }

  // 4. The row's buttons, each bound again whenever the row is built.
  const std::pair<int, void*> clickHandlers[] = {
      {kRowSettingsButton, reinterpret_cast<void*>(family.settingsClick)},
      {kRowOpenFolderButton, reinterpret_cast<void*>(family.openFolderClick)},
      {kRowDeleteButton, reinterpret_cast<void*>(family.deleteClick)},
  };
  for (const auto& [objectId, handler] : clickHandlers) {
    HXCGUI button = objectId == kRowSettingsButton ? settingsButton : XTree_GetTemplateObject(tree, row, objectId);
    if (XC_IsHXCGUI(button, XC_BUTTON) == TRUE) XEle_RegEventC1(button, XE_BNCLICK, handler);
  }
  if (XC_IsHXCGUI(checkButton, XC_BUTTON) == TRUE) {
    XEle_RegEventC1(checkButton, XE_BUTTON_CHECK, reinterpret_cast<void*>(family.checkChanged));
  }
  return 0;
}

}  // namespace

void SetRowCell(HXCGUI adapter, int row, const char16_t* key, const std::string& text) {
  XAdTree_SetItemTextEx(adapter, row, key, AnsiToWide(text).c_str());
}

void ShowItemStateInRow(HXCGUI adapter, int row, const TaskCommon& common) {
  SetRowCell(adapter, row, u"pos", std::to_string(std::lround(common.progress)));
  SetRowCell(adapter, row, u"state", common.statusText);
  SetRowCell(adapter, row, u"zip", common.savedPercentText);
  SetRowCell(adapter, row, u"outsize", common.outputSizeText);
}

void ShowCheckInRow(HXCGUI adapter, int row, int checkedFlag) {
  SetRowCell(adapter, row, u"isselect", std::to_string(checkedFlag));
}

void RefreshVideoList() { RebuildView(VideoFamily()); }
void RefreshImageList() { RebuildView(ImageFamily()); }
void RefreshPdfList() { RebuildView(PdfFamily()); }

std::string FindRowItemId(HELE tree, HXCGUI object) {
  int row = XTree_GetItemIDFromHXCGUI(tree, object);
  if (row < 0) return std::string();
  return ShapeText(XTree_GetTemplateObject(tree, row, kRowItemIdText));
}

int OnVideoItemTemplateCreated(void* item, BOOL*) { return OnItemTemplateCreated(VideoFamily(), item); }
int OnVideoItemTemplateCreatedAdapter(void* item, BOOL* handled) { return OnVideoItemTemplateCreated(item, handled); }

int OnImageItemTemplateCreated(void* item, BOOL*) { return OnItemTemplateCreated(ImageFamily(), item); }
int OnImageItemTemplateCreatedAdapter(void* item, BOOL* handled) { return OnImageItemTemplateCreated(item, handled); }

int OnPdfItemTemplateCreated(void* item, BOOL*) { return OnItemTemplateCreated(PdfFamily(), item); }
int OnPdfItemTemplateCreatedAdapter(void* item, BOOL* handled) { return OnPdfItemTemplateCreated(item, handled); }

}  // namespace zuvola
