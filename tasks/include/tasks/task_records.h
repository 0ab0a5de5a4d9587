// The task records: what Zuvola knows of every file it is asked to make smaller.
//
// Records are plain values. Copying one copies every text and nested record into new storage, so no text is ever
// shared between two items, an item and a working copy, or an item and the record it was built from.
#pragma once

#include <string>

namespace zuvola {

// The part of every task item that its list row shows.
struct TaskCommon {
  std::string displayName;       // "title": the source file's name with its extension
  std::string inputSizeText;     // "insize": the source's size as FormatSizeText writes it
  std::string inputPixelsText;   // "inpx": width + "X" + height; "" for PDF
  std::string outputSizeText;    // "outsize": "未知" until a batch has finished the item
  std::string outputPixelsText;  // "outpx": target or output width + "X" + height
  std::string savedPercentText;  // "zip": "未知" until a batch has finished the item
  std::string statusText;        // "state"
  double progress = 0;           // "pos": percentage done, 0 to 100
  std::string itemId;            // "ID": the item's GUID text
  int treeItemId = 0;            // the id of the item's row, valid until the next rebuild of its list view
  int checkedFlag = 0;           // "isselect": 1 when the row's check box is set
};

// Two decimal pixel counts as texts, such as "720" and "480".
struct TextPair {
  std::string width;
  std::string height;
};

struct VideoSettings {
  std::string sourcePath;
  std::string outputPath;    // the output file's path once a batch has built the item
  std::string outputFolder;  // set by the batch builder
  std::string mode;
  std::string format;        // "MP4格式" or "格式不变"
  TextPair resolution;
  std::string aspect;        // "自动", "16:9", ...
  TextPair customSize;       // typed into the options panel while the item was open there (see video_size.h)
  std::string videoBitrate;  // "自动" or a rate such as "1500k"
  std::string frameRate;     // "自动" or a rate such as "30"
  std::string audioBitrate;  // "自动" or a rate such as "160k"
  std::string sampleRate;    // "自动" or a rate such as "48000"
};

struct ImageSettings {
  std::string sourcePath;
  std::string outputPath;
  std::string outputFolder;
  std::string mode;    // "缩小优先", "普通压缩" or "清晰优先"
  std::string format;  // "JPG", "PNG" or "格式不变"
  TextPair resolution;
  int quality = 0;     // a percentage
};

struct PdfSettings {
  std::string sourcePath;
  std::string outputPath;
  std::string outputFolder;
  std::string mode;  // "缩小优先", "普通压缩" or "清晰优先"
  int quality = 0;   // a percentage
};

// A task item: the converter's whole argument line ("" until a batch builds it), the shown part and the settings.
template <typename Settings>
struct TaskItem {
  std::string toolArguments;
  TaskCommon common;
  Settings settings;
};

using VideoItem = TaskItem<VideoSettings>;
using ImageItem = TaskItem<ImageSettings>;
using PdfItem = TaskItem<PdfSettings>;

}  // namespace zuvola
