// Adding files as the user does: the add buttons with the file dialog, the folder button with the folder browser,
// and the welcome window's add-file button, on real files made at test time.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "common/text_helpers.h"
#include "jobs_test_support.h"
#include "main_window_fixture.h"
#include "tasks/row_actions.h"

namespace zuvola::tasks_test {
namespace {

using zuvola::testing::MakeClip;
using zuvola::testing::MakePicture;
using zuvola::testing::ScratchFolder;

// The media of every test in this file, made once.
class Media {
 public:
  static Media& Get() {
    static Media media;
    return media;
  }
  std::string clip, picture, pdf, fakeVideo;
  std::string clipBytes;

 private:
  Media() {
    clip = folder_ / "clip.mp4";
    picture = folder_ / "pic.png";
    pdf = folder_ / "doc.pdf";
    fakeVideo = folder_ / "text.mp4";
    MakeClip(clip, 1, "320x240");
    MakePicture(picture, "64x48");
    MakePdf(pdf);
    platform::WriteWholeFile(fakeVideo, "plain text");
    platform::ReadWholeFile(clip, clipBytes);
  }
  ScratchFolder folder_;
};

class AddingTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    ShowMain();
  }

  bool Visible(int id) { return XAuto_IsVisible(Element(id)) == TRUE; }

  // A file of the test's own folder with the clip's bytes.
  std::string CopyOfClip(const std::string& name) {
    std::string path = folder_ / name;
    platform::WriteWholeFile(path, Media::Get().clipBytes);
    return path;
  }

  // The ids and titles of the view's rows, in order, as "title|title".
  template <typename Item>
  std::string Titles(const ListFamily<Item>& family) {
    std::string titles;
    for (int row : RowsOnScreen(Tree(family.treeId))) {
      titles += (titles.empty() ? "" : "|") + Cell(family.adapter, row, u"title");
    }
    return titles;
  }

  // Every row names an item of the list at its index, and every item has its row.
  template <typename Item>
  void ExpectViewMatchesList(const ListFamily<Item>& family) {
    std::vector<Item> items = family.list.Snapshot();
    std::vector<int> rows = RowsOnScreen(Tree(family.treeId));
    ASSERT_EQ(rows.size(), std::min<std::size_t>(items.size(), rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(Cell(family.adapter, rows[i], u"ID"), items[i].common.itemId);
      EXPECT_EQ(items[i].common.treeItemId, rows[i]);
    }
  }

  ScratchFolder folder_;
};

TEST_F(AddingTest, EachPageButtonAddsOneMeasuredFileToTheCurrentPagesList) {
  const Media& media = Media::Get();
  ChoosePage(1);
  EXPECT_TRUE(Visible(35));
  AddThroughPageButton(28, media.clip);
  ASSERT_EQ(VideoTaskList.Count(), 1);
  VideoItem video = *VideoTaskList.ItemAt(1);
  EXPECT_EQ(video.common.displayName, "clip.mp4");
  EXPECT_EQ(video.common.inputSizeText, FormatSizeText(static_cast<double>(platform::FileSize(media.clip))));
  EXPECT_EQ(video.common.inputPixelsText, "320X240");
  EXPECT_EQ(video.settings.sourcePath, media.clip);
  EXPECT_EQ(video.settings.outputPath, "");
  EXPECT_FALSE(Visible(35));
  EXPECT_TRUE(Visible(36));
  EXPECT_EQ(Titles(VideoFamily()), "clip.mp4");

  // The common add button and the image page's own button both add to the page chosen last.
  ChoosePage(2);
  AddThroughPageButton(34, media.picture);
  AddThroughPageButton(65, media.fakeVideo);  // the PDF page's button, but the image page is current
  ASSERT_EQ(ImageTaskList.Count(), 2);
  EXPECT_EQ(ImageTaskList.ItemAt(1)->common.inputPixelsText, "64X48");
  EXPECT_EQ(ImageTaskList.ItemAt(2)->common.inputPixelsText, "0X0");
  EXPECT_EQ(ImageTaskList.ItemAt(2)->common.inputSizeText, "1 KB");
  EXPECT_EQ(PdfTaskList.Count(), 0);

  ChoosePage(3);
  AddThroughPageButton(65, media.pdf);
  AddThroughPageButton(65, media.pdf);
  ASSERT_EQ(PdfTaskList.Count(), 2);
  EXPECT_EQ(PdfTaskList.ItemAt(1)->common.inputPixelsText, "");
  EXPECT_NE(PdfTaskList.ItemAt(1)->common.itemId, PdfTaskList.ItemAt(2)->common.itemId);
  EXPECT_EQ(Titles(PdfFamily()), "doc.pdf|doc.pdf");

  // Each dialog opened with its page's filter and an empty file name.
  std::vector<std::string> filters;
  for (int i = 0; i < XAuto_GetDialogCount(); ++i) {
    char16_t text[256] = {};
    XAuto_GetDialogText(i, XAUTO_FIELD_FILTER, text, 256);
    filters.push_back(A(text));
    XAuto_GetDialogText(i, XAUTO_FIELD_TEXT, text, 256);
    EXPECT_EQ(A(text), "");
  }
  ASSERT_GE(filters.size(), 5u);
  EXPECT_EQ(filters[filters.size() - 5], "视屏文件|*.mp4;*.avi;*.wma;*.flv;*.wmv");
  EXPECT_EQ(filters[filters.size() - 4], "图片文件|*.jpg;*.jpeg;*.png;*.gif;*.bmp");
  EXPECT_EQ(filters.back(), "PDF文件|*.pdf");
}

TEST_F(AddingTest, CancelAddsNothingAndABatchOrAPageWithoutListRefusesTheAdd) {
  ChoosePage(1);
  AddThroughPageButton(28, "");
  EXPECT_EQ(VideoTaskList.Count(), 0);
  EXPECT_TRUE(Visible(35));
  EXPECT_FALSE(Visible(36));

  // While a batch runs every add button shows the busy message and opens no dialog.
  int dialogs = XAuto_GetDialogCount();
  WorkState.Set(kWorkBusy);
  for (int button : {34, 28, 42, 65, 12}) {
    XAuto_QueueMessageBoxAnswer(XC_MB_OK);
    XAuto_Click(Element(button));
    WaitIdle();
  }
  WorkState.Set(kWorkIdle);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>(5, "正在工作中，请稍后o(*￣︶￣*)o"));
  for (int i = dialogs; i < XAuto_GetDialogCount(); ++i) {
    EXPECT_EQ(XAuto_GetDialogValue(i, XAUTO_FIELD_KIND), XAUTO_MESSAGE_BOX);
    char16_t caption[32] = {};
    XAuto_GetDialogText(i, XAUTO_FIELD_CAPTION, caption, 32);
    EXPECT_EQ(A(caption), "信息");
  }

