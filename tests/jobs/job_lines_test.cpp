// The builders' preparation of one item: output folder, output path and the argument list that the runner's split
// of the line gives the converter.
#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <regex>
#include <type_traits>

#include "jobs/job_lines.h"
#include "platform/command_line.h"

namespace zuvola {
namespace {

using Arguments = std::vector<std::string>;

VideoItem Video(const std::string& source, const std::string& displayName) {
  VideoItem item;
  item.common.displayName = displayName;
  item.common.itemId = "video-1";
  item.settings = {source, "", "", "体积优先", "MP4格式", {"720", "480"}, "自动", {}, "自动", "自动", "自动", "自动"};
  return item;
}

ImageItem Image(const std::string& source, const std::string& displayName) {
  ImageItem item;
  item.common.displayName = displayName;
  item.common.itemId = "image-1";
  item.settings = {source, "", "", "普通压缩", "JPG", {"720", "480"}, 75};
  return item;
}

PdfItem Pdf(const std::string& source, const std::string& displayName) {
  PdfItem item;
  item.common.displayName = displayName;
  item.common.itemId = "pdf-1";
  item.settings = {source, "", "", "普通压缩", 75};
  return item;
}

BuilderControls SameFolder() { return {true, "", {}}; }
BuilderControls Folder(const std::string& text) { return {false, text, {}}; }

template <typename Item>
struct LineCase {
  const char* what;
  Item item;
  BuilderControls controls;
  std::function<void(Item&)> change;  // the options the item holds
  std::string outputPath;
  Arguments arguments;
};

// The path with the random part of a temporary name, ".part-" and 16 hex digits, taken out.
std::string WithoutPartToken(const std::string& path) {
  return std::regex_replace(path, std::regex("\\.part-[0-9a-f]{16}"), "");
}

// The converter's arguments with the file it writes shown as the output it stands for.
Arguments OfOutput(Arguments arguments) {
  if (!arguments.empty()) arguments.back() = WithoutPartToken(arguments.back());
  return arguments;
}

// The current folder with a trailing "/".
std::string CurrentFolder() {
  char folder[4096];
  return std::string(getcwd(folder, sizeof folder)) + "/";
}

// Checks each case's output path and line. The video and image converters write a temporary file beside the output,
// of the output's extension; the PDF tool writes the output itself.
template <typename Item>
void ExpectLines(const std::vector<LineCase<Item>>& cases) {
  for (const LineCase<Item>& c : cases) {
    Item item = c.item;
    if (c.change) c.change(item);
    std::string written = PrepareForBatch(item, c.controls, static_cast<const Item*>(nullptr));
    EXPECT_EQ(item.settings.outputPath, c.outputPath) << c.what;
    EXPECT_EQ(OfOutput(platform::SplitCommandLine(item.toolArguments)), c.arguments)
        << c.what << "\n" << item.toolArguments;
    if constexpr (std::is_same_v<Item, PdfItem>) {
      EXPECT_EQ(written, c.outputPath) << c.what;
    } else {
      EXPECT_NE(written, c.outputPath) << c.what;
      EXPECT_EQ(WithoutPartToken(written), c.outputPath) << c.what;
    }
  }
}

TEST(PrepareItem, VideoLines) {
  const VideoItem clip = Video("/media/a b.avi", "a b.avi");
  ExpectLines<VideoItem>({
      {"defaults, beside the source", clip, SameFolder(), nullptr, "/media/a b_new.mp4",
       {"", "-y", "-i", "/media/a b.avi", "-vf", "scale=720:480", "-b:v", "600k", "/media/a b_new.mp4"}},
      {"the same-folder check wins over the edit", clip, {true, "/out", {}}, nullptr, "/media/a b_new.mp4",
       {"", "-y", "-i", "/media/a b.avi", "-vf", "scale=720:480", "-b:v", "600k", "/media/a b_new.mp4"}},
      {"the edit's folder", clip, Folder("/out dir"), nullptr, "/out dir/a b_new.mp4",
       {"", "-y", "-i", "/media/a b.avi", "-vf", "scale=720:480", "-b:v", "600k", "/out dir/a b_new.mp4"}},
      {"every rate chosen", clip, SameFolder(),
       [](VideoItem& v) {
         v.settings.frameRate = "30";
         v.settings.videoBitrate = "1500k";
         v.settings.audioBitrate = "160k";
         v.settings.sampleRate = "48000";
       },
       "/media/a b_new.mp4",
       {"", "-y", "-i", "/media/a b.avi", "-r", "30", "-vf", "scale=720:480", "-b:v", "1500k", "-b:a", "160k", "-ar",
        "48000", "/media/a b_new.mp4"}},
      {"mode 800k with an automatic rate", clip, SameFolder(), [](VideoItem& v) { v.settings.mode = "800k"; },
       "/media/a b_new.mp4",
       {"", "-y", "-i", "/media/a b.avi", "-vf", "scale=720:480", "-b:v", "800k", "/media/a b_new.mp4"}},
      {"mode 800k with a chosen rate", clip, SameFolder(),
       [](VideoItem& v) {
         v.settings.mode = "800k";
         v.settings.videoBitrate = "3000k";
       },
       "/media/a b_new.mp4",
       {"", "-y", "-i", "/media/a b.avi", "-vf", "scale=720:480", "-b:v", "3000k", "/media/a b_new.mp4"}},
      {"an aspect adds the display aspect after the scale", clip, SameFolder(),
       [](VideoItem& v) { v.settings.aspect = "2.35:1"; }, "/media/a b_new.mp4",
       {"", "-y", "-i", "/media/a b.avi", "-vf", "scale=720:480,setdar=2.35/1", "-b:v", "600k", "/media/a b_new.mp4"}},
      {"a custom size replaces the resolution", clip, {true, "", {"1280", "720"}}, nullptr, "/media/a b_new.mp4",
       {"", "-y", "-i", "/media/a b.avi", "-vf", "scale=1280:720", "-b:v", "600k", "/media/a b_new.mp4"}},
      {"a custom size that is no whole number above 0 is not used", clip, {true, "", {"0", "720"}}, nullptr,
       "/media/a b_new.mp4",
       {"", "-y", "-i", "/media/a b.avi", "-vf", "scale=720:480", "-b:v", "600k", "/media/a b_new.mp4"}},
      {"a custom size an earlier batch stored is not used once the edits are empty", clip, SameFolder(),
       [](VideoItem& v) { v.settings.customSize = {"1280", "720"}; }, "/media/a b_new.mp4",
       {"", "-y", "-i", "/media/a b.avi", "-vf", "scale=720:480", "-b:v", "600k", "/media/a b_new.mp4"}},
      {"format unchanged writes the output path with the display name's extension", Video("/m/b.MKV", "b.MKV"),
       Folder("/o"), [](VideoItem& v) { v.settings.format = "格式不变"; }, "/o/b_new.MKV",
       {"", "-y", "-i", "/m/b.MKV", "-vf", "scale=720:480", "-b:v", "600k", "/o/b_new.MKV"}},
      {"no folder from the controls keeps the item's", clip, Folder(""),
       [](VideoItem& v) { v.settings.outputFolder = "/before/"; }, "/before/a b_new.mp4",
       {"", "-y", "-i", "/media/a b.avi", "-vf", "scale=720:480", "-b:v", "600k", "/before/a b_new.mp4"}},
      {"no folder at all puts the result beside the source", clip, Folder(""), nullptr, "/media/a b_new.mp4",
       {"", "-y", "-i", "/media/a b.avi", "-vf", "scale=720:480", "-b:v", "600k", "/media/a b_new.mp4"}},
      {"a relative source and folder are taken from the current folder, and hostile names reach ffmpeg whole",
       Video("-x \"q\" 50%\\.mp4", "-x \"q\" 50%\\.mp4"), Folder("out"), nullptr,
       CurrentFolder() + "out/-x \"q\" 50%\\_new.mp4",
       {"", "-y", "-i", CurrentFolder() + "-x \"q\" 50%\\.mp4", "-vf", "scale=720:480", "-b:v", "600k",
        CurrentFolder() + "out/-x \"q\" 50%\\_new.mp4"}},
      {"a typed value stays one argument", clip, SameFolder(),
       [](VideoItem& v) { v.settings.resolution = {"720 -f", "480\""}; }, "/media/a b_new.mp4",
       {"", "-y", "-i", "/media/a b.avi", "-vf", "scale=720 -f:480\"", "-b:v", "600k", "/media/a b_new.mp4"}},
  });
}

TEST(PrepareItem, ImageLines) {
  const ImageItem photo = Image("/p/c.PNG", "c.PNG");
  ExpectLines<ImageItem>({
      {"defaults", photo, SameFolder(), nullptr, "/p/c_new.jpg",
       {"convert", "-resize", "720x480", "-strip", "-quality", "75%", "/p/c.PNG", "/p/c_new.jpg"}},
      {"PNG, quality and size", photo, Folder("/out"),
       [](ImageItem& i) {
         i.settings.format = "PNG";
         i.settings.quality = 40;
         i.settings.resolution = {"320", "240"};
       },
       "/out/c_new.png", {"convert", "-resize", "320x240", "-strip", "-quality", "40%", "/p/c.PNG", "/out/c_new.png"}},
      {"format unchanged keeps the display name's extension", photo, SameFolder(),
       [](ImageItem& i) { i.settings.format = "格式不变"; }, "/p/c_new.PNG",
       {"convert", "-resize", "720x480", "-strip", "-quality", "75%", "/p/c.PNG", "/p/c_new.PNG"}},
      {"a percent sign in the written name is doubled for ImageMagick", Image("/p/50% off.png", "50% off.png"),
       SameFolder(), nullptr, "/p/50% off_new.jpg",
       {"convert", "-resize", "720x480", "-strip", "-quality", "75%", "/p/50% off.png", "/p/50%% off_new.jpg"}},
      {"a typed size stays one argument", photo, SameFolder(),
       [](ImageItem& i) { i.settings.resolution = {"1 -write /tmp/x", "2"}; }, "/p/c_new.jpg",
       {"convert", "-resize", "1 -write /tmp/xx2", "-strip", "-quality", "75%", "/p/c.PNG", "/p/c_new.jpg"}},
  });
}

TEST(PrepareItem, PdfLines) {
  ExpectLines<PdfItem>({
      {"beside the source", Pdf("/d/a.pdf", "a.pdf"), SameFolder(), nullptr, "/d/a_new.pdf",
       {"", "0", "/d/a.pdf", "", "", "/d/a_new.pdf", "75", "0"}},
      {"into the edit's folder, its extension as shown", Pdf("/d/r 1.PDF", "r 1.PDF"), Folder("/"),
       [](PdfItem& p) { p.settings.quality = 30; }, "//r 1_new.PDF",
       {"", "0", "/d/r 1.PDF", "", "", "//r 1_new.PDF", "30", "0"}},
  });
}

TEST(PrepareForBatch, ACheckedItemTakesOverTheWorkingCopysSettingsOnly) {
  VideoItem options = Video("/elsewhere/other.mov", "other.mov");
  options.common.itemId = "video-2";
  options.common.treeItemId = 77;
  options.settings.outputPath = "/elsewhere/other_new.mp4";
  options.settings.format = "格式不变";
  options.settings.resolution = {"1280", "720"};
  options.settings.videoBitrate = "3000k";
  options.settings.aspect = "16:9";

  VideoItem checked = Video("/media/a.avi", "a.avi");
  checked.common.checkedFlag = 1;
  checked.common.treeItemId = 5;
  checked.common.progress = 100;
  checked.common.savedPercentText = "40%";
  VideoItem unchecked = checked;
  unchecked.common.checkedFlag = 0;
  VideoItem withoutOptions = checked;

  PrepareForBatch(checked, SameFolder(), &options);
  PrepareForBatch(unchecked, SameFolder(), &options);
  PrepareForBatch(withoutOptions, SameFolder(), static_cast<const VideoItem*>(nullptr));

  EXPECT_EQ(checked.common.itemId, "video-1");
  EXPECT_EQ(checked.common.treeItemId, 5);
  EXPECT_EQ(checked.common.displayName, "a.avi");
  EXPECT_EQ(checked.settings.sourcePath, "/media/a.avi");
  EXPECT_EQ(checked.settings.outputPath, "/media/a_new.avi");
  EXPECT_EQ(OfOutput(platform::SplitCommandLine(checked.toolArguments)),
            (Arguments{"", "-y", "-i", "/media/a.avi", "-vf", "scale=1280:720,setdar=16/9", "-b:v", "3000k",
                       "/media/a_new.avi"}));
  EXPECT_EQ(unchecked.settings.outputPath, "/media/a_new.mp4");
  EXPECT_EQ(withoutOptions.settings.outputPath, "/media/a_new.mp4");
  // Every item of a batch starts afresh, so the batch's rows show only its own results.
  for (const VideoItem* item : {&checked, &unchecked, &withoutOptions}) {
    EXPECT_EQ(item->common.progress, 0);
    EXPECT_EQ(item->common.savedPercentText, "未知");
    EXPECT_EQ(item->common.outputSizeText, "未知");
  }

  ImageItem imageOptions = Image("/x/y.png", "y.png");
  imageOptions.settings.quality = 30;
  imageOptions.settings.format = "PNG";
  ImageItem image = Image("/p/c.PNG", "c.PNG");
  image.common.checkedFlag = 1;
  PrepareForBatch(image, SameFolder(), &imageOptions);
  EXPECT_EQ(OfOutput(platform::SplitCommandLine(image.toolArguments)),
            (Arguments{"convert", "-resize", "720x480", "-strip", "-quality", "30%", "/p/c.PNG", "/p/c_new.png"}));
}

}  // namespace
}  // namespace zuvola
