// The option panels: a row's settings button opens its page's panel with the item's values, and every change of a
// panel control is stored in the working copy and written back over the list item with the same id.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "common/text_helpers.h"
#include "jobs_test_support.h"
#include "kit_test_support.h"
#include "main_window_fixture.h"
#include "tasks/item_making.h"
#include "tasks/option_panels.h"

namespace zuvola::tasks_test {
namespace {

// Items as the adders create them.
const MeasuredFile kMeasured{"1.5 MB", "640X480"};
VideoItem FreshVideo(const std::string& name) { return NewVideoItem("/videos/" + name, kMeasured, ""); }
ImageItem FreshImage(const std::string& path) { return NewImageItem(path, kMeasured, ""); }
PdfItem FreshPdf(const std::string& path) { return NewPdfItem(path, {"20 KB", ""}, ""); }

// Every field of an item as one text, so that two items compare whole.
std::string Describe(const TaskCommon& c) {
  return c.displayName + "|" + c.inputSizeText + "|" + c.inputPixelsText + "|" + c.outputSizeText + "|" +
         c.outputPixelsText + "|" + c.savedPercentText + "|" + c.statusText + "|" + std::to_string(c.progress) +
         "|" + c.itemId + "|" + std::to_string(c.treeItemId) + "|" + std::to_string(c.checkedFlag);
}
std::string Describe(const VideoItem& i) {
  const VideoSettings& s = i.settings;
  return i.toolArguments + "|" + Describe(i.common) + "|" + s.sourcePath + "|" + s.outputPath + "|" +
         s.outputFolder + "|" + s.mode + "|" + s.format + "|" + s.resolution.width + "x" + s.resolution.height +
         "|" + s.aspect + "|" + s.customSize.width + "x" + s.customSize.height + "|" + s.videoBitrate + "|" +
         s.frameRate + "|" + s.audioBitrate + "|" + s.sampleRate;
}
std::string Describe(const ImageItem& i) {
  const ImageSettings& s = i.settings;
  return i.toolArguments + "|" + Describe(i.common) + "|" + s.sourcePath + "|" + s.outputPath + "|" +
         s.outputFolder + "|" + s.mode + "|" + s.format + "|" + s.resolution.width + "x" + s.resolution.height +
         "|" + std::to_string(s.quality);
}
std::string Describe(const PdfItem& i) {
  const PdfSettings& s = i.settings;
  return i.toolArguments + "|" + Describe(i.common) + "|" + s.sourcePath + "|" + s.outputPath + "|" +
         s.outputFolder + "|" + s.mode + "|" + std::to_string(s.quality);
}

template <typename Item>
Item Stored(const TaskList<Item>& list, const std::string& id) {
  for (const Item& item : list.Snapshot()) {
    if (item.common.itemId == id) return item;
  }
  ADD_FAILURE() << "no item " << id;
  return Item{};
}

// The five text combo boxes of the video panel: entry index to the text each stores.
using EntryHandler = int (*)(int, BOOL*);
struct VideoCombo {
  int comboId;
  EntryHandler handler;
  std::string VideoSettings::*field;
  std::vector<std::string> stored;
};
const VideoCombo kVideoCombos[] = {
    {19, OnVideoAspectSelect, &VideoSettings::aspect, {"自动", "16:9", "4:3", "3:2", "2:1", "2.35:1", "1.85:1"}},
    {22, OnVideoBitrateSelect, &VideoSettings::videoBitrate, {"自动", "600k", "1500k", "3000k", "5000k", "10000k"}},
    {23, OnVideoFrameRateSelect, &VideoSettings::frameRate, {"自动", "30", "60"}},
    {24, OnAudioBitrateSelect, &VideoSettings::audioBitrate, {"自动", "32k", "160k", "320k"}},
    {25, OnAudioSampleRateSelect, &VideoSettings::sampleRate, {"自动", "11025", "22050", "24000", "48000"}},
};
// The resolution box: width, height and the row's output pixels.
const std::vector<std::vector<std::string>> kResolutions = {
    {"320", "240", "320X240"},   {"480", "320", "480X320"},   {"640", "480", "640X480"},
    {"720", "480", "720X480"},   {"800", "600", "800X600"},   {"960", "720", "960X720"},
    {"1024", "720", "1024X720"}, {"1280", "720", "1280X720"},
};

// A radio or mode button's click handler and the field text it stores.
template <typename Settings>
struct ButtonCase {
  int buttonId;
  int (*handler)(BOOL*);
  std::string Settings::*field;
  std::string stored;
};
const ButtonCase<VideoSettings> kVideoButtons[] = {
    {16, OnVideoMode800kClick, &VideoSettings::mode, "800k"},
    {15, OnVideoModeSizeClick, &VideoSettings::mode, "体积优先"},
    {18, OnVideoFormatKeepClick, &VideoSettings::format, "格式不变"},
    {17, OnVideoFormatMp4Click, &VideoSettings::format, "MP4格式"},
};
const ButtonCase<ImageSettings> kImageButtons[] = {
    {47, OnImageModeShrinkClick, &ImageSettings::mode, "缩小优先"},
    {54, OnImageModeClearClick, &ImageSettings::mode, "清晰优先"},
    {48, OnImageModeNormalClick, &ImageSettings::mode, "普通压缩"},
    {50, OnImageFormatPngClick, &ImageSettings::format, "PNG"},
    {53, OnImageFormatKeepClick, &ImageSettings::format, "格式不变"},
    {55, OnImageFormatJpgClick, &ImageSettings::format, "JPG"},
};
const ButtonCase<PdfSettings> kPdfButtons[] = {
    {60, OnPdfModeShrinkClick, &PdfSettings::mode, "缩小优先"},
    {62, OnPdfModeClearClick, &PdfSettings::mode, "清晰优先"},
    {61, OnPdfModeNormalClick, &PdfSettings::mode, "普通压缩"},
};

// The write-back on its own, with the handlers called as the kit calls them and the working copy loaded as an
// opening loads it. None of these handlers calls the kit.
class PanelWriteBackTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetTaskState(); }
  void TearDown() override { ResetTaskState(); }
};

