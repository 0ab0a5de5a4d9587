#include "tasks/list_family.h"

#include "common/shell_globals.h"
#include "tasks/list_views.h"
#include "tasks/option_panels.h"
#include "tasks/row_actions.h"
#include "tasks/task_state.h"

namespace zuvola {

const ListFamily<VideoItem>& VideoFamily() {
  static const ListFamily<VideoItem> family{
      VideoTaskList, CurrentVideoOptions, kPageVideo, 13, 14, 35, 36, VideoListAdapter,
      false,         false,      RefreshVideoList,
      OnVideoItemSettingsClickAdapter,    OnVideoItemOpenFolderClickAdapter,
      OnVideoItemDeleteClickAdapter,      OnVideoItemCheckChangedAdapter,
  };
  return family;
}

const ListFamily<ImageItem>& ImageFamily() {
  static const ListFamily<ImageItem> family{
      ImageTaskList, CurrentImageOptions, kPageImage, 37, 38, 39, 40, ImageListAdapter,
      true,          false,      RefreshImageList,
      OnImageItemSettingsClickAdapter,    OnImageItemOpenFolderClickAdapter,
      OnImageItemDeleteClickAdapter,      OnImageItemCheckChangedAdapter,
  };
  return family;
}

const ListFamily<PdfItem>& PdfFamily() {
  static const ListFamily<PdfItem> family{
      PdfTaskList, CurrentPdfOptions, kPagePdf, 49, 51, 52, 59, PdfListAdapter,
      true,        true,     RefreshPdfList,
      OnPdfItemSettingsClickAdapter,  OnPdfItemOpenFolderClickAdapter,
      OnPdfItemDeleteClickAdapter,    OnPdfItemCheckChangedAdapter,
  };
  return family;
}

}  // namespace zuvola
