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
  // A finished batch's values: the rebuild shows none of them.
  item.common.outputSizeText = "700 KB";
  item.common.savedPercentText = "53%";
  item.common.progress = 100;
  item.common.statusText = "任务完成";
  item.common.itemId = NewItemId();
  item.common.checkedFlag = checked;
  return item;
}

class ListViewTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    ShowMain();
  }

  // Every cell of the family's view, row by row, as "key=value" texts; and the checks of the rows on screen.
  template <typename Item>
  void ExpectRebuiltRows(const ListFamily<Item>& family, int navigationItem, const char* expectedPos) {
    SCOPED_TRACE(family.pageName);
    ChoosePage(navigationItem);
    std::vector<Item> items = {NewItem<Item>("甲 a.mp4", 1), NewItem<Item>("b.mp4", 0)};
    AppendItems(family, items);

    std::vector<Item> stored = family.list.Snapshot();
    ASSERT_EQ(stored.size(), 2u);
    HELE tree = Tree(family.treeId);
    std::vector<int> rows = RowsOnScreen(tree);
    ASSERT_EQ(rows.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
      int row = rows[i];
      EXPECT_EQ(stored[i].common.treeItemId, row);
      EXPECT_EQ(Cell(family.adapter, row, u"title"), items[i].common.displayName);
      EXPECT_EQ(Cell(family.adapter, row, u"check"), "567");
      EXPECT_EQ(Cell(family.adapter, row, u"insize"), "1.5 MB");
      EXPECT_EQ(Cell(family.adapter, row, u"inpx"), "640X480");
      EXPECT_EQ(Cell(family.adapter, row, u"outsize"), "未知");
      EXPECT_EQ(Cell(family.adapter, row, u"outpx"), "720X480");
      EXPECT_EQ(Cell(family.adapter, row, u"zip"), "未知");
      EXPECT_EQ(Cell(family.adapter, row, u"state"), "任务完成");
      EXPECT_EQ(Cell(family.adapter, row, u"ID"), items[i].common.itemId);
      EXPECT_EQ(Cell(family.adapter, row, u"pos"), expectedPos);
      EXPECT_EQ(Cell(family.adapter, row, u"index"), std::to_string(i + 1));
      EXPECT_EQ(Cell(family.adapter, row, u"isselect"), i == 0 ? "1" : "0");
      // The row-created handler: the check box follows "isselect", the bar starts at 0.
      EXPECT_EQ(XAuto_IsChecked(static_cast<HELE>(RowObject(tree, row, kRowCheckButton))), i == 0 ? TRUE : FALSE);
      EXPECT_EQ(XAuto_GetPos(static_cast<HELE>(RowObject(tree, row, kRowProgressBar))), 0);
      // The lookup every row handler uses finds the item's id from any of the row's buttons.
      std::string found;
      OnMainThread([&] { found = FindRowItemId(tree, RowObject(tree, row, kRowDeleteButton)); });
      EXPECT_EQ(found, items[i].common.itemId);
    }
  }
};

TEST_F(ListViewTest, ARebuildWritesEveryCellAndTheBuiltRowsShowTheirCheckAndBar) {
  ExpectRebuiltRows(VideoFamily(), 1, "");
  ExpectRebuiltRows(ImageFamily(), 2, "0");
  ExpectRebuiltRows(PdfFamily(), 3, "0");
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