TEST_F(PanelWriteBackTest, EveryVideoChoiceStoresItsTextInTheOpenedItemOnly) {
  VideoItem a = FreshVideo("a.mp4");
  VideoItem b = FreshVideo("b.mp4");
  VideoTaskList.Append(a);
  VideoTaskList.Append(b);
  CurrentVideoOptions.Load(a);
  for (const VideoCombo& combo : kVideoCombos) {
    for (std::size_t entry = 0; entry < combo.stored.size(); ++entry) {
      SCOPED_TRACE("combo " + std::to_string(combo.comboId) + " entry " + std::to_string(entry));
      EXPECT_EQ(combo.handler(static_cast<int>(entry), nullptr), 0);
      VideoItem stored = Stored(VideoTaskList, a.common.itemId);
      EXPECT_EQ(stored.settings.*combo.field, combo.stored[entry]);
      EXPECT_EQ(Describe(stored), Describe(CurrentVideoOptions.Get()));
    }
  }
  for (std::size_t entry = 0; entry < kResolutions.size(); ++entry) {
    SCOPED_TRACE("resolution entry " + std::to_string(entry));
    OnVideoResolutionSelect(static_cast<int>(entry), nullptr);
    VideoItem stored = Stored(VideoTaskList, a.common.itemId);
    EXPECT_EQ(stored.settings.resolution.width, kResolutions[entry][0]);
    EXPECT_EQ(stored.settings.resolution.height, kResolutions[entry][1]);
    EXPECT_EQ(stored.common.outputPixelsText, kResolutions[entry][2]);
  }
  for (const auto& button : kVideoButtons) {
    SCOPED_TRACE("button " + std::to_string(button.buttonId));
    button.handler(nullptr);
    EXPECT_EQ(Stored(VideoTaskList, a.common.itemId).settings.*button.field, button.stored);
  }
  EXPECT_EQ(Describe(Stored(VideoTaskList, b.common.itemId)), Describe(b));
}

