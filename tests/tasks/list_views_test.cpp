// The list views as the user sees them: rows rebuilt from the lists, their cells, check boxes and bars, and the row
// lookup that every row handler uses.
#include <gtest/gtest.h>

#include "common/text_helpers.h"
#include "main_window_fixture.h"

namespace zuvola::tasks_test {
namespace {

template <typename Item>
Item NewItem(const std::string& name, int checked) {
  Item item;
  item.common.displayName = name;
  item.common.inputSizeText = "1.5 MB";
  item.common.inputPixelsText = "640X480";
  item.common.outputPixelsText = "720X480";
  item.common.outputSizeText = "未知";
  item.common.savedPercentText = "未知";
  item.common.statusText = "等待压缩";
  item.common.itemId = NewItemId();
  item.common.checkedFlag = checked;
  return item;
}

// An item as a finished batch leaves it.
template <typename Item>
Item FinishedItem(const std::string& name, int checked) {
  Item item = NewItem<Item>(name, checked);
  item.common.outputPixelsText = "640X426";
  item.common.outputSizeText = "700 KB";
  item.common.savedPercentText = "53%";
  item.common.progress = 100;
  item.common.statusText = "任务完成";
  return item;
}

class ListViewTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    ShowMain();
  }

  // Every cell of the family's view, row by row, as "key=value" texts; and the checks of the rows on screen.
  // The first item was finished by a batch and is checked, the second was never compressed: each row shows what its
  // item holds.
  template <typename Item>
  void ExpectRebuiltRows(const ListFamily<Item>& family, int navigationItem) {
    SCOPED_TRACE(family.pageName);
    ChoosePage(navigationItem);
    std::vector<Item> items = {FinishedItem<Item>("甲 a.mp4", 1), NewItem<Item>("b.mp4", 0)};
    AppendItems(family, items);

    std::vector<Item> stored = family.list.Snapshot();
    ASSERT_EQ(stored.size(), 2u);
    HELE tree = Tree(family.treeId);
    std::vector<int> rows = RowsOnScreen(tree);
    ASSERT_EQ(rows.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
      int row = rows[i];
      bool finished = i == 0;
      EXPECT_EQ(stored[i].common.treeItemId, row);
      EXPECT_EQ(Cell(family.adapter, row, u"title"), items[i].common.displayName);
      EXPECT_EQ(Cell(family.adapter, row, u"check"), "567");
      EXPECT_EQ(Cell(family.adapter, row, u"insize"), "1.5 MB");
      EXPECT_EQ(Cell(family.adapter, row, u"inpx"), "640X480");
      EXPECT_EQ(Cell(family.adapter, row, u"outsize"), finished ? "700 KB" : "未知");
      EXPECT_EQ(Cell(family.adapter, row, u"outpx"), finished ? "640X426" : "720X480");
      EXPECT_EQ(Cell(family.adapter, row, u"zip"), finished ? "53%" : "未知");
      EXPECT_EQ(Cell(family.adapter, row, u"state"), finished ? "任务完成" : "等待压缩");
      EXPECT_EQ(Cell(family.adapter, row, u"ID"), items[i].common.itemId);
      EXPECT_EQ(Cell(family.adapter, row, u"pos"), finished ? "100" : "0");
      EXPECT_EQ(Cell(family.adapter, row, u"index"), std::to_string(i + 1));
      EXPECT_EQ(Cell(family.adapter, row, u"isselect"), finished ? "1" : "0");
      // The row-created handler: the check box follows "isselect", the bar "pos".
      EXPECT_EQ(XAuto_IsChecked(static_cast<HELE>(RowObject(tree, row, kRowCheckButton))), finished ? TRUE : FALSE);
      EXPECT_EQ(XAuto_GetPos(static_cast<HELE>(RowObject(tree, row, kRowProgressBar))), finished ? 100 : 0);
      // The lookup every row handler uses finds the item's id from any of the row's buttons.
      std::string found;
      OnMainThread([&] { found = FindRowItemId(tree, RowObject(tree, row, kRowDeleteButton)); });
      EXPECT_EQ(found, items[i].common.itemId);
    }
  }
};

TEST_F(ListViewTest, ARebuildWritesEveryCellFromItsItemAndTheBuiltRowsShowTheirCheckAndBar) {
  ExpectRebuiltRows(VideoFamily(), 1);
  ExpectRebuiltRows(ImageFamily(), 2);
  ExpectRebuiltRows(PdfFamily(), 3);
}

TEST_F(ListViewTest, ARebuildReplacesEveryRowAndAnEmptyListLeavesNone) {
  ChoosePage(1);
  AppendItems(VideoFamily(), {NewItem<VideoItem>("a.mp4", 0), NewItem<VideoItem>("b.mp4", 0)});
  std::vector<int> before = RowsOnScreen(Tree(13));
  ASSERT_EQ(before.size(), 2u);

  VideoTaskList.RemoveAt(1);
  OnMainThread(RefreshVideoList);
  std::vector<int> after = RowsOnScreen(Tree(13));
  ASSERT_EQ(after.size(), 1u);
  EXPECT_NE(after[0], before[1]);  // every row is new
  EXPECT_EQ(Cell(VideoListAdapter, after[0], u"index"), "1");
  EXPECT_EQ(Cell(VideoListAdapter, after[0], u"title"), "b.mp4");
  EXPECT_EQ(VideoTaskList.ItemAt(1)->common.treeItemId, after[0]);

  VideoTaskList.Clear();
  OnMainThread(RefreshVideoList);
  EXPECT_TRUE(RowsOnScreen(Tree(13)).empty());
}

TEST_F(ListViewTest, ARowBuiltAgainShowsItsPosCellOnlyWhileItsIndexAndIdNameTheSameItem) {
  ChoosePage(3);
  AppendItems(PdfFamily(), {NewItem<PdfItem>("a.pdf", 0), NewItem<PdfItem>("b.pdf", 0)});
  HELE tree = Tree(49);
  std::vector<int> rows = RowsOnScreen(tree);
  ASSERT_EQ(rows.size(), 2u);

  // A batch writes "pos" and refreshes the row: the bar shows it, and the PDF row's id is stored again.
  PdfTaskList.UpdateAt(1, [](PdfItem& item) { item.common.treeItemId = 0; });
  XAdTree_SetItemTextEx(PdfListAdapter, rows[0], u"pos", u"37");
  XTree_RefreshItem(tree, rows[0]);
  WaitIdle();
  EXPECT_EQ(XAuto_GetPos(static_cast<HELE>(RowObject(tree, rows[0], kRowProgressBar))), 37);
  EXPECT_EQ(PdfTaskList.ItemAt(1)->common.treeItemId, rows[0]);

  // The second row's index names a position that now holds another item (the list changed without a rebuild):
  // its bar keeps the template's value.
  PdfTaskList.RemoveAt(2);
  PdfTaskList.Append(NewItem<PdfItem>("c.pdf", 0));
  XAdTree_SetItemTextEx(PdfListAdapter, rows[1], u"pos", u"80");
  XTree_RefreshItem(tree, rows[1]);
  WaitIdle();
  EXPECT_EQ(XAuto_GetPos(static_cast<HELE>(RowObject(tree, rows[1], kRowProgressBar))), 0);
  EXPECT_EQ(PdfTaskList.ItemAt(2)->common.treeItemId, 0);
}

}  // namespace
}  // namespace zuvola::tasks_test