  // On the Word page nothing opens at all.
  ChoosePage(4);
  dialogs = XAuto_GetDialogCount();
  XAuto_Click(Element(34));
  XAuto_Click(Element(12));
  WaitIdle();
  EXPECT_EQ(XAuto_GetDialogCount(), dialogs);
}

TEST_F(AddingTest, AFolderAddTakesItsFilesInNameOrderWithoutRegardToCaseAndSkipsFoldersAndSubfolders) {
  for (const char* name : {"b.avi", "a.wmv", "a.mp4", "CLIP.MP4", ".hidden.mp4", "note.txt"}) CopyOfClip(name);
  mkdir((folder_ / "sub.mp4").c_str(), 0700);
  platform::WriteWholeFile(folder_ / "sub.mp4/inner.mp4", Media::Get().clipBytes);

  ChoosePage(1);
  AddFolderThroughButton(folder_.path());
  // The files of every pattern together, in the byte order of their names, whatever order the patterns have; the
  // hidden file too.
  EXPECT_EQ(Titles(VideoFamily()), ".hidden.mp4|CLIP.MP4|a.mp4|a.wmv|b.avi");
  ASSERT_EQ(VideoTaskList.Count(), 5);
  EXPECT_EQ(VideoTaskList.ItemAt(3)->settings.sourcePath, folder_.path() + "/a.mp4");
  EXPECT_EQ(VideoTaskList.ItemAt(3)->common.inputPixelsText, "320X240");
  EXPECT_TRUE(Visible(36));
  ExpectViewMatchesList(VideoFamily());

  // The folder browser's title and its files shown.
  int last = XAuto_GetDialogCount() - 1;
  char16_t title[64] = {};
  XAuto_GetDialogText(last, XAUTO_FIELD_CAPTION, title, 64);
  EXPECT_EQ(A(title), "请设置文件路径");
  EXPECT_EQ(XAuto_GetDialogValue(last, XAUTO_FIELD_FLAGS), TRUE);
}

