// The list views as the user sees them: rows rebuilt from the lists, their cells, check boxes and bars, and the row
// lookup that every row handler uses.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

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

// The row template's text that shows the "title" cell.
constexpr int kRowTitleText = 1;

std::string Shown(HXCGUI object) {
  char16_t buffer[1024] = {};
  XAuto_GetShownText(object, buffer, 1024);
  return A(buffer);
}

std::string ToolTip(HXCGUI object) {
  char16_t buffer[1024] = {};
  XAuto_GetToolTip(object, buffer, 1024);
  return A(buffer);
}

RECT Rect(HXCGUI object) {
  RECT rect{};
  XAuto_GetRect(object, &rect);
  return rect;
}

// A row's title too long for its width ends in "…" between whole characters and keeps the file's extension; the
// whole name is its tool tip; and it is shortened again whenever the window or the options panel changes its width.
TEST_F(ListViewTest, ALongNameEndsInAnEllipsisWithItsExtensionAtEveryWidthOfTheList) {
  std::string stem;
  while (stem.size() < 140 * 3) stem += "二零二六年春节全家福旅行视频合集第一部分高清原始素材备份版本第二次剪辑导出最终确认稿件留档";
  struct Family {
    int navigationItem;
    int treeId;
    std::string extension;
    std::function<void(const std::string&, const std::string&)> append;
  };
  const Family families[] = {
      {1, 13, ".mp4", [&](const std::string& a, const std::string& b) {
         AppendItems(VideoFamily(), {NewItem<VideoItem>(a, 0), NewItem<VideoItem>(b, 0)});
       }},
      {2, 37, ".png", [&](const std::string& a, const std::string& b) {
         AppendItems(ImageFamily(), {NewItem<ImageItem>(a, 0), NewItem<ImageItem>(b, 0)});
       }},
      {3, 49, ".pdf", [&](const std::string& a, const std::string& b) {
         AppendItems(PdfFamily(), {NewItem<PdfItem>(a, 0), NewItem<PdfItem>(b, 0)});
       }},
  };
  for (const Family& family : families) {
    const std::string longName = stem + family.extension;
    const std::string shortName = "短名" + family.extension;
    ChoosePage(family.navigationItem);
    family.append(longName, shortName);
    HELE tree = Tree(family.treeId);
    const std::vector<int> rows = RowsOnScreen(tree);
    ASSERT_EQ(rows.size(), 2u);

    std::map<std::string, std::string> shownAt;
    auto expectShortened = [&](const std::string& how) {
      SCOPED_TRACE(family.extension + ", " + how);
      WaitIdle();
      const std::string png =
          std::string(ZUVOLA_TEST_BIN_DIR) + "/list_long_name" + family.extension + "_" + how + ".png";
      ASSERT_TRUE(XAuto_SaveWindowPng(Main(), W(png).c_str()));  // drawn as the user sees it
      HXCGUI title = RowObject(tree, rows[0], kRowTitleText);
      const std::string shown = Shown(title);
      const std::string ending = "…" + family.extension;
      ASSERT_GT(shown.size(), ending.size());
      EXPECT_EQ(shown.substr(shown.size() - ending.size()), ending) << shown;
      const std::string kept = shown.substr(0, shown.size() - ending.size());
      EXPECT_FALSE(kept.empty());
      EXPECT_EQ(longName.rfind(kept, 0), 0u) << shown;  // whole characters from the start of the name
      EXPECT_EQ(ToolTip(title), longName);
      // The title stays left of the row's buttons.
      EXPECT_LE(Rect(title).right, Rect(RowObject(tree, rows[0], kRowSettingsButton)).left) << shown;
      // A name that fits shows whole, without a tool tip.
      HXCGUI fitting = RowObject(tree, rows[1], kRowTitleText);
      EXPECT_EQ(Shown(fitting), shortName);
      EXPECT_EQ(ToolTip(fitting), "");
      shownAt[how] = shown;
    };

    for (auto [width, height] : {std::pair(1200, 700), std::pair(1700, 950)}) {
      const std::string size = std::to_string(width);
      XAuto_ResizeWindow(Main(), width, height);
      XWnd_AdjustLayout(Main());
      expectShortened(size + "_panel_closed");
      ClickRowObject(tree, rows[0], kRowSettingsButton);  // opens the page's options panel
      expectShortened(size + "_panel_open");
      // Choosing another row closes it again.
      XAuto_SelectTreeItem(tree, XAuto_GetTreeSelection(tree) == rows[1] ? rows[0] : rows[1]);
      expectShortened(size + "_panel_closed_again");
    }
    // Each width shows as much of the name as it has room for.
    EXPECT_LT(shownAt["1200_panel_open"].size(), shownAt["1200_panel_closed"].size());
    EXPECT_EQ(shownAt["1200_panel_closed_again"], shownAt["1200_panel_closed"]);
    EXPECT_LT(shownAt["1200_panel_closed"].size(), shownAt["1700_panel_closed"].size());
    EXPECT_LT(shownAt["1700_panel_open"].size(), shownAt["1700_panel_closed"].size());
  }
}

}  // namespace
}  // namespace zuvola::tasks_test
