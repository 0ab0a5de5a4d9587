// What tells the video, image and PDF lists apart: one members table per list, so that the list views, the row
// actions and the adders are written once and parameterised by it.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "tasks/item_making.h"
#include "tasks/task_list.h"
#include "tasks/task_records.h"
#include "xcgui.h"

namespace zuvola {

using RowClickHandler = int (*)(HELE button, BOOL* handled);
using RowCheckHandler = int (*)(HELE button, BOOL checked, BOOL* handled);

template <typename Item>
struct ListFamily {
  TaskList<Item>& list;
  WorkingCopy<Item>& currentOptions;
  const char* pageName;
  int treeId;
  int optionsPanelId;
  int emptyViewId;
  int listAreaId;
  std::atomic<HXCGUI>& adapter;
  bool storesRowIdWhenBuilt;     // the row-created handler also stores the row id into treeItemId (PDF)
  void (*refresh)();             // the list's rebuild
  // The adapters bound to a row's objects each time the row is built.
  RowClickHandler settingsClick;
  RowClickHandler openFolderClick;
  RowClickHandler deleteClick;
  RowCheckHandler checkChanged;
  // Adding files: the file dialog's filter, the folder patterns in the order they are listed, how each way of
  // adding measures a file, and the item made from it.
  const char* dialogFilter;
  std::vector<const char*> folderPatterns;
  Measurement dialogMeasurement;
  Measurement folderMeasurement;
  bool folderSetsOutputPath;            // a folder add stores the output folder into outputPath (video and PDF)
  bool folderRebuildsOnlyWhenFound;     // a folder add that found nothing leaves the view as it was (PDF)
  Item (*newItem)(const std::string& path, const MeasuredFile& measured, const std::string& outputPath);
};

const ListFamily<VideoItem>& VideoFamily();
const ListFamily<ImageItem>& ImageFamily();
const ListFamily<PdfItem>& PdfFamily();

// Runs action with the family whose page name equals pageName byte for byte (video, image, PDF in that order);
// false when none does.
template <typename Action>
bool WithFamilyOfPage(const std::string& pageName, Action&& action) {
  if (pageName == VideoFamily().pageName) return action(VideoFamily()), true;
  if (pageName == ImageFamily().pageName) return action(ImageFamily()), true;
  if (pageName == PdfFamily().pageName) return action(PdfFamily()), true;
  return false;
}

}  // namespace zuvola
