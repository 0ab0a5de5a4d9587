// Making a task item for one file: measuring it and filling every field with its value at creation.
#pragma once

#include <string>

#include "tasks/media_probe.h"
#include "tasks/task_records.h"

namespace zuvola {

// How an adder measures a file.
enum class Measurement {
  ProbeSizeAndPixels,  // MediaInfo's "FileSize" and the first video stream's sampled width and height
  ProbeSize,           // MediaInfo's "FileSize" only; no pixel text
  FileSizeAndPicture,  // the file's size in whole KiB and the picture's width and height
  FileSize,            // the file's size in whole KiB only; no pixel text
};

struct MeasuredFile {
  std::string sizeText;    // as FormatSizeText writes it
  std::string pixelsText;  // width + "X" + height, or ""
};

bool MeasurementNeedsProbe(Measurement how);

// Measures the file at path. The probe is opened and closed once around its reads; it is needed only when
// MeasurementNeedsProbe says so. A file that cannot be read is measured all the same: MediaInfo's empty values give
// "0 B" and "X", a missing file's size in KiB (-1) gives "-1024 B" and an unreadable picture "0X0".
MeasuredFile MeasureFile(const std::string& path, Measurement how, MediaProbe* probe);

// The picture's width + "X" + height in pixels, read from the file's header; "0X0" for a file that is no picture.
std::string PicturePixelsText(const std::string& path);

// Where a folder add sends a file's output: the source's own folder with its trailing "/" when the same-folder
// check is set, otherwise the output folder edit's text as it stands, otherwise "".
std::string OutputFolderFor(const std::string& path, bool sameFolderChecked, const std::string& outputFolderText);

// New items with their creation values: a fresh item id, the file's name, its measured texts, "未知" for the output
// size and saved percentage, "等待压缩" as status, and the default settings of their kind.
VideoItem NewVideoItem(const std::string& path, const MeasuredFile& measured, const std::string& outputPath);
ImageItem NewImageItem(const std::string& path, const MeasuredFile& measured, const std::string& outputPath);
PdfItem NewPdfItem(const std::string& path, const MeasuredFile& measured, const std::string& outputPath);

}  // namespace zuvola