TEST_F(PanelWriteBackTest, ImageAndPdfButtonsStoreTheirTexts) {
  ImageItem image = FreshImage("/p/a.png");
  ImageTaskList.Append(image);
  CurrentImageOptions.Load(image);
  for (const auto& button : kImageButtons) {
    SCOPED_TRACE("button " + std::to_string(button.buttonId));
    button.handler(nullptr);
    EXPECT_EQ(Stored(ImageTaskList, image.common.itemId).settings.*button.field, button.stored);
  }
  PdfItem pdf = FreshPdf("/p/a.pdf");
  PdfTaskList.Append(pdf);
  CurrentPdfOptions.Load(pdf);
  for (const auto& button : kPdfButtons) {
    SCOPED_TRACE("button " + std::to_string(button.buttonId));
    button.handler(nullptr);
    EXPECT_EQ(Stored(PdfTaskList, pdf.common.itemId).settings.*button.field, button.stored);
  }
}

// An entry outside a table stores nothing, yet the working copy is still written back: select-all's flag set since
// the opening is set back, while the row id of a rebuild and a batch's results stay with the item.
TEST_F(PanelWriteBackTest, AChangeWritesTheWorkingCopyBackEvenWhenItStoresNothing) {
  VideoItem a = FreshVideo("a.mp4");
  VideoTaskList.Append(a);
  CurrentVideoOptions.Load(a);
  VideoItem expected = a;
  expected.common.treeItemId = 77;
  expected.common.statusText = "任务完成";
  expected.toolArguments = " -y -i x";
  for (int entry : {-1, 8, 1000}) {
    VideoTaskList.UpdateFirstById(a.common.itemId, [&](VideoItem& item) {
      item = expected;
      item.common.checkedFlag = 1;
    });
    OnVideoBitrateSelect(entry, nullptr);
    OnVideoResolutionSelect(entry, nullptr);
    EXPECT_EQ(Describe(Stored(VideoTaskList, a.common.itemId)), Describe(expected)) << "entry " << entry;
  }
}

TEST_F(PanelWriteBackTest, AChangeReachesNoItemBeforeAnOpeningOrAfterTheOpenedItemLeftTheList) {
  VideoItem a = FreshVideo("a.mp4");
  VideoItem b = FreshVideo("b.mp4");
  VideoTaskList.Append(a);
  VideoTaskList.Append(b);
  OnVideoBitrateSelect(3, nullptr);
  OnVideoModeSizeClick(nullptr);
  EXPECT_EQ(Describe(Stored(VideoTaskList, a.common.itemId)), Describe(a));
  EXPECT_EQ(Describe(Stored(VideoTaskList, b.common.itemId)), Describe(b));
  EXPECT_EQ(CurrentVideoOptions.Get().settings.videoBitrate, "3000k");  // kept in the working copy only

  CurrentVideoOptions.Load(a);
  VideoTaskList.RemoveAt(1);
  OnVideoFormatKeepClick(nullptr);
  EXPECT_EQ(Describe(Stored(VideoTaskList, b.common.itemId)), Describe(b));
  EXPECT_EQ(VideoTaskList.Count(), 1);

  PdfItem pdf = FreshPdf("/p/a.pdf");
  PdfTaskList.Append(pdf);
  OnPdfModeClearClick(nullptr);
  EXPECT_EQ(Describe(Stored(PdfTaskList, pdf.common.itemId)), Describe(pdf));
}

