// The builders' preparation of one item: output folder, output path and the argument list that the runner's split
// of the line gives the converter.
#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <type_traits>

#include "common/text_helpers.h"
#include "jobs/job_lines.h"
#include "jobs/job_outputs.h"
#include "jobs_test_support.h"
#include "platform/files.h"
#include "platform/command_line.h"

namespace zuvola {
namespace {

using Arguments = std::vector<std::string>;

// The settings are filled positionally. Their defaults give "scale=720:480" and "-b:v 600k" in the
// expected lines below, and each case then changes only what it tests.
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
  // Quality 75 appears in image lines as "-quality 75%".
  item.settings = {source, "", "", "普通压缩", "JPG", {"720", "480"}, 75};
  return item;
}

PdfItem Pdf(const std::string& source, const std::string& displayName) {
  PdfItem item;
  item.common.displayName = displayName;
  item.common.itemId = "pdf-1";
  // Quality 75 appears in PDF lines as the bare argument "75".
  item.settings = {source, "", "", "普通压缩", 75};
  return item;
}

// The flag for the same folder comes first, then the folder text; a true flag wins over any text.
BuilderControls SameFolder() { return {true, ""}; }
BuilderControls Folder(const std::string& text) { return {false, text}; }

template <typename Item>
struct LineCase {
  const char* what;
  Item item;
  BuilderControls controls;
  // Null when the case keeps the item as built; otherwise applied to a copy before preparing.
  std::function<void(Item&)> change;  // the options the item holds
  std::string outputPath;
  Arguments arguments;
};

// A folder of the test's own that stands for the file system's root.
const std::string& Root() {
  // Static, so one scratch folder serves every test in the process. It is created on the first
  // call, and the returned reference stays valid until exit.
  static testing::ScratchFolder root;
  return root.path();
}

// The current folder with a trailing "/".
std::string CurrentFolder() {
  char folder[4096];
  // The trailing "/" lets a relative name be appended directly.
  return std::string(getcwd(folder, sizeof folder)) + "/";
}

// Prepares the item as the first of a batch and checks the line of its job: for PDF it is the item's line, which
// names the output; for video and image the same line with the temporary file that the job makes when it starts in
// the output's place. Returns the item's line's arguments.
template <typename Item>
Arguments Prepare(Item& item, const BuilderControls& controls, const Item* options, const std::string& what) {
  // A fresh name set per call, so after one item it must hold exactly that item's output path.
  BatchOutputNames batchNames;
  ConverterLine line = PrepareForBatch(item, controls, options, batchNames);
  const std::string& output = item.settings.outputPath;
  EXPECT_EQ(batchNames, BatchOutputNames{output}) << what;
  // The split is what the runner hands the converter. Video and PDF lines split into an empty
  // first argument, while image lines begin with "convert".
  Arguments arguments = platform::SplitCommandLine(item.toolArguments);
  // The stored line must be the line written for the final output itself.
  EXPECT_EQ(LineWriting(line, output), item.toolArguments) << what;
  constexpr bool kPdf = std::is_same_v<Item, PdfItem>;
  EXPECT_EQ(line.writesTemporary, !kPdf) << what;
  if (line.writesTemporary && !arguments.empty()) {
    // The expected temporary name is FolderOfPath(output) followed by ".zv-01234567" and the
    // output's extension, for example ".zv-01234567.mp4" for an .mp4 output.
    const std::string temporary = FolderOfPath(output) + ".zv-01234567" + FileExtensionOf(output);
    Arguments withTemporary = arguments;
    // Only the last argument is swapped, so the written path must come last. For images it is
    // expected with each '%' doubled, matching the doubled output in the percent-sign image case.
    withTemporary.back() = std::is_same_v<Item, ImageItem> ? ReplaceAll(temporary, "%", "%%") : temporary;
    EXPECT_EQ(platform::SplitCommandLine(LineWriting(line, temporary)), withTemporary) << what;
  }
  return arguments;
}

// Checks each case's output path and line. The video and image converters write a temporary file beside the output,
// of the output's extension; the PDF tool writes the output itself.
template <typename Item>
void ExpectLines(const std::vector<LineCase<Item>>& cases) {
  for (const LineCase<Item>& c : cases) {
    Item item = c.item;
    if (c.change) c.change(item);
    // Null options means no working copy to take settings from.
    Arguments arguments = Prepare(item, c.controls, static_cast<const Item*>(nullptr), c.what);
    EXPECT_EQ(item.settings.outputPath, c.outputPath) << c.what;
    EXPECT_EQ(arguments, c.arguments) << c.what << "\n" << item.toolArguments;
  }
}

// The current folder for as long as the object lives.
class InFolder {
 public:
  // The folder in force before is recorded first. The destructor returns to it, so later tests
  // resolve relative paths as before.
  explicit InFolder(const std::string& folder) : before_(CurrentFolder()) { EXPECT_EQ(chdir(folder.c_str()), 0); }
  ~InFolder() { EXPECT_EQ(chdir(before_.c_str()), 0); }

