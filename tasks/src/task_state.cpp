/*
 * Holds the program-wide task lists, per-kind option working copies, page record and work-state
 * text, with one call that empties each of them again.
 */
#include "tasks/task_state.h"

namespace zuvola {

TaskList<VideoItem> VideoTaskList;
TaskList<ImageItem> ImageTaskList;
TaskList<PdfItem> PdfTaskList;
WorkingCopy<VideoItem> CurrentVideoOptions;
WorkingCopy<ImageItem> CurrentImageOptions;
WorkingCopy<PdfItem> CurrentPdfOptions;
PageStateRecord PageState;
SharedText WorkState;

void ResetTaskState() {
  PageState.pageName.Set("");
  PageState.currentIndex = 0;
  VideoTaskList.Clear();
  ImageTaskList.Clear();
  PdfTaskList.Clear();
  CurrentVideoOptions.Reset();
  CurrentImageOptions.Reset();
  CurrentPdfOptions.Reset();
  WorkState.Set("");
}

}  // namespace zuvola