// A batch's worker rewrites its items by position while the user keeps changing the opened item: every access goes
// through the list's lock, so neither ever works on an item the other has released (the sanitizer builds check it).
TEST_F(PanelWriteBackTest, WriteBacksWhileAWorkerRewritesTheListsItemsStayWhole) {
  std::vector<VideoItem> items;
  for (int i = 0; i < 4; ++i) {
    items.push_back(FreshVideo("v" + std::to_string(i) + ".mp4"));
    VideoTaskList.Append(items.back());
  }
  CurrentVideoOptions.Load(items[2]);
  std::atomic<bool> stop{false};
  std::thread worker([&] {
    for (int round = 0; !stop; ++round) {
      for (int position = 1; position <= VideoTaskList.Count(); ++position) {
        VideoTaskList.UpdateAt(position, [&](VideoItem& item) {
          item.common.progress = round % 100;
          item.common.statusText = "压缩中" + std::to_string(round);
        });
      }
    }
  });
  for (int change = 0; change < 2000; ++change) OnVideoBitrateSelect(1 + change % 5, nullptr);
  stop = true;
  worker.join();
  VideoItem stored = Stored(VideoTaskList, items[2].common.itemId);
  EXPECT_EQ(stored.settings.videoBitrate, "10000k");
  EXPECT_EQ(stored.settings.sourcePath, items[2].settings.sourcePath);
  EXPECT_EQ(VideoTaskList.Count(), 4);
}

// The panels in the real main window, driven through the automation as the user drives them.
class OptionPanelTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    ShowMain();
  }

  // A picture of one colour, as ImageMagick makes it.
  static bool MakeOneColourPicture(const std::string& path, const std::string& size, const std::string& colour) {
    return testing::RunProgram(ConverterPath(Converter::Magick),
                               {"convert", "-size", size, "xc:" + colour, "png:" + path}) == 0;
  }

  // The colour at the centre of the image panel's preview, as the window shows it now; its picture is saved in
  // folder.
  std::uint32_t PreviewCentreColour(const testing::ScratchFolder& folder) {
    std::string png = folder / "window.png";
    EXPECT_TRUE(XAuto_SaveWindowPng(Main(), W(png).c_str()));
    kit_test::Pixels pixels = kit_test::ReadPng(png);
    RECT preview{};
    XAuto_GetRect(Element(41), &preview);
    if (pixels.width == 0) return 0;
    return pixels.At((preview.left + preview.right) / 2, (preview.top + preview.bottom) / 2);
  }

  // Clicks the settings button of the row that shows the item.
  template <typename Item>
  void OpenSettings(const ListFamily<Item>& family, const std::string& itemId) {
    int row = Stored(family.list, itemId).common.treeItemId;
    ASSERT_NE(RowObject(Tree(family.treeId), row, kRowSettingsButton), nullptr) << "the row is not on screen";
    ClickRowObject(Tree(family.treeId), row, kRowSettingsButton);
  }

  bool Checked(int id) { return XAuto_IsChecked(Element(id)) != FALSE; }
  int Selection(int comboId) { return XAuto_GetComboSelection(Element(comboId)); }
  std::string Text(int id) {
    char16_t buffer[256] = {};
    XAuto_GetText(Element(id), buffer, 256);
    return A(buffer);
  }
  void Choose(int comboId, int entry) {
    ASSERT_TRUE(XAuto_ChooseComboItem(Element(comboId), entry));
    WaitIdle();
  }
  void Click(int id) {
    XAuto_Click(Element(id));
    WaitIdle();
  }
  void MoveSlider(int id, int position) {
    XAuto_MoveSlider(Element(id), position);
    WaitIdle();
  }
  void Type(int id, const std::string& text) {
    XAuto_TypeText(Element(id), W(text).c_str());
    WaitIdle();
  }

  // Appends the items and rebuilds the view; each item then reads as stored, with its row's id.
  template <typename Item>
  void Append(const ListFamily<Item>& family, std::initializer_list<Item*> items) {
    std::vector<Item> copies;
    for (Item* item : items) copies.push_back(*item);
    AppendItems(family, copies);
    for (Item* item : items) *item = Stored(family.list, item->common.itemId);
  }

  // Removes the item from its list and rebuilds the view, as a row's delete does; the items left then read as
  // stored, with their new rows' ids.
  template <typename Item>
  void Remove(const ListFamily<Item>& family, const std::string& itemId, std::initializer_list<Item*> left = {}) {
    family.list.RemoveAt(family.list.FindById(itemId));
    OnMainThread(family.refresh);
    for (Item* item : left) *item = Stored(family.list, item->common.itemId);
  }
};

