// Measuring files with the real MediaInfo library and making items from them, without any window.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/text_helpers.h"
#include "jobs_test_support.h"
#include "tasks/item_making.h"
#include "tasks/media_probe.h"
#include "tasks/text_numbers.h"

namespace zuvola {
namespace {

using zuvola::testing::MakeClip;
using zuvola::testing::MakePicture;
using zuvola::testing::ScratchFolder;

// One folder of media for every test of the program: a short clip (under a name with Chinese letters and a blank),
// a picture, and a text file that only claims to be a video.
class Media : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new ScratchFolder();
    ASSERT_TRUE(MakeClip(Clip(), 1, "320x240"));
    ASSERT_TRUE(MakePicture(Picture(), "64x48"));
    ASSERT_TRUE(platform::WriteWholeFile(FakeVideo(), "not a video at all"));
  }
  static void TearDownTestSuite() { delete folder_; }

  static std::string Clip() { return *folder_ / "短片 one.mp4"; }
  static std::string Picture() { return *folder_ / "pic.png"; }
  static std::string FakeVideo() { return *folder_ / "text.mp4"; }
  static std::string Path(const std::string& name) { return *folder_ / name; }

  static inline ScratchFolder* folder_ = nullptr;
};

TEST_F(Media, TheProbeReadsSizeAndPictureOfARealClipUnderAUtf8Name) {
  MediaProbe probe;
  EXPECT_NE(probe.MediaProbeOpen(Clip()), 0u);
  EXPECT_EQ(probe.MediaProbeGet("FileSize", kStreamGeneral, 0), std::to_string(platform::FileSize(Clip())));
  EXPECT_EQ(probe.MediaProbeGet("Sampled_Width", kStreamVideo, 0), "320");
  EXPECT_EQ(probe.MediaProbeGet("Sampled_Height", kStreamVideo, 0), "240");
  EXPECT_EQ(probe.MediaProbeCountGet(kStreamVideo), 1);
  EXPECT_EQ(probe.MediaProbeCountGet(kStreamAudio), 1);

  std::string report = probe.MediaProbeReport();
  EXPECT_EQ(report.rfind("General\n\n", 0), 0u) << report;
  EXPECT_NE(report.find("\nVideo\n\n"), std::string::npos);
  EXPECT_NE(report.find("\nAudio\n\n"), std::string::npos);
  // Names are padded to 40 bytes before " : ".
  std::size_t width = report.find("\nWidth ");
  ASSERT_NE(width, std::string::npos);
  EXPECT_EQ(report.substr(width + 41, 3), " : ");
  EXPECT_FALSE(probe.MediaProbeInform().empty());
  EXPECT_EQ(probe.MediaProbeOption("Info_Version", "").rfind("MediaInfoLib", 0), 0u);
  probe.MediaProbeClose();

  // A closed probe, and a file the library cannot read, give empty values and no error.
  EXPECT_EQ(probe.MediaProbeGet("FileSize", kStreamGeneral, 0), "");
  probe.MediaProbeOpen(Path("missing.mp4"));
  EXPECT_EQ(probe.MediaProbeGet("Sampled_Width", kStreamVideo, 0), "");
  probe.MediaProbeClose();

  // Destroyed early, the probe releases its handle once (again at the end of the scope nothing is released twice)
  // and answers as for an unreadable file.
  probe.MediaProbeDestroy();
  probe.MediaProbeDestroy();
  EXPECT_EQ(probe.MediaProbeOpen(Clip()), 0u);
  EXPECT_EQ(probe.MediaProbeGet("FileSize", kStreamGeneral, 0), "");
  EXPECT_EQ(probe.MediaProbeCountGet(kStreamVideo), 0);
  EXPECT_EQ(probe.MediaProbeReport(), "");
}

TEST_F(Media, EachMeasurementGivesTheTextsItsAddersShow) {
  MediaProbe probe;
  std::string clipSize = FormatSizeText(static_cast<double>(platform::FileSize(Clip())));
  struct Case {
    std::string path;
    Measurement how;
    std::string size, pixels;
  } cases[] = {
      {Clip(), Measurement::ProbeSizeAndPixels, clipSize, "320X240"},
      {Clip(), Measurement::ProbeSize, clipSize, ""},
      // The text file claiming to be a video: whatever the library makes of it, a picture size it has not.
      {FakeVideo(), Measurement::ProbeSizeAndPixels, "18 B", "X"},
      {Path("missing.mp4"), Measurement::ProbeSizeAndPixels, "0 B", "X"},
      {Picture(), Measurement::FileSizeAndPicture,
       FormatSizeText(static_cast<double>(FileSizeInKiB(Picture()) * 1024)), "64X48"},
      {FakeVideo(), Measurement::FileSizeAndPicture, "1 KB", "0X0"},
      {Path("missing.png"), Measurement::FileSizeAndPicture, "-1024 B", "0X0"},
      {FakeVideo(), Measurement::FileSize, "1 KB", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " " + std::to_string(static_cast<int>(c.how)));
    MeasuredFile measured = MeasureFile(c.path, c.how, &probe);
    EXPECT_EQ(measured.sizeText, c.size);
    EXPECT_EQ(measured.pixelsText, c.pixels);
  }
}

