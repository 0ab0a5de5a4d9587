// What the rows' buttons, the list selection, select-all and clear do, driven as the user drives them.
#include <gtest/gtest.h>

#include <mutex>

#include "common/text_helpers.h"
#include "main_window_fixture.h"
#include "tasks/detail/option_panel.h"
#include "tasks/row_actions.h"

namespace zuvola::tasks_test {
namespace {

// Builds an item as freshly added: the given name, a new id from NewItemId and the waiting status
// text, so two items with one name stay distinct.
template <typename Item>
Item NewItem(const std::string& name) {
  Item item;
  item.common.displayName = name;
  item.common.itemId = NewItemId();
  item.common.statusText = "等待压缩";
  return item;
}

class RowActionsTest : public MainWindowFixture {
 protected:
  // Every test starts with the main window shown, after the base fixture's own setup.
  void SetUp() override {
    MainWindowFixture::SetUp();
    ShowMain();
  }

  // True only when XAuto_IsVisible answers exactly TRUE.
  bool Visible(int id) { return XAuto_IsVisible(Element(id)) == TRUE; }

  // Opens the page's options panel as its settings button would leave it.
  void OpenPanel(int panelId) {
    // Width 300 means open and 0 means closed in the checks below; the layout is redone and the
    // loop left idle so those checks read settled widths.
    XEle_SetLayoutWidth(Element(panelId), XC_LAYOUT_SIZE_FIXED, 300);
    XWnd_AdjustLayout(Main());
    WaitIdle();
  }

  template <typename Item>
  std::vector<std::string> Names(const ListFamily<Item>& family) {
    std::vector<std::string> names;
    for (const Item& item : family.list.Snapshot()) names.push_back(item.common.displayName);
    return names;
  }
};

// Deleting row 0 of two leaves b.mp4 with index "1" and tied to the remaining row, and keeps the
// panel at 300; deleting the last closes it to 0, shows element 35 and hides 36.
TEST_F(RowActionsTest, DeletingTheFirstOfTwoRowsRenumbersTheRestAndTheLastShowsTheEmptyPage) {
  ChoosePage(1);
  AppendItems(VideoFamily(), {NewItem<VideoItem>("a.mp4"), NewItem<VideoItem>("b.mp4")});
  OpenPanel(14);
  std::vector<int> rows = RowsOnScreen(Tree(13));
  ASSERT_EQ(rows.size(), 2u);

  ClickRowObject(Tree(13), rows[0], kRowDeleteButton);
  EXPECT_EQ(Names(VideoFamily()), std::vector<std::string>{"b.mp4"});
  rows = RowsOnScreen(Tree(13));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(Cell(VideoListAdapter, rows[0], u"index"), "1");
  // Positions start at 1: this is the first and only item left.
  EXPECT_EQ(VideoTaskList.ItemAt(1)->common.treeItemId, rows[0]);
  EXPECT_EQ(XAuto_GetLayoutWidth(Element(14)), 300);  // the panel stays while items remain

  ClickRowObject(Tree(13), rows[0], kRowDeleteButton);
  EXPECT_EQ(VideoTaskList.Count(), 0);
  EXPECT_TRUE(RowsOnScreen(Tree(13)).empty());
  EXPECT_EQ(XAuto_GetLayoutWidth(Element(14)), 0);
  EXPECT_TRUE(Visible(35));
  EXPECT_FALSE(Visible(36));
}

TEST_F(RowActionsTest, ADeleteWhileABatchRunsIsRefusedAndTheItemsStayInPlace) {
  ChoosePage(3);
  AppendItems(PdfFamily(), {NewItem<PdfItem>("a.pdf"), NewItem<PdfItem>("b.pdf")});
  std::vector<int> rows = RowsOnScreen(Tree(49));
  WorkState.Set(kWorkBusy);
  // The refusal raises a message box; the queued OK answers it so the click returns.
  XAuto_QueueMessageBoxAnswer(XC_MB_OK);
  ClickRowObject(Tree(49), rows[0], kRowDeleteButton);
  // Set back to idle right after the click, before the checks.
  WorkState.Set(kWorkIdle);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"正在工作中，请稍后o(*￣︶￣*)o"});
  EXPECT_EQ(Names(PdfFamily()), (std::vector<std::string>{"a.pdf", "b.pdf"}));
  // The same row ids stay on screen, so the rows were not rebuilt.
  EXPECT_EQ(RowsOnScreen(Tree(49)), rows);
}