TEST_F(OptionPanelTest, AVideoRowOpensThePanelWithItsOwnValuesAndEveryEntryIsStoredAndShownAgain) {
  ChoosePage(1);
  VideoItem a = FreshVideo("a.mp4");
  VideoItem b = FreshVideo("b.mp4");
  b.settings.mode = "800k";
  b.settings.format = "格式不变";
  b.settings.resolution = {"1280", "720"};
  b.settings.videoBitrate = "3000k";
  b.settings.aspect = "4:3";
  Append(VideoFamily(), {&a, &b});
  EXPECT_EQ(XAuto_GetLayoutWidth(Element(14)), 0);

  OpenSettings(VideoFamily(), b.common.itemId);
  EXPECT_EQ(XAuto_GetLayoutWidth(Element(14)), 300);
  EXPECT_TRUE(Checked(16));
  EXPECT_TRUE(Checked(18));
  EXPECT_EQ(Selection(26), 7);
  EXPECT_EQ(Selection(22), 3);
  EXPECT_EQ(Selection(19), 2);

  // A fresh item: its defaults checked and selected, the working copy equal to the item.
  OpenSettings(VideoFamily(), a.common.itemId);
  EXPECT_TRUE(Checked(15));
  EXPECT_FALSE(Checked(16));
  EXPECT_TRUE(Checked(17));
  EXPECT_FALSE(Checked(18));
  EXPECT_EQ(Selection(26), 3);
  for (int combo : {19, 22, 23, 24, 25}) EXPECT_EQ(Selection(combo), 0) << "combo " << combo;
  EXPECT_EQ(Describe(CurrentVideoOptions.Get()), Describe(Stored(VideoTaskList, a.common.itemId)));

  // Every entry chosen for A is stored in A only and selected again when A is reopened after B.
  for (const VideoCombo& combo : kVideoCombos) {
    for (std::size_t entry = 1; entry < combo.stored.size(); ++entry) {
      SCOPED_TRACE("combo " + std::to_string(combo.comboId) + " entry " + std::to_string(entry));
      OpenSettings(VideoFamily(), a.common.itemId);
      Choose(combo.comboId, static_cast<int>(entry));
      EXPECT_EQ(Stored(VideoTaskList, a.common.itemId).settings.*combo.field, combo.stored[entry]);
      OpenSettings(VideoFamily(), b.common.itemId);
      EXPECT_EQ(Stored(VideoTaskList, b.common.itemId).settings.*combo.field, b.settings.*combo.field);
      OpenSettings(VideoFamily(), a.common.itemId);
      EXPECT_EQ(Selection(combo.comboId), static_cast<int>(entry));
    }
  }
  for (std::size_t entry = 0; entry < kResolutions.size(); ++entry) {
    SCOPED_TRACE("resolution entry " + std::to_string(entry));
    Choose(26, static_cast<int>(entry));
    VideoItem stored = Stored(VideoTaskList, a.common.itemId);
    EXPECT_EQ(stored.settings.resolution.width + " " + stored.settings.resolution.height + " " +
                  stored.common.outputPixelsText,
              kResolutions[entry][0] + " " + kResolutions[entry][1] + " " + kResolutions[entry][2]);
    OpenSettings(VideoFamily(), b.common.itemId);
    OpenSettings(VideoFamily(), a.common.itemId);
    EXPECT_EQ(Selection(26), static_cast<int>(entry));
  }
  // Nothing redraws the row: it shows its old output pixels until the list is next rebuilt.
  EXPECT_EQ(Cell(VideoListAdapter, Stored(VideoTaskList, a.common.itemId).common.treeItemId, u"outpx"), "720X480");

  // The radios, reopened after B.
  Click(16);
  Click(18);
  EXPECT_EQ(Stored(VideoTaskList, a.common.itemId).settings.mode, "800k");
  OpenSettings(VideoFamily(), b.common.itemId);
  Click(15);
  OpenSettings(VideoFamily(), a.common.itemId);
  EXPECT_TRUE(Checked(16));
  EXPECT_TRUE(Checked(18));
  EXPECT_EQ(Stored(VideoTaskList, a.common.itemId).settings.format, "格式不变");
  EXPECT_EQ(Stored(VideoTaskList, b.common.itemId).settings.mode, "体积优先");
}

