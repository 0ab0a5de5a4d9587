// What the video, image and PDF option panels share: opening a panel from a row's settings button and the
// write-back of a change, parameterised by the list's family (its list, working copy, tree and panel).
//
// Locks: the list's and the working copy's locks are each held only inside their own calls, which copy items in or
// out; no kit function is ever called while one of them is held, since the kit may wait on the window's thread.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/shell_globals.h"
#include "tasks/detail/option_tables.h"
#include "tasks/list_family.h"
#include "tasks/list_views.h"
#include "xcgui.h"

namespace zuvola::detail {

template <typename Item>
using SettingsOf = decltype(Item::settings);

// The write-back: change the working copy, then copy it over the first list item with the working copy's itemId,
// which keeps its row id and what a batch wrote into it. When no item has that id (nothing opened yet, or the
// opened item has left the list) the change stays in the working copy.
//
// The working copy's check flag goes over the item too, and it may be older than the item's (a select-all since
// the panel was opened). The row's check box then shows the flag the item now has, so that what the box shows is
// what the next batch reads (its row is built anew, which draws the box from "isselect"); otherwise nothing is
// redrawn.
template <typename Item>
void WriteBack(const ListFamily<Item>& family, const std::function<void(Item&)>& store) {
  std::optional<int> row;  // the item's own row id: the working copy's may predate a rebuild of the view
  if (!family.currentOptions.ChangeAndWriteBack(family.list, store, &row) || !row) return;
  ShowCheckInRow(family.adapter, *row, family.currentOptions.Get().common.checkedFlag);
  XTree_RefreshItem(MainWindowElement(family.treeId), *row);
}

// The write-back of one settings field.
template <typename Item, typename Value>
void StoreSetting(const ListFamily<Item>& family, Value SettingsOf<Item>::*field, const Value& value) {
  WriteBack<Item>(family, [&](Item& item) { item.settings.*field = value; });
}

// The write-back of a combo box entry: the table's text for the entry; an entry outside the table stores nothing,
// but the working copy is still written back.
template <typename Item>
void StoreEntry(const ListFamily<Item>& family, std::string SettingsOf<Item>::*field,
                std::span<const char* const> table, int entry) {
  std::optional<std::string> text = TextOfEntry(table, entry);
  WriteBack<Item>(family, [&](Item& item) {
    if (text) item.settings.*field = *text;
  });
}

// The write-back of the text that a mode or format button stands for.
template <typename Item>
void StoreChoice(const ListFamily<Item>& family, std::string SettingsOf<Item>::*field,
                 std::span<const ButtonChoice> choices, int buttonId) {
  StoreSetting<Item, std::string>(family, field, TextOfButton(choices, buttonId));
}

// Copies of the list's items whose itemId equals id: the first one only, or every one in list order.
template <typename Item>
std::vector<Item> ItemsWithId(const TaskList<Item>& list, std::string_view id, bool everyMatch) {
  std::vector<Item> found;
  for (Item& item : list.Snapshot()) {
    if (item.common.itemId != id) continue;
    found.push_back(std::move(item));
    if (!everyMatch) break;
  }
  return found;
}

// Closes and reopens the panel at its open width, then lays out and redraws the list view beside it.
void ShowPanelOpened(int panelId, int treeId);

// Opening the panel from a row's settings button: the item with the row's id is copied into the working copy
// before showSettings sets any control from it, so that nothing a control does can store another item's values.
// The image and PDF panels load every item that carries the id in turn, so the last one stays loaded; the video
// panel stops at the first. The panel opens whether or not an item was found.
template <typename Item>
void OpenPanelFromRow(const ListFamily<Item>& family, bool opensEveryMatch, HELE button,
                      const std::function<void(const Item&)>& showSettings) {
  std::string id = FindRowItemId(MainWindowElement(family.treeId), button);
  for (const Item& item : ItemsWithId(family.list, id, opensEveryMatch)) {
    family.currentOptions.Load(item);
    showSettings(item);
  }
  ShowPanelOpened(family.optionsPanelId, family.treeId);
}

// Checks the button that stands for value; with no such button, checks otherwise (none when it is -1). No button
// is cleared here: each group's layout makes its buttons exclusive.
void CheckChoiceButton(std::span<const ButtonChoice> choices, std::string_view value, int otherwise = -1);

// Selects the combo box entry; -1 leaves the box as it is.
void SelectComboEntry(int comboId, int entry);

// The label of a quality slider: the percentage as "75%".
void ShowQualityLabel(int labelId, int quality);

// The quality slider's change: the write-back, then the label and a redraw of the panel, which happen whether or
// not an item took the change.
template <typename Item>
void ChangeQuality(const ListFamily<Item>& family, int labelId, int position) {
  StoreSetting<Item, int>(family, &SettingsOf<Item>::quality, position);
  ShowQualityLabel(labelId, position);
  XEle_RedrawEle(MainWindowElement(family.optionsPanelId), TRUE);
}

}  // namespace zuvola::detail