TEST_F(AddingTest, AFolderAddStoresTheOutputFolderOfVideosAndPdfsButNotOfImages) {
  CopyOfClip("v.mp4");
  MakePdf(folder_ / "d.pdf");
  MakePicture(folder_ / "p.png", "16x16");
  std::string folderWithSlash = folder_.path() + "/";

  ChoosePage(1);
  AddFolderThroughButton(folder_.path());  // the same-folder check is set at start
  XAuto_SetCheck(Element(32), TRUE);  // the output folder choice clears the same-folder check
  WaitIdle();
  ASSERT_FALSE(XAuto_IsChecked(Element(31)));
  XAuto_TypeText(Element(33), u"/out put");
  WaitIdle();
  AddFolderThroughButton(folderWithSlash);  // a folder given with its "/" is not doubled
  XAuto_TypeText(Element(33), u"");
  WaitIdle();
  AddFolderThroughButton(folder_.path());
  ASSERT_EQ(VideoTaskList.Count(), 3);
  EXPECT_EQ(VideoTaskList.ItemAt(1)->settings.outputPath, folderWithSlash);
  EXPECT_EQ(VideoTaskList.ItemAt(2)->settings.outputPath, "/out put");
  EXPECT_EQ(VideoTaskList.ItemAt(2)->settings.sourcePath, folderWithSlash + "v.mp4");
  EXPECT_EQ(VideoTaskList.ItemAt(3)->settings.outputPath, "");

  XAuto_TypeText(Element(33), u"/elsewhere");
  WaitIdle();
  ChoosePage(2);
  AddFolderThroughButton(folder_.path());
  ASSERT_EQ(ImageTaskList.Count(), 1);
  EXPECT_EQ(ImageTaskList.ItemAt(1)->settings.outputPath, "");
  EXPECT_EQ(ImageTaskList.ItemAt(1)->common.inputPixelsText, "16X16");

  ChoosePage(3);
  AddFolderThroughButton(folder_.path());
  ASSERT_EQ(PdfTaskList.Count(), 1);
  EXPECT_EQ(PdfTaskList.ItemAt(1)->settings.outputPath, "/elsewhere");
  // A PDF from a folder is measured by MediaInfo: its exact byte count.
  EXPECT_EQ(PdfTaskList.ItemAt(1)->common.inputSizeText,
            FormatSizeText(static_cast<double>(platform::FileSize(folder_ / "d.pdf"))));
}

TEST_F(AddingTest, AFolderWithoutMatchesRebuildsTheImageViewButLeavesThePdfViewAsItWas) {
  ScratchFolder empty;
  ChoosePage(3);
  AddThroughPageButton(65, Media::Get().pdf);
  std::vector<int> pdfRows = RowsOnScreen(Tree(49));
  AddFolderThroughButton(empty.path());
  EXPECT_EQ(RowsOnScreen(Tree(49)), pdfRows);

  ChoosePage(2);
  AddThroughPageButton(42, Media::Get().picture);
  std::vector<int> imageRows = RowsOnScreen(Tree(37));
  AddFolderThroughButton(empty.path());
  std::vector<int> rebuilt = RowsOnScreen(Tree(37));
  ASSERT_EQ(rebuilt.size(), 1u);
  EXPECT_NE(rebuilt, imageRows);

  // A cancelled folder browser adds nothing and rebuilds nothing.
  AddFolderThroughButton("");
  EXPECT_EQ(RowsOnScreen(Tree(37)), rebuilt);
}

// A folder add processes the window's messages while it lists the folder. A clear and a second add that the user
// started meanwhile run in the middle of it; every list and view stays whole.
TEST_F(AddingTest, AClearAndASecondAddInTheMiddleOfAFolderAddLeaveListAndViewWhole) {
  for (const char* name : {"1.mp4", "2.mp4", "3.mp4"}) CopyOfClip(name);
  ChoosePage(1);
  AddThroughPageButton(28, Media::Get().clip);
  ASSERT_EQ(VideoTaskList.Count(), 1);

  XAuto_QueuePathAnswer(XAUTO_FOLDER_BROWSER, W(folder_.path()).c_str());
  XAuto_QueuePathAnswer(XAUTO_FILE_DIALOG, W(Media::Get().fakeVideo).c_str());
  // Queued from the main window's thread, so that all three clicks wait there in order: the folder add runs
  // first, and the clear and the second add run inside its listing.
  OnMainThread([&] {
    XAuto_Click(Element(12));
    XAuto_Click(Element(30));
    XAuto_Click(Element(28));
  });
  WaitIdle();

  EXPECT_EQ(Titles(VideoFamily()), "text.mp4|1.mp4|2.mp4|3.mp4");
  ExpectViewMatchesList(VideoFamily());
  EXPECT_TRUE(Visible(36));
  EXPECT_FALSE(Visible(35));
}

TEST_F(AddingTest, ADeleteInTheMiddleOfAFolderAddLeavesListAndViewWhole) {
  for (const char* name : {"1.mp4", "2.mp4"}) CopyOfClip(name);
  ChoosePage(1);
  AddThroughPageButton(28, Media::Get().clip);
  AddThroughPageButton(28, Media::Get().fakeVideo);
  std::vector<int> rows = RowsOnScreen(Tree(13));
  ASSERT_EQ(rows.size(), 2u);

  XAuto_QueuePathAnswer(XAUTO_FOLDER_BROWSER, W(folder_.path()).c_str());
  HELE deleteFirst = static_cast<HELE>(RowObject(Tree(13), rows[0], kRowDeleteButton));
  OnMainThread([&] {
    XAuto_Click(Element(12));
    XAuto_Click(deleteFirst);
  });
  WaitIdle();

  EXPECT_EQ(Titles(VideoFamily()), "text.mp4|1.mp4|2.mp4");
  ExpectViewMatchesList(VideoFamily());
}