TEST_F(Media, ImageAndPdfSizesAreRoundedUpToWholeKiB) {
  ASSERT_TRUE(platform::WriteWholeFile(Path("k1000.pdf"), std::string(1000, 'x')));
  ASSERT_TRUE(platform::WriteWholeFile(Path("k1025.pdf"), std::string(1025, 'x')));
  EXPECT_EQ(MeasureFile(Path("k1000.pdf"), Measurement::FileSize, nullptr).sizeText, "1 KB");
  EXPECT_EQ(MeasureFile(Path("k1025.pdf"), Measurement::FileSize, nullptr).sizeText, "2 KB");
}

// The library is taken from the program folder first: one there without its functions ends the program at the first
// probe, with a message that names the library and the function, and -1.
TEST(MediaProbeBinding, AMissingFunctionEndsTheProgramWithAMessageNamingItAndMinusOne) {
  ScratchFolder program;
  std::filesystem::copy_file(ZUVOLA_TEST_BIN_DIR "/media_probe_child", program / "media_probe_child");
  std::filesystem::copy_file(ZUVOLA_TEST_BIN_DIR "/partial_mediainfo/libmediainfo.so.0",
                             program / "libmediainfo.so.0");
  std::string output;
  int exitCode = zuvola::testing::RunProgram(program / "media_probe_child", {"media_probe_child"}, &output);
  EXPECT_EQ(exitCode, 255) << output;
  EXPECT_NE(output.find("libmediainfo.so.0"), std::string::npos) << output;
  EXPECT_NE(output.find("MediaInfoA_Open"), std::string::npos) << output;

  // Without the stand-in the system's library is found and the probe is made.
  std::filesystem::remove(program / "libmediainfo.so.0");
  EXPECT_EQ(zuvola::testing::RunProgram(program / "media_probe_child", {"media_probe_child"}, &output), 3) << output;
}

TEST(ItemMaking, NewItemsCarryTheirCreationValues) {
  MeasuredFile measured{"2.38 MB", "640X480"};
  VideoItem video = NewVideoItem("/v/a b.mp4", measured, "/v/");
  EXPECT_EQ(video.common.displayName, "a b.mp4");
  EXPECT_EQ(video.common.inputSizeText, "2.38 MB");
  EXPECT_EQ(video.common.inputPixelsText, "640X480");
  EXPECT_EQ(video.common.outputSizeText, "未知");
  EXPECT_EQ(video.common.outputPixelsText, "720X480");
  EXPECT_EQ(video.common.savedPercentText, "未知");
  EXPECT_EQ(video.common.statusText, "等待压缩");
  EXPECT_EQ(video.common.itemId.size(), 36u);
  EXPECT_EQ(video.common.checkedFlag, 0);
  EXPECT_EQ(video.settings.sourcePath, "/v/a b.mp4");
  EXPECT_EQ(video.settings.outputPath, "/v/");
  EXPECT_EQ(video.settings.mode, "体积优先");
  EXPECT_EQ(video.settings.format, "MP4格式");
  EXPECT_EQ(video.settings.resolution.width + "X" + video.settings.resolution.height, "720X480");
  EXPECT_EQ(video.settings.customSize.width + video.settings.customSize.height, "");
  for (const std::string* value : {&video.settings.aspect, &video.settings.videoBitrate, &video.settings.frameRate,
                                   &video.settings.audioBitrate, &video.settings.sampleRate}) {
    EXPECT_EQ(*value, "自动");
  }

  ImageItem image = NewImageItem("/p/x.gif", measured, "");
  EXPECT_EQ(image.settings.mode, "普通压缩");
  EXPECT_EQ(image.settings.format, "JPG");
  EXPECT_EQ(image.common.outputPixelsText, "720X480");
  EXPECT_EQ(image.settings.quality, 75);

  PdfItem pdf = NewPdfItem("/d/x.pdf", {"1 KB", ""}, "");
  EXPECT_EQ(pdf.common.inputPixelsText, "");
  EXPECT_EQ(pdf.common.outputPixelsText, "");
  EXPECT_EQ(pdf.settings.mode, "普通压缩");
  EXPECT_EQ(pdf.settings.quality, 75);

  // The same file twice gives two items.
  EXPECT_NE(NewPdfItem("/d/x.pdf", {}, "").common.itemId, pdf.common.itemId);
}

TEST(ItemMaking, TheOutputFolderRule) {
  EXPECT_EQ(OutputFolderFor("/v/a.mp4", true, "/out"), "/v/");
  EXPECT_EQ(OutputFolderFor("/my files/a.mp4", true, ""), "/my files/");
  EXPECT_EQ(OutputFolderFor("/v/a.mp4", false, "/out"), "/out");
  EXPECT_EQ(OutputFolderFor("/v/a.mp4", false, ""), "");
}

TEST(ItemMaking, LeadingIntegers) {
  const std::pair<const char*, std::int64_t> cases[] = {
      {"", 0},  {"abc", 0},         {"42", 42},   {"-7x", -7},
      {"+3", 3}, {"2500000", 2500000}, {"4294967296", 4294967296LL}, {"99999999999999999999", INT64_MAX},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(LeadingInteger(text), value) << text;
}

}  // namespace
}  // namespace zuvola
