#include "jobs/job_lines.h"

#include <limits.h>
#include <unistd.h>

#include <algorithm>

#include "common/text_helpers.h"
#include "jobs/job_outputs.h"
#include "jobs/tool_quoting.h"
#include "platform/ascii.h"
#include "platform/command_line.h"
#include "tasks/video_size.h"

namespace zuvola {
namespace {

constexpr const char* kAutomatic = "自动";

// The path as seen from this program's current folder, which is where the workers measure the files: a converter
// runs in a folder of its own, so it is only ever handed absolute paths.
std::string AbsolutePath(const std::string& path) {
  if (path.starts_with('/')) return path;
  char folder[PATH_MAX];
  if (getcwd(folder, sizeof folder) == nullptr) return path;
  std::string absolute = folder;
  if (!absolute.ends_with('/')) absolute += '/';
  return absolute + path;
}

// An option value as one argument of the line. The values of the panels' lists go in as they are; anything else the
// user typed (a blank, a quote) is quoted, so that it can never split into options of its own.
std::string OptionValue(const std::string& value) {
  bool plain = !value.empty() && std::all_of(value.begin(), value.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           std::string_view(".:/_+-=,%").find(c) != std::string_view::npos;
  });
  return plain ? value : platform::QuoteArgument(value);
}

// The " -b:v" rate: the chosen one, else what the size mode asks for.
std::string VideoBitrate(const VideoSettings& settings) {
  if (settings.videoBitrate != kAutomatic) return OptionValue(settings.videoBitrate);
  return settings.mode == "800k" ? "800k" : "600k";
}

// The video filter: the scale to the item's target size (its chosen resolution, or the custom size typed into its own
// panel, taken down to even numbers), then the display aspect when one is chosen. ffmpeg's setdar reads "16:9" as
// two options, so the ratio is written 16/9.
std::string VideoFilter(const VideoSettings& settings) {
  TextPair size = VideoTargetSize(settings);
  std::string filter = "scale=" + size.width + ":" + size.height;
  if (settings.aspect != kAutomatic && !settings.aspect.empty()) {
    filter += ",setdar=" + ReplaceAll(settings.aspect, ":", "/");
  }
  return OptionValue(filter);
}

// An option with its value, or nothing when the value is "自动".
std::string OptionalOption(const char* option, const std::string& value) {
  return value == kAutomatic ? std::string() : std::string(" ") + option + " " + OptionValue(value);
}

// The free path for an output of the batch (FreeOutputPath), which the later items of the batch then leave to it.
std::string TakeOutputPath(const std::string& outputPath, BatchOutputNames& batchNames) {
  std::string path = FreeOutputPath(outputPath, batchNames);
  batchNames.insert(path);
  return path;
}

// Writes the item's line, which names its output, and gives the job's line back.
template <typename Item>
ConverterLine SetItemLine(Item& item, ConverterLine line) {
  item.toolArguments = LineWriting(line, item.settings.outputPath);
  return line;
}

// True when the output's format holds one picture, so that ImageMagick would write a picture of several frames (an
// animated GIF, a TIFF of several pages) as one numbered file per frame instead: the output then takes the first
// frame only. Other formats keep every frame, as a GIF written unchanged does.
bool HoldsOneFrame(const std::string& outputPath) {
  std::string extension = platform::AsciiLower(FileExtensionOf(outputPath));
  return extension == ".jpg" || extension == ".jpeg" || extension == ".png";
}

}  // namespace

std::string ItemOutputFolder(const BuilderControls& controls, const std::string& sourcePath,
                             const std::string& currentFolder) {
  std::string folder = currentFolder;
  if (controls.sameFolder) folder = FolderOfPath(sourcePath);
  else if (!controls.outputFolderText.empty()) folder = controls.outputFolderText + "/";
  // No folder at all means the source's own, as the same-folder check does.
  if (folder.empty()) folder = FolderOfPath(sourcePath);
  return AbsolutePath(folder);
}

void TakeOverSettings(VideoSettings& settings, const VideoSettings& options) {
  settings.mode = options.mode;
  settings.format = options.format;
  settings.resolution = options.resolution;
  settings.aspect = options.aspect;
  settings.customSize = options.customSize;
  settings.videoBitrate = options.videoBitrate;
  settings.frameRate = options.frameRate;
  settings.audioBitrate = options.audioBitrate;
  settings.sampleRate = options.sampleRate;
}

