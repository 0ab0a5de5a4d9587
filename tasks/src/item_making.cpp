/*
 * Builds new list items for video, image and PDF files. MeasureFile first finds a file's size text
 * and, for some kinds, its pixel text. It does this through a media probe or through the file
 * system and a header read of the picture. The result then goes to NewVideoItem, NewImageItem or
 * NewPdfItem, which fill in the shared part and the kind's default settings. Both output paths
 * come from the caller, and OutputFolderFor picks the folder.
 */
#include "tasks/item_making.h"

// The header reader is compiled into this file alone, with its functions kept private to it.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO_WARNINGS
#include <stb/stb_image.h>

#include "common/text_helpers.h"
#include "tasks/text_numbers.h"

namespace zuvola {
namespace {

// The probe must already be open on the file; the size is read as text from the general stream and
// cut to its leading number.
std::string SizeTextFromProbe(MediaProbe& probe) {
  // Sizes are counted in 64 bits, so a file of 2 GiB or more shows its whole size.
  return FormatSizeText(static_cast<double>(LeadingInteger(probe.MediaProbeGet("FileSize", kStreamGeneral, 0))));
}

std::string SizeTextFromFile(const std::string& path) {
  // The size arrives in KiB and is turned back into bytes, so the text always shows a whole number
  // of KiB.
  return FormatSizeText(static_cast<double>(FileSizeInKiB(path) * 1024));
}

// The part every kind of item shares.
TaskCommon NewCommon(const std::string& path, const MeasuredFile& measured, const std::string& outputPixels) {
  TaskCommon common;
  common.displayName = FileNameFromPath(path, true);
  common.inputSizeText = measured.sizeText;
  common.inputPixelsText = measured.pixelsText;
  // The output size and saved percent stay "未知" until a batch fills them; the output pixels come
  // from the caller, "720X480" for video and images and "" for PDFs.
  common.outputSizeText = "未知";
  common.outputPixelsText = outputPixels;
  common.savedPercentText = "未知";
  common.statusText = "等待压缩";
  common.itemId = NewItemId();
  return common;
}

// What every kind of item starts with: the shared part, the source and output paths and the mode.
template <typename Settings>
TaskItem<Settings> NewItemOf(const std::string& path, const MeasuredFile& measured, const std::string& outputPath,
                             const std::string& outputPixels, const char* mode) {
  TaskItem<Settings> item;
  item.common = NewCommon(path, measured, outputPixels);
  item.settings.sourcePath = path;
  item.settings.outputPath = outputPath;
  item.settings.mode = mode;
  return item;
}

}  // namespace

// True just for the two measurements that call the probe, so only these need a probe passed to
// MeasureFile.
bool MeasurementNeedsProbe(Measurement how) {
  return how == Measurement::ProbeSizeAndPixels || how == Measurement::ProbeSize;
}

// For the two probe cases, probe must point to a live MediaProbe, which is opened and closed again
// here; the file-size cases never touch it.
MeasuredFile MeasureFile(const std::string& path, Measurement how, MediaProbe* probe) {
  MeasuredFile measured;
  switch (how) {
    case Measurement::ProbeSizeAndPixels:
      probe->MediaProbeOpen(path);
      measured.sizeText = SizeTextFromProbe(*probe);
      // Width and height are joined with "X", so a probe that answers with empty texts leaves just
      // "X".
      measured.pixelsText = probe->MediaProbeGet("Sampled_Width", kStreamVideo, 0) + "X" +
                            probe->MediaProbeGet("Sampled_Height", kStreamVideo, 0);
      probe->MediaProbeClose();
      break;
    case Measurement::ProbeSize:
      probe->MediaProbeOpen(path);
      measured.sizeText = SizeTextFromProbe(*probe);
      probe->MediaProbeClose();
      break;
    case Measurement::FileSizeAndPicture:
      measured.sizeText = SizeTextFromFile(path);
      measured.pixelsText = PicturePixelsText(path);
      break;
    case Measurement::FileSize:
      measured.sizeText = SizeTextFromFile(path);
      break;
  }
  return measured;
}

std::string PicturePixelsText(const std::string& path) {
  int width = 0, height = 0, channels = 0;
  // stbi_info reads only the header; a file it cannot read shows "0X0", while a 1920 by 1080 PNG
  // shows "1920X1080".
  if (stbi_info(path.c_str(), &width, &height, &channels) == 0) width = height = 0;
  return std::to_string(width) + "X" + std::to_string(height);
}

std::string OutputFolderFor(const std::string& path, bool sameFolderChecked, const std::string& outputFolderText) {
  // With the same-folder box checked, the output goes beside the source; otherwise the folder text
  // is used as typed, even when empty.
  if (sameFolderChecked) return FolderOfPath(path);
  return outputFolderText;
}

VideoItem NewVideoItem(const std::string& path, const MeasuredFile& measured, const std::string& outputPath) {
  VideoItem item = NewItemOf<VideoSettings>(path, measured, outputPath, "720X480", "体积优先");
  item.settings.format = "MP4格式";
  item.settings.resolution = {"720", "480"};
  item.settings.aspect = "自动";
  item.settings.videoBitrate = "自动";
  item.settings.frameRate = "自动";
  item.settings.audioBitrate = "自动";
  item.settings.sampleRate = "自动";
  return item;
}

ImageItem NewImageItem(const std::string& path, const MeasuredFile& measured, const std::string& outputPath) {
  ImageItem item = NewItemOf<ImageSettings>(path, measured, outputPath, "720X480", "普通压缩");
  item.settings.format = "JPG";
  item.settings.resolution = {"720", "480"};
  item.settings.quality = 75;
  return item;
}

PdfItem NewPdfItem(const std::string& path, const MeasuredFile& measured, const std::string& outputPath) {
  // A PDF has no pixel size, so its output pixels start empty and its settings carry only mode and
  // quality.
  PdfItem item = NewItemOf<PdfSettings>(path, measured, outputPath, "", "普通压缩");
  item.settings.quality = 75;
  return item;
}

}  // namespace zuvola