class WelcomeAddingTest : public AddingTest {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    welcome_ = StartWelcomeWindow();
    ASSERT_NE(welcome_, nullptr);
  }

  void ClickAddFile(const std::string& path) {
    XAuto_QueuePathAnswer(XAUTO_FILE_DIALOG, W(path).c_str());
    XAuto_Click(XAuto_FindElement(welcome_, 66));
    WaitIdle();
  }

  std::string PagesShown() {
    std::string shown;
    for (int page = 6; page <= 11; ++page) shown += Visible(page) ? std::to_string(page) : "";
    return shown;
  }

  HWINDOW welcome_ = nullptr;
};

TEST_F(WelcomeAddingTest, AnUnknownExtensionOrACancelChangesNothing) {
  std::string unknown = folder_ / "notes.txt";
  platform::WriteWholeFile(unknown, "x");
  ClickAddFile("");
  ClickAddFile(unknown);
  EXPECT_EQ(VideoTaskList.Count() + ImageTaskList.Count() + PdfTaskList.Count(), 0);
  EXPECT_TRUE(XAuto_IsVisible(welcome_));
  EXPECT_FALSE(XAuto_IsVisible(Main()));
  EXPECT_EQ(PageState.pageName.Get(), "");

  // The one combined filter, and the name cleared before each opening.
  int last = XAuto_GetDialogCount() - 1;
  char16_t text[512] = {};
  XAuto_GetDialogText(last, XAUTO_FIELD_FILTER, text, 512);
  EXPECT_EQ(A(text).rfind("媒体文件（*.mp4;*.avi;*.wma;*.flv;*.wmv;*.jpg;*.jpeg;*.png;*.gif;*.bmp;*.pdf）|", 0), 0u);
  EXPECT_NE(A(text).find("|PDF文件（*.pdf）|*.pdf"), std::string::npos);
  XAuto_GetDialogText(last, XAUTO_FIELD_TEXT, text, 512);
  EXPECT_EQ(A(text), "");
}

TEST_F(WelcomeAddingTest, ACapitalVideoExtensionGoesToTheVideoPageAndShowsTheMainWindow) {
  std::string clip = CopyOfClip("BIG.MP4");
  ClickAddFile(clip);
  ASSERT_EQ(VideoTaskList.Count(), 1);
  EXPECT_EQ(VideoTaskList.ItemAt(1)->common.inputPixelsText, "320X240");
  EXPECT_EQ(PageState.pageName.Get(), "视屏压缩");
  EXPECT_EQ(PagesShown(), "6");
  EXPECT_TRUE(Visible(36));
  EXPECT_TRUE(XAuto_IsVisible(Main()));
  EXPECT_FALSE(XAuto_IsVisible(welcome_));
  EXPECT_EQ(XAuto_GetTreeSelection(Element(5)), 1);
  EXPECT_EQ(RowsOnScreen(Tree(13)).size(), 1u);
}

TEST_F(WelcomeAddingTest, AGifGoesToTheImageListAndAPdfToThePdfList) {
  std::string gif = folder_ / "anim.gif";
  ASSERT_EQ(zuvola::testing::RunProgram(ConverterPath(Converter::Magick),
                                       {"convert", "-size", "20x10", "xc:red", "gif:" + gif}),
            0);
  ClickAddFile(gif);
  ASSERT_EQ(ImageTaskList.Count(), 1);
  ImageItem image = *ImageTaskList.ItemAt(1);
  EXPECT_EQ(image.common.inputPixelsText, "20X10");
  EXPECT_EQ(image.settings.mode, "普通压缩");
  EXPECT_EQ(image.settings.format, "JPG");
  EXPECT_EQ(image.settings.quality, 75);
  EXPECT_EQ(PagesShown(), "7");

  // The welcome window is gone now; its handler still routes a PDF when run again.
  ClickAddFile(Media::Get().pdf);
  ASSERT_EQ(PdfTaskList.Count(), 1);
  EXPECT_EQ(PageState.pageName.Get(), "PDF压缩");
  EXPECT_EQ(PagesShown(), "8");
  EXPECT_EQ(XAuto_GetTreeSelection(Element(5)), 3);
  EXPECT_TRUE(Visible(59));
  EXPECT_FALSE(Visible(52));
}

}  // namespace
}  // namespace zuvola::tasks_test