 private:
  std::string before_;
};

TEST(PrepareItem, VideoLines) {
  // Inside this test CurrentFolder() is Root(), which is where the relative case expects its
  // source and "out" folder.
  InFolder root(Root());  // where the relative source and folder lie
  const std::string media = Root() + "/media/";
  const VideoItem clip = Video(media + "a b.avi", "a b.avi");
  ExpectLines<VideoItem>({
      {"defaults, beside the source", clip, SameFolder(), nullptr, media + "a b_new.mp4",
       {"", "-y", "-i", media + "a b.avi", "-vf", "scale=720:480", "-b:v", "600k", media + "a b_new.mp4"}},
      {"the same-folder check wins over the edit", clip, {true, Root() + "/out"}, nullptr, media + "a b_new.mp4",
       {"", "-y", "-i", media + "a b.avi", "-vf", "scale=720:480", "-b:v", "600k", media + "a b_new.mp4"}},
      {"the edit's folder", clip, Folder(Root() + "/out dir"), nullptr, Root() + "/out dir/a b_new.mp4",
       {"", "-y", "-i", media + "a b.avi", "-vf", "scale=720:480", "-b:v", "600k", Root() + "/out dir/a b_new.mp4"}},
      {"every rate chosen", clip, SameFolder(),
       [](VideoItem& v) {
         // With every rate set, "-r" comes before "-vf", and the audio rate and sample rate follow
         // "-b:v".
         v.settings.frameRate = "30";
         v.settings.videoBitrate = "1500k";
         v.settings.audioBitrate = "160k";
         v.settings.sampleRate = "48000";
       },
       media + "a b_new.mp4",
       {"", "-y", "-i", media + "a b.avi", "-r", "30", "-vf", "scale=720:480", "-b:v", "1500k", "-b:a", "160k", "-ar",
        "48000", media + "a b_new.mp4"}},
      {"mode 800k with an automatic rate", clip, SameFolder(), [](VideoItem& v) { v.settings.mode = "800k"; },
       media + "a b_new.mp4",
       {"", "-y", "-i", media + "a b.avi", "-vf", "scale=720:480", "-b:v", "800k", media + "a b_new.mp4"}},
      {"mode 800k with a chosen rate", clip, SameFolder(),
       [](VideoItem& v) {
         // A chosen video bitrate of 3000k overrides the 800k that the mode alone would give.
         v.settings.mode = "800k";
         v.settings.videoBitrate = "3000k";
       },
       media + "a b_new.mp4",
       {"", "-y", "-i", media + "a b.avi", "-vf", "scale=720:480", "-b:v", "3000k", media + "a b_new.mp4"}},
      {"an aspect adds the display aspect after the scale", clip, SameFolder(),
       [](VideoItem& v) { v.settings.aspect = "2.35:1"; }, media + "a b_new.mp4",
       {"", "-y", "-i", media + "a b.avi", "-vf", "scale=720:480,setdar=2.35/1", "-b:v", "600k",
        media + "a b_new.mp4"}},
      {"the item's custom size replaces its resolution", clip, SameFolder(),
       [](VideoItem& v) { v.settings.customSize = {"1280", "720"}; }, media + "a b_new.mp4",
       {"", "-y", "-i", media + "a b.avi", "-vf", "scale=1280:720", "-b:v", "600k", media + "a b_new.mp4"}},
      {"an odd custom size reaches ffmpeg as the even size below it", clip, SameFolder(),
       [](VideoItem& v) { v.settings.customSize = {"641", "361"}; }, media + "a b_new.mp4",
       {"", "-y", "-i", media + "a b.avi", "-vf", "scale=640:360", "-b:v", "600k", media + "a b_new.mp4"}},
      {"a custom size with a side that is no size leaves the resolution", clip, SameFolder(),
       [](VideoItem& v) { v.settings.customSize = {"1", "720"}; }, media + "a b_new.mp4",
       {"", "-y", "-i", media + "a b.avi", "-vf", "scale=720:480", "-b:v", "600k", media + "a b_new.mp4"}},
      {"format unchanged writes the output path with the display name's extension", Video(Root() + "/m/b.MKV", "b.MKV"),
       Folder(Root() + "/o"), [](VideoItem& v) { v.settings.format = "格式不变"; }, Root() + "/o/b_new.MKV",
       {"", "-y", "-i", Root() + "/m/b.MKV", "-vf", "scale=720:480", "-b:v", "600k", Root() + "/o/b_new.MKV"}},
      {"no folder from the controls keeps the item's", clip, Folder(""),
       [](VideoItem& v) { v.settings.outputFolder = Root() + "/before/"; }, Root() + "/before/a b_new.mp4",
       {"", "-y", "-i", media + "a b.avi", "-vf", "scale=720:480", "-b:v", "600k", Root() + "/before/a b_new.mp4"}},
      {"no folder at all puts the result beside the source", clip, Folder(""), nullptr, media + "a b_new.mp4",
       {"", "-y", "-i", media + "a b.avi", "-vf", "scale=720:480", "-b:v", "600k", media + "a b_new.mp4"}},
      {"a relative source and folder are taken from the current folder, and hostile names reach ffmpeg whole",
       Video("-x \"q\" 50%\\.mp4", "-x \"q\" 50%\\.mp4"), Folder("out"), nullptr,
       CurrentFolder() + "out/-x \"q\" 50%\\_new.mp4",
       {"", "-y", "-i", CurrentFolder() + "-x \"q\" 50%\\.mp4", "-vf", "scale=720:480", "-b:v", "600k",
        CurrentFolder() + "out/-x \"q\" 50%\\_new.mp4"}},
      {"a typed value stays one argument", clip, SameFolder(),
       [](VideoItem& v) { v.settings.resolution = {"720 -f", "480\""}; }, media + "a b_new.mp4",
       {"", "-y", "-i", media + "a b.avi", "-vf", "scale=720 -f:480\"", "-b:v", "600k", media + "a b_new.mp4"}},
  });
}

// In the typed-size case "1 -write /tmp/x" and "2" are joined with "x" into the single argument "1
// -write /tmp/xx2".
TEST(PrepareItem, ImageLines) {
  const ImageItem photo = Image(Root() + "/p/c.PNG", "c.PNG");
  // Only a GIF whose format is kept loses "-delete 1--1"; as JPG it still takes the first frame.
  const ImageItem animation = Image(Root() + "/p/a.gif", "a.gif");
  // A format of one frame takes the first frame only ("-delete 1--1"), so that ImageMagick writes one file.
  ExpectLines<ImageItem>({
      {"defaults", photo, SameFolder(), nullptr, Root() + "/p/c_new.jpg",
       {"convert", "-resize", "720x480", "-strip", "-quality", "75%", Root() + "/p/c.PNG", "-delete", "1--1",
        Root() + "/p/c_new.jpg"}},
      {"PNG, quality and size", photo, Folder(Root() + "/out"),
       [](ImageItem& i) {
         // PNG is still a format of one frame, so the line keeps "-delete 1--1"; quality 40
         // becomes "-quality 40%".
         i.settings.format = "PNG";
         i.settings.quality = 40;
         i.settings.resolution = {"320", "240"};
       },
       Root() + "/out/c_new.png",
       {"convert", "-resize", "320x240", "-strip", "-quality", "40%", Root() + "/p/c.PNG", "-delete", "1--1",
        Root() + "/out/c_new.png"}},
      {"format unchanged keeps the display name's extension", photo, SameFolder(),
       [](ImageItem& i) { i.settings.format = "格式不变"; }, Root() + "/p/c_new.PNG",
       {"convert", "-resize", "720x480", "-strip", "-quality", "75%", Root() + "/p/c.PNG", "-delete", "1--1",
        Root() + "/p/c_new.PNG"}},
      {"a GIF written unchanged keeps its frames", animation, SameFolder(),
       [](ImageItem& i) { i.settings.format = "格式不变"; }, Root() + "/p/a_new.gif",
       {"convert", "-resize", "720x480", "-strip", "-quality", "75%", Root() + "/p/a.gif", Root() + "/p/a_new.gif"}},
      {"a GIF written as JPG takes its first frame", animation, SameFolder(), nullptr, Root() + "/p/a_new.jpg",
       {"convert", "-resize", "720x480", "-strip", "-quality", "75%", Root() + "/p/a.gif", "-delete", "1--1",
        Root() + "/p/a_new.jpg"}},
      {"a percent sign in the written path is doubled for ImageMagick",
       Image(Root() + "/p 5%/50% off.png", "50% off.png"), SameFolder(), nullptr, Root() + "/p 5%/50% off_new.jpg",
       {"convert", "-resize", "720x480", "-strip", "-quality", "75%", Root() + "/p 5%/50% off.png", "-delete", "1--1",
        Root() + "/p 5%%/50%% off_new.jpg"}},
      {"a typed size stays one argument", photo, SameFolder(),
       [](ImageItem& i) { i.settings.resolution = {"1 -write /tmp/x", "2"}; }, Root() + "/p/c_new.jpg",
       {"convert", "-resize", "1 -write /tmp/xx2", "-strip", "-quality", "75%", Root() + "/p/c.PNG", "-delete", "1--1",
        Root() + "/p/c_new.jpg"}},
  });
}

TEST(PrepareItem, PdfLines) {
  // Folder("/") joins another "/" to the folder, giving "//r 1_new.PDF". The upper-case extension
  // of the display name is kept.
  ExpectLines<PdfItem>({
      {"beside the source", Pdf("/d/a.pdf", "a.pdf"), SameFolder(), nullptr, "/d/a_new.pdf",
       {"", "0", "/d/a.pdf", "", "", "/d/a_new.pdf", "75", "0"}},
      {"into the edit's folder, its extension as shown", Pdf("/d/r 1.PDF", "r 1.PDF"), Folder("/"),
       [](PdfItem& p) { p.settings.quality = 30; }, "//r 1_new.PDF",
       {"", "0", "/d/r 1.PDF", "", "", "//r 1_new.PDF", "30", "0"}},
  });
}

TEST(PrepareForBatch, ACheckedItemTakesOverTheWorkingCopysSettingsOnly) {
  // The options differ from the checked item in identity, source and output path as well as in
  // settings, so the checks show which of these are taken over.
  VideoItem options = Video(Root() + "/elsewhere/other.mov", "other.mov");
  options.common.itemId = "video-2";
  options.common.treeItemId = 77;
  options.settings.outputPath = Root() + "/elsewhere/other_new.mp4";
  options.settings.format = "格式不变";
  options.settings.resolution = {"1280", "720"};
  options.settings.videoBitrate = "3000k";
  options.settings.aspect = "16:9";

  VideoItem checked = Video(Root() + "/media/a.avi", "a.avi");
  // Only a checked item takes the options. The unchecked copy keeps its own settings even though
  // the same options are passed.
  checked.common.checkedFlag = 1;
  checked.common.treeItemId = 5;
  checked.common.progress = 100;
  checked.common.savedPercentText = "40%";
  VideoItem unchecked = checked;
  unchecked.common.checkedFlag = 0;
  // Checked, but given no options, so it keeps its own settings too.
  VideoItem withoutOptions = checked;

  Arguments checkedLine = Prepare(checked, SameFolder(), &options, "checked");
  Prepare(unchecked, SameFolder(), &options, "unchecked");
  Prepare(withoutOptions, SameFolder(), static_cast<const VideoItem*>(nullptr), "without options");

  EXPECT_EQ(checked.common.itemId, "video-1");
  EXPECT_EQ(checked.common.treeItemId, 5);
  EXPECT_EQ(checked.common.displayName, "a.avi");
  EXPECT_EQ(checked.settings.sourcePath, Root() + "/media/a.avi");
  // "Format unchanged" from the options keeps the checked item's own extension, .avi, not that of
  // other.mov.
  EXPECT_EQ(checked.settings.outputPath, Root() + "/media/a_new.avi");
  // Resolution, bitrate and aspect come from the options, giving "scale=1280:720,setdar=16/9" and
  // "3000k".
  EXPECT_EQ(checkedLine,
            (Arguments{"", "-y", "-i", Root() + "/media/a.avi", "-vf", "scale=1280:720,setdar=16/9", "-b:v", "3000k",
                       Root() + "/media/a_new.avi"}));
  EXPECT_EQ(unchecked.settings.outputPath, Root() + "/media/a_new.mp4");
  EXPECT_EQ(withoutOptions.settings.outputPath, Root() + "/media/a_new.mp4");
  // Each row shows the size its item is scaled to.
  EXPECT_EQ(checked.common.outputPixelsText + " " + unchecked.common.outputPixelsText, "1280X720 720X480");
  // Every item of a batch starts afresh, so the batch's rows show only its own results.
  for (const VideoItem* item : {&checked, &unchecked, &withoutOptions}) {
    // Progress, saved percent and output size are reset even on the checked item that held 100 and
    // "40%".
    EXPECT_EQ(item->common.progress, 0);
    EXPECT_EQ(item->common.savedPercentText, "未知");
    EXPECT_EQ(item->common.outputSizeText, "未知");
  }

  ImageItem imageOptions = Image(Root() + "/x/y.png", "y.png");
  imageOptions.settings.quality = 30;
  imageOptions.settings.format = "PNG";
  ImageItem image = Image(Root() + "/p/c.PNG", "c.PNG");
  image.common.checkedFlag = 1;
  // The checked image takes quality 30 and PNG from its options. The resolution matches the
  // default, and the source stays its own.
  EXPECT_EQ(Prepare(image, SameFolder(), &imageOptions, "checked image"),
            (Arguments{"convert", "-resize", "720x480", "-strip", "-quality", "30%", Root() + "/p/c.PNG", "-delete",
                       "1--1", Root() + "/p/c_new.png"}));
}

}  // namespace
}  // namespace zuvola