// The custom size typed into the panel belongs to the row whose panel it was typed in: it is kept in that item only,
// shown as its output pixels as the size ffmpeg gets (even, nearest below), and shown in the edits again when that row
// is reopened; other rows, and rows added later, keep their own.
TEST_F(OptionPanelTest, AVideoCustomSizeBelongsToTheRowWhosePanelItWasTypedIn) {
  ChoosePage(1);
  VideoItem a = FreshVideo("a.mp4");
  VideoItem b = FreshVideo("b.mp4");
  Append(VideoFamily(), {&a, &b});
  OpenSettings(VideoFamily(), a.common.itemId);
  Type(20, "641");
  Type(21, "361");
  VideoItem stored = Stored(VideoTaskList, a.common.itemId);
  EXPECT_EQ(stored.settings.customSize.width + "x" + stored.settings.customSize.height, "641x361");
  EXPECT_EQ(stored.common.outputPixelsText, "640X360");
  // Another resolution chosen while the custom size stands does not take its place.
  Choose(26, 7);
  EXPECT_EQ(Stored(VideoTaskList, a.common.itemId).common.outputPixelsText, "640X360");

  OpenSettings(VideoFamily(), b.common.itemId);
  EXPECT_EQ(Text(20) + "x" + Text(21), "x");
  // Adding a row rebuilds the view, which shows every row's output pixels as its item now holds them.
  VideoItem c = FreshVideo("c.mp4");
  Append(VideoFamily(), {&c});
  a = Stored(VideoTaskList, a.common.itemId);
  b = Stored(VideoTaskList, b.common.itemId);
  for (const VideoItem* other : {&b, &c}) {
    VideoItem item = Stored(VideoTaskList, other->common.itemId);
    EXPECT_EQ(item.settings.customSize.width + item.settings.customSize.height, "");
    EXPECT_EQ(Cell(VideoListAdapter, item.common.treeItemId, u"outpx"), "720X480");
  }
  EXPECT_EQ(Cell(VideoListAdapter, a.common.treeItemId, u"outpx"), "640X360");

  // Reopened, the row shows its own size; emptying an edit takes it away, and the chosen resolution counts again.
  OpenSettings(VideoFamily(), a.common.itemId);
  EXPECT_EQ(Text(20) + "x" + Text(21), "641x361");
  Type(20, "");
  stored = Stored(VideoTaskList, a.common.itemId);
  EXPECT_EQ(stored.settings.customSize.width, "");
  EXPECT_EQ(stored.common.outputPixelsText, "1280X720");
}

TEST_F(OptionPanelTest, VideoChangesWithoutTheOpenedItemInTheListReachNoItem) {
  ChoosePage(1);
  VideoItem a = FreshVideo("a.mp4");
  VideoItem b = FreshVideo("b.mp4");
  Append(VideoFamily(), {&a, &b});
  Click(16);
  Choose(22, 2);
  EXPECT_EQ(Describe(Stored(VideoTaskList, a.common.itemId)).find("800k"), std::string::npos);
  EXPECT_EQ(Stored(VideoTaskList, b.common.itemId).settings.videoBitrate, "自动");

  // The opening replaces the working copy: the change made before is lost.
  OpenSettings(VideoFamily(), a.common.itemId);
  EXPECT_EQ(CurrentVideoOptions.Get().settings.videoBitrate, "自动");
  Remove(VideoFamily(), a.common.itemId);
  Choose(22, 4);
  Click(18);
  EXPECT_EQ(Stored(VideoTaskList, b.common.itemId).settings.videoBitrate, "自动");
  EXPECT_EQ(Stored(VideoTaskList, b.common.itemId).settings.format, "MP4格式");
}

