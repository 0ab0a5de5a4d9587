// The automation of trees and combo boxes: what a user sees of their rows and entries, and acting on them.
#include "button.h"
#include "combo_box.h"
#include "kit_thread.h"
#include "text.h"
#include "tree.h"
#include "xcgui_automation.h"

using namespace zuvola::kit;

namespace {

// Runs the action on the kit's thread with the handle resolved as T, or returns missing when
// Lookup<T> does not resolve it. Result is given explicitly so both branches return the same type.
template <typename T, typename Result, typename F>
Result With(HELE handle, Result missing, F&& action) {
  return OnKit([&]() -> Result {
    auto* element = Lookup<T>(handle);
    return element != nullptr ? action(*element) : missing;
  });
}

}  // namespace

XC_API int XAuto_GetTreeRowsOnScreen(HELE hTree, int* pIds, int nMax) {
  // Sync runs before the rows are read, so the ids come from the tree after that call.
  std::vector<int> ids = With<Tree>(hTree, std::vector<int>(), [](Tree& tree) {
    tree.Sync();
    return tree.RowsOnScreen();
  });
  // At most nMax ids are written, but the full count is returned, so a caller can spot a short
  // buffer. For example, 12 rows with nMax 5 writes 5 and returns 12; a null pIds just returns the
  // count.
  for (int i = 0; pIds != nullptr && i < nMax && i < static_cast<int>(ids.size()); ++i) {
    pIds[i] = ids[static_cast<std::size_t>(i)];
  }
  return static_cast<int>(ids.size());
}

XC_API int XAuto_ScrollTree(HELE hTree, int position) {
  // An unknown tree gives -1; otherwise the result is ScrollTo's own.
  return With<Tree>(hTree, -1, [&](Tree& tree) { return tree.ScrollTo(position); });
}

XC_API BOOL XAuto_ScrollTreeToItem(HELE hTree, int nItemID) {
  return With<Tree>(hTree, FALSE, [&](Tree& tree) { return tree.ScrollToRow(nItemID) ? TRUE : FALSE; });
}

XC_API BOOL XAuto_ClickTreeObject(HELE hTree, int nItemID, int nTempItemID) {
  return With<Tree>(hTree, FALSE, [&](Tree& tree) {
    // The row is scrolled into view first. The call fails when that fails or when the template
    // object is not a button.
    if (!tree.ScrollToRow(nItemID)) return FALSE;
    auto* button = Lookup<Button>(tree.TemplateObject(nItemID, nTempItemID));
    if (button == nullptr) return FALSE;
    button->ClickAsUser();
    return TRUE;
  });
}

XC_API BOOL XAuto_SelectTreeItem(HELE hTree, int nItemID) {
  return With<Tree>(hTree, FALSE, [&](Tree& tree) {
    // Sync runs only after a selection that succeeded.
    if (!tree.Select(nItemID, true)) return FALSE;
    tree.Sync();
    return TRUE;
  });
}

XC_API int XAuto_GetTreeSelection(HELE hTree) {
  return With<Tree>(hTree, -1, [](Tree& tree) { return tree.selection(); });
}

XC_API int XAuto_GetTreeBuildCount(HELE hTree) {
  return With<Tree>(hTree, -1, [](Tree& tree) { return tree.buildCount(); });
}

XC_API BOOL XAuto_ChooseComboItem(HELE hCombo, int index) {
  return With<ComboBox>(hCombo, FALSE, [&](ComboBox& combo) {
    // The list is opened first, as a user would, before the entry is chosen.
    combo.Open();
    return combo.ChooseAsUser(index) ? TRUE : FALSE;
  });
}

XC_API int XAuto_GetComboSelection(HELE hCombo) {
  // For an unknown handle, the numeric queries here give -1 and the yes-or-no ones FALSE.
  return With<ComboBox>(hCombo, -1, [](ComboBox& combo) { return combo.selection(); });
}

XC_API int XAuto_GetComboItemCount(HELE hCombo) {
  return With<ComboBox>(hCombo, -1, [](ComboBox& combo) { return combo.count(); });
}

XC_API int XAuto_GetComboItemText(HELE hCombo, int index, char16_t* pOut, int nOutLen) {
  QString text = With<ComboBox>(hCombo, QString(), [&](ComboBox& combo) { return combo.EntryText(index); });
  return CopyToBuffer(text, pOut, nOutLen);
}

XC_API BOOL XAuto_IsComboOpen(HELE hCombo) {
  return With<ComboBox>(hCombo, FALSE, [](ComboBox& combo) { return combo.isOpen() ? TRUE : FALSE; });
}