void TakeOverSettings(ImageSettings& settings, const ImageSettings& options) {
  settings.mode = options.mode;
  settings.format = options.format;
  settings.resolution = options.resolution;
  settings.quality = options.quality;
}

void TakeOverSettings(PdfSettings& settings, const PdfSettings& options) {
  settings.mode = options.mode;
  settings.quality = options.quality;
}

std::string LineWriting(const ConverterLine& line, const std::string& writtenPath) {
  return line.beforeOutput + QuoteConverterPath(line.converter, writtenPath, PathRole::Output) + line.afterOutput;
}

ConverterLine PrepareItem(VideoItem& item, const BuilderControls& controls, BatchOutputNames& batchNames) {
  VideoSettings& settings = item.settings;
  settings.outputFolder = ItemOutputFolder(controls, settings.sourcePath, settings.outputFolder);
  // A checked item may have taken over another resolution or custom size: its row shows the size it is scaled to.
  item.common.outputPixelsText = VideoOutputPixels(settings);
  std::string name = FileNameFromPath(settings.sourcePath);
  std::string suffix = settings.format == "MP4格式" ? "_new.mp4" : "_new" + FileExtensionOf(item.common.displayName);
  settings.outputPath = TakeOutputPath(settings.outputFolder + name + suffix, batchNames);
  // ffmpeg writes a temporary file of the output's extension, from which it takes the container; the worker puts it
  // in the output's place once it has ended well, and the results are measured from there.
  ConverterLine line;
  line.converter = Converter::Ffmpeg;
  line.writesTemporary = true;
  line.beforeOutput = " -y -i " +
                      QuoteConverterPath(Converter::Ffmpeg, AbsolutePath(settings.sourcePath), PathRole::Input) +
                      OptionalOption("-r", settings.frameRate) + " -vf " + VideoFilter(settings) +
                      " -b:v " + VideoBitrate(settings) + OptionalOption("-b:a", settings.audioBitrate) +
                      OptionalOption("-ar", settings.sampleRate) + " ";
  return SetItemLine(item, line);
}

ConverterLine PrepareItem(ImageItem& item, const BuilderControls& controls, BatchOutputNames& batchNames) {
  ImageSettings& settings = item.settings;
  settings.outputFolder = ItemOutputFolder(controls, settings.sourcePath, settings.outputFolder);
  std::string suffix = settings.format == "JPG"   ? "_new.jpg"
                       : settings.format == "PNG" ? "_new.png"
                                                  : "_new" + FileExtensionOf(item.common.displayName);
  settings.outputPath =
      TakeOutputPath(settings.outputFolder + FileNameFromPath(settings.sourcePath) + suffix, batchNames);
  // ImageMagick, too, takes the format from the temporary file's extension, which is the output's.
  ConverterLine line;
  line.converter = Converter::Magick;
  line.writesTemporary = true;
  line.beforeOutput = "convert -resize " + OptionValue(settings.resolution.width + "x" + settings.resolution.height) +
                      " -strip -quality " + std::to_string(settings.quality) + "% " +
                      QuoteConverterPath(Converter::Magick, AbsolutePath(settings.sourcePath), PathRole::Input) +
                      (HoldsOneFrame(settings.outputPath) ? " -delete 1--1 " : " ");
  return SetItemLine(item, line);
}

ConverterLine PrepareItem(PdfItem& item, const BuilderControls& controls, BatchOutputNames& batchNames) {
  PdfSettings& settings = item.settings;
  settings.outputFolder = ItemOutputFolder(controls, settings.sourcePath, settings.outputFolder);
  settings.outputPath = TakeOutputPath(
      settings.outputFolder + FileNameFromPath(settings.sourcePath) + "_new" + FileExtensionOf(item.common.displayName),
      batchNames);
  // PdfTool writes through a temporary name of its own and puts its result in place itself.
  ConverterLine line;
  line.converter = Converter::PdfTool;
  line.beforeOutput = " 0 " +
                      QuoteConverterPath(Converter::PdfTool, AbsolutePath(settings.sourcePath), PathRole::Input) +
                      " \"\" \"\" ";
  line.afterOutput = " " + std::to_string(settings.quality) + " 0";
  return SetItemLine(item, line);
}

}  // namespace zuvola
