/*
 * Defines one descriptor for each list kind: video, image and PDF. Each ties together the kind's
 * list and working options, its page and element ids, its adapter and refresh function, its row
 * button handlers, and its file filter and patterns. It also holds the two measurements and the
 * function that makes a new item. Each descriptor is a function-local static, built on the first
 * call and shared by every later caller.
 */
#include "tasks/list_family.h"

#include "common/shell_globals.h"
#include "tasks/list_views.h"
#include "tasks/option_panels.h"
#include "tasks/row_actions.h"
#include "tasks/task_state.h"

namespace zuvola {

const ListFamily<VideoItem>& VideoFamily() {
  // The static is initialised once, even if two threads call at once, and each call returns the
  // same object.
  static const ListFamily<VideoItem> family{
      VideoTaskList, CurrentVideoOptions, kPageVideo, 13, 14, 35, 36, VideoListAdapter,
      false,         RefreshVideoList,
      OnVideoItemSettingsClickAdapter,    OnVideoItemOpenFolderClickAdapter,
      OnVideoItemDeleteClickAdapter,      OnVideoItemCheckChangedAdapter,
      "视屏文件|*.mp4;*.avi;*.wma;*.flv;*.wmv",
      {"*.MP4", "*.FLV", "*.AVI", "*.WMA", "*.WMV"},
      Measurement::ProbeSizeAndPixels,    Measurement::ProbeSizeAndPixels,
      true,                               false,
      NewVideoItem,
  };
  return family;
}

const ListFamily<ImageItem>& ImageFamily() {
  // Both image measurements read the file size and the picture header, so adding images never
  // needs a media probe.
  static const ListFamily<ImageItem> family{
      ImageTaskList, CurrentImageOptions, kPageImage, 37, 38, 39, 40, ImageListAdapter,
      false,         RefreshImageList,
      OnImageItemSettingsClickAdapter,    OnImageItemOpenFolderClickAdapter,
      OnImageItemDeleteClickAdapter,      OnImageItemCheckChangedAdapter,
      "图片文件|*.jpg;*.jpeg;*.png;*.gif;*.bmp",
      {"*.jpg", "*.jpeg", "*.png", "*.gif", "*.bmp"},
      Measurement::FileSizeAndPicture,    Measurement::FileSizeAndPicture,
      false,                              false,
      NewImageItem,
  };
  return family;
}

const ListFamily<PdfItem>& PdfFamily() {
  // This is the only family whose two measurements differ: FileSize, then ProbeSize. It is also
  // the only one whose flags all read true.
  static const ListFamily<PdfItem> family{
      PdfTaskList, CurrentPdfOptions, kPagePdf, 49, 51, 52, 59, PdfListAdapter,
      true,        RefreshPdfList,
      OnPdfItemSettingsClickAdapter,  OnPdfItemOpenFolderClickAdapter,
      OnPdfItemDeleteClickAdapter,    OnPdfItemCheckChangedAdapter,
      "PDF文件|*.pdf",
      {"*.pdf"},
      Measurement::FileSize,          Measurement::ProbeSize,
      true,                           true,
      NewPdfItem,
  };
  return family;
}

}  // namespace zuvola
