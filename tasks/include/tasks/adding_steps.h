// The steps that adding files and the row actions share: the busy refusal, the file dialog, one file into a list,
// and the switch between a page's empty view and its list area.
#pragma once

#include <optional>
#include <string>

#include "tasks/item_making.h"
#include "tasks/list_family.h"

namespace zuvola {

// The page chosen last; "" before the first choice.
std::string CurrentPageName();

// True while a batch runs; the user is then told so in the busy message box.
bool RefuseWhileBusy();

// Opens the host form's file dialog with the filter and an empty file name; the chosen full path, or "" when the
// user cancelled.
std::string ChooseFileInDialog(const std::string& filter);

// Replaces the page's empty view by its list area, then lays out and redraws the main window.
void ShowListArea(int emptyViewId, int listAreaId);

// Closes the page's options panel (its width becomes 0), then lays out and redraws the main window.
void CloseOptionsPanel(int optionsPanelId);

// After a list became empty: its options panel is closed, its empty view shown and its list area hidden.
void RunEmptyListSteps(int optionsPanelId, int emptyViewId, int listAreaId);

template <typename Item>
void ShowListAreaWhenNotEmpty(const ListFamily<Item>& family) {
  if (family.list.Count() > 0) ShowListArea(family.emptyViewId, family.listAreaId);
}

// Measures the file and appends a new item for it to the family's list.
template <typename Item>
void AppendNewItem(const ListFamily<Item>& family, const std::string& path, Measurement how, MediaProbe* probe,
                   const std::string& outputPath) {
  family.list.Append(family.newItem(path, MeasureFile(path, how, probe), outputPath));
}

// One file from the file dialog into the family's list, then the view's rebuild (also after a cancel). The probe is
// made before the dialog opens, so a missing MediaInfo is reported at once.
template <typename Item>
void AddFromDialog(const ListFamily<Item>& family) {
  std::optional<MediaProbe> probe;
  if (MeasurementNeedsProbe(family.dialogMeasurement)) probe.emplace();
  std::string path = ChooseFileInDialog(family.dialogFilter);
  if (!path.empty()) AppendNewItem(family, path, family.dialogMeasurement, probe ? &*probe : nullptr, "");
  family.refresh();
}

// What the add and folder buttons share: refused while a batch runs; otherwise the adder runs for the list of the
// current page (none before a page was chosen, and none on the Word, PPT and about pages), whose list area then
// takes the place of its empty view when the list holds items.
template <typename Adder>
void AddToCurrentPage(Adder&& add) {
  if (RefuseWhileBusy()) return;
  WithFamilyOfPage(CurrentPageName(), [&](const auto& family) {
    add(family);
    ShowListAreaWhenNotEmpty(family);
  });
}

}  // namespace zuvola