TEST_F(OptionPanelTest, AnImageRowOpensWithItsPreviewValuesAndLabelAndItsControlsStoreIntoIt) {
  ChoosePage(2);
  testing::ScratchFolder scratch;
  std::string picture = scratch / "红 a.png";
  ASSERT_TRUE(MakeOneColourPicture(picture, "64x64", "#ff0000"));
  ImageItem a = FreshImage(picture);
  ImageItem gone = FreshImage(scratch.path() + "/gone.png");
  gone.settings.mode = "清晰优先";
  gone.settings.format = "PNG";
  gone.settings.resolution = {"100", "50"};
  gone.settings.quality = 30;
  ImageItem keep = FreshImage(picture);
  keep.settings.mode = "缩小优先";
  keep.settings.format = "格式不变";
  Append(ImageFamily(), {&a, &gone, &keep});

  // A source that no longer exists still sets every other control and opens the panel.
  OpenSettings(ImageFamily(), gone.common.itemId);
  EXPECT_EQ(XAuto_GetLayoutWidth(Element(38)), 300);
  EXPECT_TRUE(Checked(54));
  EXPECT_TRUE(Checked(50));
  EXPECT_EQ(Text(56) + "x" + Text(57), "100x50");
  EXPECT_EQ(XAuto_GetPos(Element(58)), 30);
  EXPECT_EQ(Text(46), "30%");

  OpenSettings(ImageFamily(), keep.common.itemId);
  EXPECT_TRUE(Checked(47));
  EXPECT_TRUE(Checked(53));

  // The creation defaults, and the picture in the preview.
  OpenSettings(ImageFamily(), a.common.itemId);
  EXPECT_TRUE(Checked(48));
  EXPECT_TRUE(Checked(55));
  EXPECT_EQ(Text(56) + "x" + Text(57), "720x480");
  EXPECT_EQ(XAuto_GetPos(Element(58)), 75);
  EXPECT_EQ(Text(46), "75%");
  EXPECT_EQ(PreviewCentreColour(scratch), 0xFF0000u);

  // The edits store their whole text as typed, the slider its position with the label following it.
  Type(56, "");
  Type(57, "高 x");
  MoveSlider(58, 60);
  Click(47);
  Click(50);
  ImageItem stored = Stored(ImageTaskList, a.common.itemId);
  EXPECT_EQ(stored.settings.resolution.width, "");
  EXPECT_EQ(stored.settings.resolution.height, "高 x");
  EXPECT_EQ(stored.settings.quality, 60);
  EXPECT_EQ(stored.settings.mode, "缩小优先");
  EXPECT_EQ(stored.settings.format, "PNG");
  EXPECT_EQ(stored.common.outputPixelsText, a.common.outputPixelsText);
  EXPECT_EQ(Text(46), "60%");
  EXPECT_EQ(Describe(Stored(ImageTaskList, gone.common.itemId)), Describe(gone));
  EXPECT_EQ(Describe(Stored(ImageTaskList, keep.common.itemId)), Describe(keep));

  // After the opened row is deleted the slider still moves its label, but no item changes.
  Remove(ImageFamily(), a.common.itemId, {&gone, &keep});
  MoveSlider(58, 20);
  Click(54);
  EXPECT_EQ(Text(46), "20%");
  EXPECT_EQ(Describe(Stored(ImageTaskList, gone.common.itemId)), Describe(gone));
  EXPECT_EQ(Describe(Stored(ImageTaskList, keep.common.itemId)), Describe(keep));
}

