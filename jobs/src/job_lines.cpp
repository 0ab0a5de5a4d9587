#include "jobs/job_lines.h"

#include <algorithm>

#include "common/text_helpers.h"
#include "jobs/tool_quoting.h"
#include "platform/command_line.h"

namespace zuvola {
namespace {

constexpr const char* kAutomatic = "自动";

// An option value as one argument of the line. The values of the panels' lists go in as they are; anything else the
// user typed (a blank, a quote) is quoted, so that it can never split into options of its own.
std::string OptionValue(const std::string& value) {
  bool plain = !value.empty() && std::all_of(value.begin(), value.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           std::string_view(".:/_+-=,%").find(c) != std::string_view::npos;
  });
  return plain ? value : platform::QuoteArgument(value);
}

// True for a text of decimal digits only whose value is above 0.
bool IsWholeNumberAboveZero(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
         text.find_first_not_of('0') != std::string::npos;
}

// The " -b:v" rate: the chosen one, else what the size mode asks for.
std::string VideoBitrate(const VideoSettings& settings) {
  if (settings.videoBitrate != kAutomatic) return OptionValue(settings.videoBitrate);
  return settings.mode == "800k" ? "800k" : "600k";
}

// The video filter: the scale to the chosen resolution (or to the custom size when both edits hold a size now; a
// size that an earlier batch stored in the item does not count once the edits are emptied), then the display aspect
// when one is chosen. ffmpeg's setdar reads "16:9" as two options, so the ratio is written 16/9.
std::string VideoFilter(const VideoSettings& settings, const TextPair& customSize) {
  TextPair size = settings.resolution;
  if (IsWholeNumberAboveZero(customSize.width) && IsWholeNumberAboveZero(customSize.height)) size = customSize;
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

}  // namespace

std::string ItemOutputFolder(const BuilderControls& controls, const std::string& sourcePath,
                             const std::string& currentFolder) {
  if (controls.sameFolder) return FolderOfPath(sourcePath);
  if (!controls.outputFolderText.empty()) return controls.outputFolderText + "/";
  return currentFolder;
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

void PrepareItem(VideoItem& item, const BuilderControls& controls) {
  VideoSettings& settings = item.settings;
  settings.outputFolder = ItemOutputFolder(controls, settings.sourcePath, settings.outputFolder);
  if (!controls.customSize.width.empty() && !controls.customSize.height.empty()) {
    settings.customSize = controls.customSize;
  }
  std::string name = FileNameFromPath(settings.sourcePath);
  std::string suffix = settings.format == "MP4格式" ? "_new.mp4" : "_new" + FileExtensionOf(item.common.displayName);
  settings.outputPath = settings.outputFolder + name + suffix;
  // The line names outputPath in every format: ffmpeg takes the container from its extension, and the results are
  // measured from the file it writes.
  item.toolArguments = " -y -i " + QuoteConverterPath(Converter::Ffmpeg, settings.sourcePath, PathRole::Input) +
                       OptionalOption("-r", settings.frameRate) + " -vf " + VideoFilter(settings, controls.customSize) +
                       " -b:v " + VideoBitrate(settings) + OptionalOption("-b:a", settings.audioBitrate) +
                       OptionalOption("-ar", settings.sampleRate) + " " +
                       QuoteConverterPath(Converter::Ffmpeg, settings.outputPath, PathRole::Output);
}

void PrepareItem(ImageItem& item, const BuilderControls& controls) {
  ImageSettings& settings = item.settings;
  settings.outputFolder = ItemOutputFolder(controls, settings.sourcePath, settings.outputFolder);
  std::string suffix = settings.format == "JPG"   ? "_new.jpg"
                       : settings.format == "PNG" ? "_new.png"
                                                  : "_new" + FileExtensionOf(item.common.displayName);
  settings.outputPath = settings.outputFolder + FileNameFromPath(settings.sourcePath) + suffix;
  item.toolArguments = "convert -resize " + OptionValue(settings.resolution.width + "x" + settings.resolution.height) +
                       " -strip -quality " + std::to_string(settings.quality) + "% " +
                       QuoteConverterPath(Converter::Magick, settings.sourcePath, PathRole::Input) + " " +
                       QuoteConverterPath(Converter::Magick, settings.outputPath, PathRole::Output);
}

void PrepareItem(PdfItem& item, const BuilderControls& controls) {
  PdfSettings& settings = item.settings;
  settings.outputFolder = ItemOutputFolder(controls, settings.sourcePath, settings.outputFolder);
  settings.outputPath =
      settings.outputFolder + FileNameFromPath(settings.sourcePath) + "_new" + FileExtensionOf(item.common.displayName);
  item.toolArguments = " 0 " + QuoteConverterPath(Converter::PdfTool, settings.sourcePath, PathRole::Input) +
                       " \"\" \"\" " + QuoteConverterPath(Converter::PdfTool, settings.outputPath, PathRole::Output) +
                       " " + std::to_string(settings.quality) + " 0";
}

}  // namespace zuvola