TEST_F(RowActionsTest, ARowsCheckBoxStoresItsStateAndMakesItsItemThePanelsItem) {
  ChoosePage(2);
  ImageItem a = NewItem<ImageItem>("a.png"), b = NewItem<ImageItem>("b.png");
  AppendItems(ImageFamily(), {a, b});
  // Loading A first makes the switch to B visible in the panel's item id.
  CurrentImageOptions.Load(*ImageTaskList.ItemAt(1));  // item A is open in the panel
  std::vector<int> rows = RowsOnScreen(Tree(37));

  // The box, drawn again from "isselect" whenever its row is built anew (a batch refreshes it), keeps showing the
  // item's flag.
  auto boxAfterRowBuiltAgain = [&] {
    // Rebuilding the row redraws the box from the adapter's "isselect" cell, not from the click's
    // own toggle.
    XTree_RefreshItem(Tree(37), rows[1]);
    WaitIdle();
    return XAuto_IsChecked(static_cast<HELE>(RowObject(Tree(37), rows[1], kRowCheckButton)));
  };

  // The click sets only B's flag to 1 (A stays 0) and loads B, with its flag, into the panel.
  ClickRowObject(Tree(37), rows[1], kRowCheckButton);
  EXPECT_EQ(ImageTaskList.ItemAt(2)->common.checkedFlag, 1);
  EXPECT_EQ(ImageTaskList.ItemAt(1)->common.checkedFlag, 0);
  EXPECT_EQ(CurrentImageOptions.Get().common.itemId, b.common.itemId);
  EXPECT_EQ(CurrentImageOptions.Get().common.checkedFlag, 1);
  EXPECT_EQ(Cell(ImageListAdapter, rows[1], u"isselect"), "1");
  EXPECT_TRUE(boxAfterRowBuiltAgain());

  // The panel's next change now goes to B.
  CurrentImageOptions.ChangeAndWriteBack(ImageTaskList, [](ImageItem& item) { item.settings.mode = "清晰优先"; });
  EXPECT_EQ(ImageTaskList.ItemAt(2)->settings.mode, "清晰优先");
  EXPECT_EQ(ImageTaskList.ItemAt(2)->common.checkedFlag, 1);

  // A second click sets the flag back to 0 in the list, the panel and the cell.
  ClickRowObject(Tree(37), rows[1], kRowCheckButton);
  EXPECT_EQ(ImageTaskList.ItemAt(2)->common.checkedFlag, 0);
  EXPECT_EQ(CurrentImageOptions.Get().common.checkedFlag, 0);
  EXPECT_EQ(Cell(ImageListAdapter, rows[1], u"isselect"), "0");
  EXPECT_FALSE(boxAfterRowBuiltAgain());
}

// The panel's write-back copies its item's check flag from the working copy, which may predate a select-all; the
// row's box then shows the flag the item was given, not the select-all's.
TEST_F(RowActionsTest, APanelChangeAfterSelectAllShowsTheFlagItWroteInTheRowsBox) {
  ChoosePage(2);
  AppendItems(ImageFamily(), {NewItem<ImageItem>("a.png"), NewItem<ImageItem>("b.png")});
  CurrentImageOptions.Load(*ImageTaskList.ItemAt(1));  // item A is open in the panel, unchecked
  // Checking element 93 selects all: both items' boxes show checked.
  XAuto_SetCheck(Element(93), TRUE);
  WaitIdle();
  // Looks the row up through the item's stored treeItemId at each call, not through a saved row
  // list.
  auto box = [&](int position) {
    return XAuto_IsChecked(
        static_cast<HELE>(RowObject(Tree(37), ImageTaskList.ItemAt(position)->common.treeItemId, kRowCheckButton)));
  };
  ASSERT_TRUE(box(1));

  // The setting goes through the panel's copy of A, loaded with flag 0 before select-all, so A's
  // box unchecks while B keeps the select-all flag.
  detail::StoreSetting<ImageItem, std::string>(ImageFamily(), &ImageSettings::mode, "清晰优先");
  WaitIdle();
  EXPECT_EQ(ImageTaskList.ItemAt(1)->common.checkedFlag, 0);
  EXPECT_FALSE(box(1));
  EXPECT_TRUE(box(2));
}

TEST_F(RowActionsTest, SelectAllActsOnTheListOfTheCurrentPageNameOnly) {
  ChoosePage(1);
  AppendItems(VideoFamily(), {NewItem<VideoItem>("v.mp4")});
  ChoosePage(3);
  AppendItems(PdfFamily(), {NewItem<PdfItem>("a.pdf"), NewItem<PdfItem>("b.pdf")});
  ChoosePage(6);  // the about page keeps the PDF page's name

  // Only the PDF list is touched; the video item keeps flag 0.
  XAuto_SetCheck(Element(93), TRUE);
  WaitIdle();
  for (const PdfItem& item : PdfTaskList.Snapshot()) EXPECT_EQ(item.common.checkedFlag, 1);
  EXPECT_EQ(VideoTaskList.ItemAt(1)->common.checkedFlag, 0);
  // Back on the PDF page, every row's box is checked and its "isselect" cell reads "1".
  ChoosePage(3);
  for (int row : RowsOnScreen(Tree(49))) {
    EXPECT_TRUE(XAuto_IsChecked(static_cast<HELE>(RowObject(Tree(49), row, kRowCheckButton))));
    EXPECT_EQ(Cell(PdfListAdapter, row, u"isselect"), "1");
  }

  XAuto_SetCheck(Element(93), FALSE);
  WaitIdle();
  for (const PdfItem& item : PdfTaskList.Snapshot()) EXPECT_EQ(item.common.checkedFlag, 0);

  // After the Word page nothing changes.
  ChoosePage(4);
  // With page 4 chosen the check reaches no PDF item: all flags stay 0.
  XAuto_SetCheck(Element(93), TRUE);
  WaitIdle();
  for (const PdfItem& item : PdfTaskList.Snapshot()) EXPECT_EQ(item.common.checkedFlag, 0);
}

