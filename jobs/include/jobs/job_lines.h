// Preparing one task item for a batch: where its result goes and the converter's whole command line. These are plain
// functions over an item and what the main window's controls said; the builders read the controls and call them.
#pragma once

#include <string>

#include "jobs/batch_results.h"
#include "jobs/converters.h"
#include "jobs/job_outputs.h"
#include "tasks/task_records.h"

namespace zuvola {

// What the main window's output controls say, read anew for every item.
struct BuilderControls {
  bool sameFolder = false;       // SameFolderCheck is checked
  std::string outputFolderText;  // the text of OutputFolderEdit, as typed
};

// The folder that receives an item's result, as an absolute path with its trailing "/": the source's own folder when
// SameFolderCheck is checked, else the edit's text followed by "/", else the folder the item already has, and the
// source's own folder when that is empty too.
std::string ItemOutputFolder(const BuilderControls& controls, const std::string& sourcePath,
                             const std::string& currentFolder);

// A checked item takes over the settings of the working copy of its page's options panel: the choices the user made
// there, never the working copy's source, paths or ids.
void TakeOverSettings(VideoSettings& settings, const VideoSettings& options);
void TakeOverSettings(ImageSettings& settings, const ImageSettings& options);
void TakeOverSettings(PdfSettings& settings, const PdfSettings& options);

// A converter's command line around the file that it writes: beforeOutput, that file's path quoted for the converter
// (QuoteConverterPath), then afterOutput. Video and image converters write a temporary file beside the output, which
// the worker makes only when the job starts (MakeTemporaryOutput) and puts in the output's place or removes when it
// ends; the PDF tool writes the output itself, through a temporary file of its own.
struct ConverterLine {
  Converter converter = Converter::Ffmpeg;
  std::string beforeOutput;
  std::string afterOutput;
  bool writesTemporary = false;
};

// The whole line, with writtenPath as the file that the converter writes.
std::string LineWriting(const ConverterLine& line, const std::string& writtenPath);

// Sets the item's output folder, output path and command line, and returns the line for the job. The item's line
// names the output; the job's converter writes writtenPath in its place. The output path never names a file that the
// user has there, nor one that an earlier item of the batch has taken (FreeOutputPath); it is added to batchNames.
// Every path reaches the converter absolute and as exactly the file it names, and every option value as one argument
// of its own, whatever the texts hold. No file is made here.
ConverterLine PrepareItem(VideoItem& item, const BuilderControls& controls, BatchOutputNames& batchNames);
ConverterLine PrepareItem(ImageItem& item, const BuilderControls& controls, BatchOutputNames& batchNames);
ConverterLine PrepareItem(PdfItem& item, const BuilderControls& controls, BatchOutputNames& batchNames);

// Prepares one item for a batch. A checked item first takes over the settings of options, the page's working copy,
// which is given only while it holds an item of the same list. Then the item's shown results start afresh and its
// folder, paths and line are set. Returns the line for the job, as PrepareItem does.
template <typename Item>
ConverterLine PrepareForBatch(Item& item, const BuilderControls& controls, const Item* options,
                              BatchOutputNames& batchNames) {
  if (item.common.checkedFlag == 1 && options != nullptr) TakeOverSettings(item.settings, options->settings);
  StartAfresh(item.common);
  return PrepareItem(item, controls, batchNames);
}

}  // namespace zuvola