// Every opening loads the item's picture anew. The panel opened again and again on a photograph holds the pixels of
// the one picture it shows, not those of every opening, and the picture it shows stays on screen.
TEST_F(OptionPanelTest, TheImagePreviewKeepsOnlyThePictureItShows) {
  ChoosePage(2);
  testing::ScratchFolder scratch;
  std::string picture = scratch / "photo.png";
  ASSERT_TRUE(MakeOneColourPicture(picture, "1200x900", "#0000ff"));
  ImageItem a = FreshImage(picture);
  Append(ImageFamily(), {&a});

  OpenSettings(ImageFamily(), a.common.itemId);
  int picturesAfterFirstOpening = XAuto_GetPictureCount();
  for (int opening = 2; opening <= 12; ++opening) OpenSettings(ImageFamily(), a.common.itemId);
  EXPECT_EQ(XAuto_GetPictureCount(), picturesAfterFirstOpening);
  EXPECT_EQ(PreviewCentreColour(scratch), 0x0000FFu);
}

TEST_F(OptionPanelTest, APdfRowOpensWithItsModeAndQualityAndTheLabelFollowsEveryOpening) {
  ChoosePage(3);
  PdfItem a = FreshPdf("/p/a.pdf");
  PdfItem b = FreshPdf("/p/b.pdf");
  b.settings.mode = "缩小优先";
  b.settings.quality = 40;
  Append(PdfFamily(), {&a, &b});

  // Before any opening the slider moves its label only.
  MoveSlider(63, 50);
  EXPECT_EQ(Text(64), "50%");
  EXPECT_EQ(Describe(Stored(PdfTaskList, a.common.itemId)), Describe(a));

  OpenSettings(PdfFamily(), a.common.itemId);
  EXPECT_EQ(XAuto_GetLayoutWidth(Element(51)), 300);
  EXPECT_TRUE(Checked(61));
  EXPECT_EQ(XAuto_GetPos(Element(63)), 75);
  EXPECT_EQ(Text(64), "75%");
  OpenSettings(PdfFamily(), b.common.itemId);
  EXPECT_TRUE(Checked(60));
  EXPECT_EQ(XAuto_GetPos(Element(63)), 40);
  EXPECT_EQ(Text(64), "40%");

  MoveSlider(63, 90);
  Click(62);
  EXPECT_EQ(Stored(PdfTaskList, b.common.itemId).settings.quality, 90);
  EXPECT_EQ(Stored(PdfTaskList, b.common.itemId).settings.mode, "清晰优先");
  EXPECT_EQ(Describe(Stored(PdfTaskList, a.common.itemId)), Describe(a));

  Remove(PdfFamily(), b.common.itemId, {&a});
  Click(60);
  EXPECT_EQ(Describe(Stored(PdfTaskList, a.common.itemId)), Describe(a));
}

// The row actions load the working copy too: a row's check box makes the panel's next change go to that row's item,
// and select-all's flags are set back by the next change to the opened item, which writes its working copy back.
TEST_F(OptionPanelTest, PanelChangesFollowARowsCheckAndSetBackSelectAllsFlag) {
  ChoosePage(3);
  PdfItem a = FreshPdf("/p/a.pdf");
  PdfItem b = FreshPdf("/p/b.pdf");
  Append(PdfFamily(), {&a, &b});
  OpenSettings(PdfFamily(), a.common.itemId);
  ClickRowObject(Tree(49), b.common.treeItemId, kRowCheckButton);
  Click(62);
  EXPECT_EQ(Stored(PdfTaskList, b.common.itemId).settings.mode, "清晰优先");
  EXPECT_EQ(Stored(PdfTaskList, b.common.itemId).common.checkedFlag, 1);
  EXPECT_EQ(Stored(PdfTaskList, a.common.itemId).settings.mode, "普通压缩");

  OpenSettings(PdfFamily(), a.common.itemId);
  XAuto_SetCheck(Element(93), TRUE);
  WaitIdle();
  ASSERT_EQ(Stored(PdfTaskList, a.common.itemId).common.checkedFlag, 1);
  MoveSlider(63, 33);
  EXPECT_EQ(Stored(PdfTaskList, a.common.itemId).settings.quality, 33);
  EXPECT_EQ(Stored(PdfTaskList, a.common.itemId).common.checkedFlag, 0);
  EXPECT_EQ(Stored(PdfTaskList, b.common.itemId).common.checkedFlag, 1);
}

}  // namespace
}  // namespace zuvola::tasks_test