TEST_F(RowActionsTest, SelectingARowClosesItsPagesPanelOnly) {
  ChoosePage(2);
  AppendItems(ImageFamily(), {NewItem<ImageItem>("a.png")});
  CurrentImageOptions.Load(*ImageTaskList.ItemAt(1));
  OpenPanel(38);
  // at(0) throws when no row is on screen, failing the test instead of reading past the end.
  XAuto_SelectTreeItem(Tree(37), RowsOnScreen(Tree(37)).at(0));
  WaitIdle();
  EXPECT_EQ(XAuto_GetLayoutWidth(Element(38)), 0);
  // Closing the panel leaves a.png loaded in it.
  EXPECT_EQ(CurrentImageOptions.Get().common.displayName, "a.png");
}

TEST_F(RowActionsTest, ClearEmptiesTheCurrentPagesListUnlessABatchRunsOrThePageHasNone) {
  ChoosePage(1);
  AppendItems(VideoFamily(), {NewItem<VideoItem>("a.mp4"), NewItem<VideoItem>("b.mp4")});
  OpenPanel(14);

  // On page 4 the click leaves both video items and raises no message.
  ChoosePage(4);
  XAuto_Click(Element(30));
  WaitIdle();
  EXPECT_EQ(VideoTaskList.Count(), 2);
  EXPECT_TRUE(MessageTexts().empty());

  ChoosePage(1);
  WorkState.Set(kWorkBusy);
  // The busy refusal raises one message box, answered by the queued OK.
  XAuto_QueueMessageBoxAnswer(XC_MB_OK);
  XAuto_Click(Element(30));
  WaitIdle();
  WorkState.Set(kWorkIdle);
  EXPECT_EQ(VideoTaskList.Count(), 2);
  EXPECT_EQ(MessageTexts().size(), 1u);

  // Idle now, so the click empties the list, closes the panel, shows element 35 and hides 36.
  XAuto_Click(Element(30));
  WaitIdle();
  EXPECT_EQ(VideoTaskList.Count(), 0);
  EXPECT_TRUE(RowsOnScreen(Tree(13)).empty());
  EXPECT_EQ(XAuto_GetLayoutWidth(Element(14)), 0);
  EXPECT_TRUE(Visible(35));
  EXPECT_FALSE(Visible(36));
}

// The folders handed to the opener on the main window's thread, in the order the open-folder buttons asked for them.
std::mutex openedMutex;
std::vector<std::string> openedFolders;
// Appends each folder under the lock and always answers true.
bool RecordFolder(const std::string& folder) {
  std::lock_guard lock(openedMutex);
  openedFolders.push_back(folder);
  return true;
}
// Returns a copy taken under the lock.
std::vector<std::string> OpenedFolders() {
  std::lock_guard lock(openedMutex);
  return openedFolders;
}

TEST_F(RowActionsTest, OpenFolderHandsTheOpenerTheOutputFolderAsItsOneArgument) {
  ChoosePage(2);
  ImageItem done = NewItem<ImageItem>("a.png"), fresh = NewItem<ImageItem>("b.png");
  // The space, the quotes and $(x) must come back unchanged as one folder, up to and including the
  // last slash.
  done.settings.outputPath = "/out dir/\"quoted\" $(x)/a_new.jpg";
  AppendItems(ImageFamily(), {done, fresh});
  std::vector<int> rows = RowsOnScreen(Tree(37));
  ASSERT_EQ(rows.size(), 2u);

  SetFolderOpener(RecordFolder);
  ClickRowObject(Tree(37), rows[0], kRowOpenFolderButton);
  ClickRowObject(Tree(37), rows[1], kRowOpenFolderButton);
  // Set back to nullptr after the two clicks, so the recorder serves only this test.
  SetFolderOpener(nullptr);
  // The item with no output path gets what ItemFolderToOpen gives for an empty path.
  EXPECT_EQ(OpenedFolders(), (std::vector<std::string>{"/out dir/\"quoted\" $(x)/", ItemFolderToOpen("")}));
}

// The folder keeps the path through its last slash, so "/out/a_new.mp4" gives "/out/" and a path
// ending in "/" stays whole.
TEST(ItemFolder, TheFolderOfTheOutputPathOrTheHomeFolder) {
  EXPECT_EQ(ItemFolderToOpen("/out/a_new.mp4"), "/out/");
  EXPECT_EQ(ItemFolderToOpen("/my files/a_new.mp4"), "/my files/");
  EXPECT_EQ(ItemFolderToOpen("/out/"), "/out/");
  // An empty path gives HOME, or "/" when HOME is unset or empty.
  std::string home = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "/";
  EXPECT_EQ(ItemFolderToOpen(""), home.empty() ? "/" : home);
}

}  // namespace
}  // namespace zuvola::tasks_test
