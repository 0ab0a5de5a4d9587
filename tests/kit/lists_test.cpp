// Adapters, trees built from row templates, and combo boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <set>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "kit_test_support.h"
#include "../support/waiting.h"

namespace zuvola::kit_test {
namespace {

HXCGUI NewTaskAdapter() {
  HXCGUI adapter = XAdTree_Create();
  const char* columns[] = {"title", "check", "insize", "inpx", "outsize", "outpx",
                           "zip",   "state", "ID",     "pos",  "index",   "isselect"};
  for (const char* column : columns) XAdTree_AddColumn(adapter, W(column).c_str());
  return adapter;
}

std::string Cell(HXCGUI adapter, int row, const char* column) {
  return A(XAdTree_GetItemTextEx(adapter, row, W(column).c_str()));
}

void SetCell(HXCGUI adapter, int row, const char* column, const std::string& text) {
  XAdTree_SetItemTextEx(adapter, row, W(column).c_str(), W(text).c_str());
}

// Appends a row the way a list view's rebuild does and gives its id.
int AppendTaskRow(HXCGUI adapter, int index, const std::string& itemId) {
  int row = XAdTree_InsertItemTextEx(adapter, u"title", W("视频" + std::to_string(index) + ".mp4").c_str(),
                                     XC_ID_ROOT, XC_ID_LAST);
  SetCell(adapter, row, "check", "567");
  SetCell(adapter, row, "insize", "1.5MB");
  SetCell(adapter, row, "inpx", "1920X1080");
  SetCell(adapter, row, "outsize", "未知");
  SetCell(adapter, row, "outpx", "720X480");
  SetCell(adapter, row, "zip", "未知");
  SetCell(adapter, row, "state", "等待压缩");
  SetCell(adapter, row, "ID", itemId);
  SetCell(adapter, row, "index", std::to_string(index));
  SetCell(adapter, row, "isselect", index % 2 == 0 ? "1" : "0");
  return row;
}

TEST(KitAdapters, CellsReadBackAsWrittenAndUnwrittenOnesAreEmpty) {
  ASSERT_TRUE(XInitXCGUI(u"f"));
  HXCGUI adapter = NewTaskAdapter();
  EXPECT_TRUE(XC_IsHXCGUI(adapter, XC_ADAPTER));
  int row = AppendTaskRow(adapter, 1, "id-1");
  ASSERT_GT(row, 0);
  EXPECT_EQ(Cell(adapter, row, "title"), "视频1.mp4");
  EXPECT_EQ(Cell(adapter, row, "outsize"), "未知");
  EXPECT_EQ(Cell(adapter, row, "ID"), "id-1");
  EXPECT_EQ(Cell(adapter, row, "isselect"), "0");
  EXPECT_EQ(Cell(adapter, row, "pos"), "");  // never written, as in a video row
  // Unknown columns, rows and adapters read as empty and refuse writes.
  EXPECT_EQ(Cell(adapter, row, "nosuch"), "");
  EXPECT_EQ(Cell(adapter, row + 100, "title"), "");
  EXPECT_FALSE(XAdTree_SetItemTextEx(adapter, row, u"nosuch", u"x"));
  EXPECT_FALSE(XAdTree_SetItemTextEx(adapter, row + 100, u"title", u"x"));
  EXPECT_EQ(XAdTree_InsertItemTextEx(adapter, u"title", u"x", row + 100, XC_ID_LAST), -1);
  EXPECT_EQ(XAdTree_InsertItemTextEx(nullptr, u"title", u"x", XC_ID_ROOT, XC_ID_LAST), -1);
  // A second column of the same name is the first one.
  EXPECT_EQ(XAdTree_AddColumn(adapter, u"title"), 0);

  // Row ids never come back, not even after the adapter was emptied: a rebuild gives every row a new id.
  XAdTree_DeleteItemAll(adapter);
  EXPECT_EQ(Cell(adapter, row, "title"), "");
  int next = AppendTaskRow(adapter, 1, "id-1");
  EXPECT_GT(next, row);
}

TEST(KitAdapters, RowsFilledFromSeveralThreadsGetDistinctIds) {
  ASSERT_TRUE(XInitXCGUI(u"f"));
  HXCGUI adapter = NewTaskAdapter();
  std::vector<int> ids[2];
  std::thread writers[2];
  for (int t = 0; t < 2; ++t) {
    writers[t] = std::thread([&, t] {
      for (int i = 0; i < 200; ++i) {
        ids[t].push_back(AppendTaskRow(adapter, i, std::to_string(t) + "-" + std::to_string(i)));
      }
    });
  }
  for (auto& writer : writers) writer.join();
  std::set<int> all(ids[0].begin(), ids[0].end());
  all.insert(ids[1].begin(), ids[1].end());
  EXPECT_EQ(all.size(), 400u);
  EXPECT_EQ(Cell(adapter, ids[1][199], "ID"), "1-199");
}

TEST(KitAdapters, TableRowsTakeTheirIndexInOrder) {
  ASSERT_TRUE(XInitXCGUI(u"f"));
  HXCGUI table = XAdTable_Create();
  EXPECT_EQ(XAdTable_AddColumn(table, u"name1"), 0);
  EXPECT_EQ(XAdTable_AddItemText(table, u"自动"), 0);
  EXPECT_EQ(XAdTable_AddItemText(table, u"16:9"), 1);
  EXPECT_EQ(XAdTable_AddItemText(XAdTree_Create(), u"x"), -1);  // a tree adapter is not a table
}

// What the handlers on the test thread saw.
struct Seen {
  std::vector<int> built;                  // row ids of XE_TREE_TEMP_CREATE_END, in order
  std::vector<std::pair<int, int>> events; // (event, value) of selections and combo choices
  std::vector<HXCGUI> clicked;             // buttons whose click reached OnDeleteClick
  std::vector<int> clickedRows;            // the row each of those buttons belonged to, asked in the handler
  HELE tree = nullptr;
  bool bindDelete = true;
  std::vector<std::string> failures;       // template objects missing or of the wrong kind
  std::vector<std::string> idTexts;        // what each build's RowItemIdText showed to its handler
};
Seen seen;
std::atomic<int> buildsAnnounced{0};  // XE_TREE_TEMP_CREATE_END handlers run, for a worker on another thread

int OnDeleteClick(HELE button, BOOL*) {
  seen.clicked.push_back(button);
  seen.clickedRows.push_back(XTree_GetItemIDFromHXCGUI(seen.tree, button));
  return 0;
}

int OnRowBuilt(void* item, BOOL*) {
  int row = static_cast<XC_TREE_ITEM*>(item)->nID;
  seen.built.push_back(row);
  struct Expected {
    int id;
    int type;
  } objects[] = {{2, XC_BUTTON},        {5, XC_SHAPE_TEXT}, {6, XC_PROGRESSBAR}, {8, XC_BUTTON},
                 {9, XC_BUTTON},        {100, XC_SHAPE_TEXT}, {101, XC_BUTTON}};
  for (const Expected& expected : objects) {
    HXCGUI object = XTree_GetTemplateObject(seen.tree, row, expected.id);
    if (XC_IsHXCGUI(object, expected.type) != TRUE) {
      seen.failures.push_back("row " + std::to_string(row) + " object " + std::to_string(expected.id));
    }
  }
  seen.idTexts.push_back(A(XShapeText_GetText(XTree_GetTemplateObject(seen.tree, row, 5))));
  if (seen.bindDelete) {
    XEle_RegEventC1(XTree_GetTemplateObject(seen.tree, row, 9), XE_BNCLICK, reinterpret_cast<void*>(OnDeleteClick));
  }
  buildsAnnounced.fetch_add(1);
  return 0;
}

int OnSelect(int value, BOOL*) {
  seen.events.emplace_back(XE_TREE_SELECT, value);
  return 0;
}
int OnComboSelect(int value, BOOL*) {
  seen.events.emplace_back(XE_COMBOBOX_SELECT, value);
  return 0;
}
int OnComboSelectEnd(int value, BOOL*) {
  seen.events.emplace_back(XE_COMBOBOX_SELECT_END, value);
  return 0;
}

// A row's check box as the task lists keep it: each build draws the box from the row's "isselect" cell, and a click
// on the box writes the cell.
HXCGUI checkCells = nullptr;

int OnRowCheckClicked(HELE button, BOOL checked, BOOL*) {
  SetCell(checkCells, XTree_GetItemIDFromHXCGUI(seen.tree, button), "isselect", checked == TRUE ? "1" : "0");
  return 0;
}

int OnRowBuiltWithCheck(void* item, BOOL*) {
  int row = static_cast<XC_TREE_ITEM*>(item)->nID;
  auto box = static_cast<HELE>(XTree_GetTemplateObject(seen.tree, row, 101));
  XBtn_SetCheck(box, Cell(checkCells, row, "isselect") == "1" ? TRUE : FALSE);
  XEle_RegEventC1(box, XE_BUTTON_CHECK, reinterpret_cast<void*>(OnRowCheckClicked));
  return 0;
}

class KitTrees : public ::testing::Test {
 protected:
  void SetUp() override {
    seen = Seen();
    ASSERT_TRUE(XInitXCGUI(u"f"));
    window = XC_LoadLayout(W(LayoutPath("lists.xml")).c_str(), nullptr);
    ASSERT_NE(window, nullptr);
    tree = XC_GetObjectByID(window, 13);
    ASSERT_TRUE(XC_IsHXCGUI(tree, XC_TREE));
    seen.tree = tree;
    XTree_SetItemHeightDefault(tree, 120, 140);
    ASSERT_TRUE(XTree_SetItemTemplateXML(tree, W(LayoutPath("row.xml")).c_str()));
    adapter = NewTaskAdapter();
    XTree_BindAdapter(tree, adapter);
    XEle_RegEventC(tree, XE_TREE_TEMP_CREATE_END, reinterpret_cast<void*>(OnRowBuilt));
    XEle_RegEventC(tree, XE_TREE_SELECT, reinterpret_cast<void*>(OnSelect));
  }
  void TearDown() override { XAuto_CloseWindow(window); }
  void Idle() { ASSERT_TRUE(XAuto_WaitIdle(window, testing::kGenerousMilliseconds)); }
  std::vector<int> OnScreen() {
    std::vector<int> ids(64);
    ids.resize(static_cast<std::size_t>(XAuto_GetTreeRowsOnScreen(tree, ids.data(), 64)));
    return ids;
  }

  HWINDOW window = nullptr;
  HELE tree = nullptr;
  HXCGUI adapter = nullptr;
};

TEST_F(KitTrees, EachRowOnScreenIsBuiltOnceWithItsObjectsAndCells) {
  std::vector<int> rows;
  for (int i = 1; i <= 3; ++i) rows.push_back(AppendTaskRow(adapter, i, "item-" + std::to_string(i)));
  Idle();
  EXPECT_EQ(seen.built, rows);
  EXPECT_TRUE(seen.failures.empty()) << seen.failures.front();
  EXPECT_EQ(OnScreen(), rows);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(A(XShapeText_GetText(XTree_GetTemplateObject(tree, rows[i], 5))), "item-" + std::to_string(i + 1));
    EXPECT_EQ(A(XShapeText_GetText(XTree_GetTemplateObject(tree, rows[i], 100))), std::to_string(i + 1));
    EXPECT_EQ(TextOf(XTree_GetTemplateObject(tree, rows[i], 1)), "视频" + std::to_string(i + 1) + ".mp4");
  }
  // The rows' objects are their own: the window's ids are not the rows'.
  EXPECT_NE(XTree_GetTemplateObject(tree, rows[0], 5), XTree_GetTemplateObject(tree, rows[1], 5));
  EXPECT_EQ(XC_GetObjectByID(window, 5), XC_GetObjectByID(window, 5));
  EXPECT_TRUE(XC_IsHXCGUI(XC_GetObjectByID(window, 5), XC_TREE));

  // A row's objects are seen as part of the tree: hidden with it.
  XWnd_ShowWindow(window, SW_SHOW);
  EXPECT_TRUE(XAuto_IsVisible(XTree_GetTemplateObject(tree, rows[0], 9)));
  XEle_ShowEle(tree, FALSE);
  EXPECT_FALSE(XAuto_IsVisible(XTree_GetTemplateObject(tree, rows[0], 9)));
  XEle_ShowEle(tree, TRUE);

  // A cell written later shows in the row at once, without building it again.
  SetCell(adapter, rows[1], "state", "正在压缩");
  Idle();
  EXPECT_EQ(TextOf(XTree_GetTemplateObject(tree, rows[1], 7)), "正在压缩");
  EXPECT_EQ(seen.built.size(), 3u);
}

TEST_F(KitTrees, ARowBuiltWhileItsCellsAreWrittenShowsThemAllToItsHandler) {
  // The row is built right after its insertion (the redraw), and its other cells follow before this thread
  // dispatches the row's event: the handler still reads the id text written last.
  int row = XAdTree_InsertItemTextEx(adapter, u"title", u"a.mp4", XC_ID_ROOT, XC_ID_LAST);
  XEle_RedrawEle(tree, TRUE);
  ASSERT_NE(XTree_GetTemplateObject(tree, row, 5), nullptr);
  SetCell(adapter, row, "ID", "item-1");
  SetCell(adapter, row, "index", "1");
  XC_ProcessMessages();
  EXPECT_EQ(seen.idTexts, std::vector<std::string>{"item-1"});
}

TEST_F(KitTrees, AClickOnARowButtonReachesItsHandlerOnceWithTheRow) {
  std::vector<int> rows;
  for (int i = 1; i <= 3; ++i) rows.push_back(AppendTaskRow(adapter, i, "item-" + std::to_string(i)));
  Idle();
  ASSERT_TRUE(XAuto_ClickTreeObject(tree, rows[1], 9));
  Idle();
  ASSERT_EQ(seen.clicked.size(), 1u);
  EXPECT_EQ(XTree_GetItemIDFromHXCGUI(tree, seen.clicked[0]), rows[1]);
  EXPECT_EQ(XTree_GetItemIDFromHXCGUI(tree, XTree_GetTemplateObject(tree, rows[2], 100)), rows[2]);
  EXPECT_EQ(XTree_GetItemIDFromHXCGUI(tree, XC_GetObjectByID(window, 19)), -1);

  // A refresh builds the row again and announces it; the old objects are gone, and the new button is bound once.
  HXCGUI oldButton = XTree_GetTemplateObject(tree, rows[1], 9);
  XTree_RefreshItem(tree, rows[1]);
  Idle();
  EXPECT_EQ(seen.built.back(), rows[1]);
  EXPECT_EQ(seen.built.size(), 4u);
  EXPECT_FALSE(XC_IsHXCGUI(oldButton, XC_BUTTON));
  EXPECT_EQ(XTree_GetItemIDFromHXCGUI(tree, oldButton), -1);
  seen.clicked.clear();
  ASSERT_TRUE(XAuto_ClickTreeObject(tree, rows[1], 9));
  Idle();
  EXPECT_EQ(seen.clicked.size(), 1u);
}

TEST_F(KitTrees, AHandlerOfAnOutdatedBuildCannotBindTheNewObjects) {
  int row = AppendTaskRow(adapter, 1, "item-1");
  Idle();
  // Two builds of the row before its thread runs any handler: each handler works on its own build's objects, so
  // only the handler of the last build binds the button that exists.
  XTree_RefreshItem(tree, row);
  XTree_RefreshItem(tree, row);
  Idle();
  EXPECT_EQ(seen.built, std::vector<int>({row, row, row}));
  // The handler of the middle build found its seven objects already gone; the last build's handler found them all.
  EXPECT_EQ(seen.failures.size(), 7u);
  ASSERT_TRUE(XAuto_ClickTreeObject(tree, row, 9));
  Idle();
  EXPECT_EQ(seen.clicked.size(), 1u);
}

TEST_F(KitTrees, ClicksOnARowThatAWorkerKeepsRefreshingAllReachAHandlerOfThatRow) {
  int row = AppendTaskRow(adapter, 1, "item-1");
  Idle();
  // A refresh and a click before this thread has run the new build's handler: the click lands on the old button.
  XTree_RefreshItem(tree, row);
  ASSERT_TRUE(XAuto_ClickTreeObject(tree, row, 9));
  Idle();
  EXPECT_EQ(seen.clickedRows, std::vector<int>{row});
  EXPECT_TRUE(seen.failures.empty()) << seen.failures.size();

  // A worker rebuilds the row as a batch's progress does, each time once the last build was announced, while this
  // thread clicks and runs its handlers.
  seen.clicked.clear();
  seen.clickedRows.clear();
  std::atomic<bool> stop{false};
  std::thread worker([&] {
    while (!stop.load()) {
      int announced = buildsAnnounced.load();
      XTree_RefreshItem(tree, row);
      while (!stop.load() && buildsAnnounced.load() == announced) std::this_thread::yield();
    }
  });
  constexpr std::size_t kClicks = 400;
  std::size_t clicks = 0;
  for (; clicks < kClicks && XAuto_ClickTreeObject(tree, row, 9); ++clicks) XC_ProcessMessages();
  stop.store(true);
  worker.join();
  Idle();
  EXPECT_EQ(clicks, kClicks);
  EXPECT_EQ(seen.clicked.size(), kClicks);
  EXPECT_EQ(seen.clickedRows, std::vector<int>(kClicks, row));
  // The row was built again and swapped in during the clicks, not held back until they ended.
  EXPECT_GT(std::set<HXCGUI>(seen.clicked.begin(), seen.clicked.end()).size(), 1u);
  EXPECT_TRUE(seen.failures.empty()) << seen.failures.size() << " of " << seen.built.size();
}

TEST_F(KitTrees, EveryClickOnACheckBoxTurnsItOverWhileAWorkerBuildsTheRowAgain) {
  checkCells = adapter;
  XEle_RegEventC(tree, XE_TREE_TEMP_CREATE_END, reinterpret_cast<void*>(OnRowBuiltWithCheck));
  int row = AppendTaskRow(adapter, 1, "item-1");
  Idle();
  auto box = [&] { return XBtn_IsCheck(static_cast<HELE>(XTree_GetTemplateObject(tree, row, 101))) == TRUE; };
  ASSERT_FALSE(box());
  for (int click = 1; click <= 4; ++click) {
    SCOPED_TRACE("click " + std::to_string(click));
    // A worker writes the row's progress and builds the row again, as a batch does, and the box is clicked before
    // this thread has run the new build's handler: the click lands on the old box, the handler that draws the new
    // box from the cell is queued before the click's, and the new build is swapped in after both ran.
    std::thread worker([&] {
      SetCell(adapter, row, "pos", std::to_string(click));
      XTree_RefreshItem(tree, row);
    });
    worker.join();
    ASSERT_TRUE(XAuto_ClickTreeObject(tree, row, 101));
    Idle();
    const bool checked = click % 2 == 1;
    EXPECT_EQ(Cell(adapter, row, "isselect"), checked ? "1" : "0");
    // The row on screen shows the click, so that the next click turns it back.
    ASSERT_EQ(box(), checked);
  }
}

// The item's check flag as the task lists keep it: the click's handler sets it, then the cell.
std::atomic<int> itemFlag{0};

int OnRowCheckClickedWithFlag(HELE button, BOOL checked, BOOL* handled) {
  itemFlag.store(checked == TRUE ? 1 : 0);
  return OnRowCheckClicked(button, checked, handled);
}

int OnRowBuiltWithFlag(void* item, BOOL*) {
  int row = static_cast<XC_TREE_ITEM*>(item)->nID;
  auto box = static_cast<HELE>(XTree_GetTemplateObject(seen.tree, row, 101));
  XBtn_SetCheck(box, Cell(checkCells, row, "isselect") == "1" ? TRUE : FALSE);
  XEle_RegEventC1(box, XE_BUTTON_CHECK, reinterpret_cast<void*>(OnRowCheckClickedWithFlag));
  buildsAnnounced.fetch_add(1);
  return 0;
}

// The window belongs to a thread of its own, as the main window does: its handlers run there while this thread
// clicks and a worker builds the row again at every step of its progress, as a batch does.
TEST(KitTreeOwners, EveryClickOnACheckBoxTurnsItOverWhileTheWindowsThreadAndAWorkerBothWork) {
  ASSERT_TRUE(XInitXCGUI(u"f"));
  seen = Seen();
  itemFlag = 0;
  std::promise<std::pair<HWINDOW, int>> loaded;
  HWINDOW window = nullptr;
  std::thread owner([&] {
    HWINDOW made = XC_LoadLayout(W(LayoutPath("lists.xml")).c_str(), nullptr);
    HELE tree = XC_GetObjectByID(made, 13);
    seen.tree = tree;
    XTree_SetItemHeightDefault(tree, 120, 140);
    XTree_SetItemTemplateXML(tree, W(LayoutPath("row.xml")).c_str());
    checkCells = NewTaskAdapter();
    XTree_BindAdapter(tree, checkCells);
    XEle_RegEventC(tree, XE_TREE_TEMP_CREATE_END, reinterpret_cast<void*>(OnRowBuiltWithFlag));
    loaded.set_value({made, AppendTaskRow(checkCells, 1, "item-1")});
    XRunXCGUI();
  });
  int row = 0;
  std::tie(window, row) = loaded.get_future().get();
  // The window goes last, also after a failed assertion, and its thread's loop ends with it.
  struct CloseTheWindow {
    HWINDOW& window;
    std::thread& owner;
    ~CloseTheWindow() {
      XAuto_CloseWindow(window);
      owner.join();
    }
  } closeTheWindow{window, owner};
  ASSERT_NE(window, nullptr);
  HELE tree = seen.tree;
  auto idle = [] { return XAuto_WaitIdle(nullptr, testing::kGenerousMilliseconds); };
  ASSERT_TRUE(idle());  // the first build's handler has bound the box
  // The box of the row on screen. The worker may swap a new build in between the two calls, and the old row's
  // objects go soon after: a box that no longer exists reads as unchecked. The reading counts only when the row on
  // screen was the same before and after it.
  auto box = [&] {
    for (;;) {
      HXCGUI shown = XTree_GetTemplateObject(tree, row, 101);
      int checked = XBtn_IsCheck(static_cast<HELE>(shown)) == TRUE ? 1 : 0;
      if (XTree_GetTemplateObject(tree, row, 101) == shown) return checked;
    }
  };
  std::atomic<bool> stop{false};
  std::thread worker([&] {
    for (int step = 0; !stop.load(); ++step) {
      int announced = buildsAnnounced.load();
      SetCell(checkCells, row, "pos", std::to_string(step % 100));
      XTree_RefreshItem(tree, row);
      XEle_RedrawEle(tree, TRUE);
      while (!stop.load() && buildsAnnounced.load() == announced) std::this_thread::yield();
    }
  });
  struct StopTheWorker {
    std::atomic<bool>& stop;
    std::thread& worker;
    ~StopTheWorker() {
      stop.store(true);
      worker.join();
    }
  } stopTheWorker{stop, worker};
  for (int click = 1; click <= 40; ++click) {
    SCOPED_TRACE("click " + std::to_string(click));
    const int flagBefore = itemFlag.load();
    ASSERT_TRUE(XAuto_ClickTreeObject(tree, row, 101));
    ASSERT_TRUE(idle());
    ASSERT_EQ(itemFlag.load(), 1 - flagBefore) << "the click left the flag as it was";
    ASSERT_EQ(box(), itemFlag.load());
    const int builds = XAuto_GetTreeBuildCount(tree);
    ASSERT_TRUE(testing::WaitUntil([&] { return XAuto_GetTreeBuildCount(tree) > builds; }));
    ASSERT_TRUE(idle());
    ASSERT_EQ(box(), itemFlag.load()) << "a build of the row drew the box from before the click";
    ASSERT_EQ(Cell(checkCells, row, "isselect"), std::to_string(itemFlag.load()));
  }
}

TEST_F(KitTrees, OnlyTheRowsOnScreenHaveObjectsWhileScrolling) {
  seen.bindDelete = false;
  std::vector<int> rows;
  for (int i = 1; i <= 1000; ++i) rows.push_back(AppendTaskRow(adapter, i, "item-" + std::to_string(i)));
  Idle();
  std::vector<int> first = OnScreen();
  ASSERT_FALSE(first.empty());
  RECT area = RectOf(tree);
  int perScreen = (area.bottom - area.top + 119) / 120;
  EXPECT_LE(static_cast<int>(first.size()), perScreen + 1);
  EXPECT_EQ(first.front(), rows.front());
  HXCGUI firstButton = XTree_GetTemplateObject(tree, rows.front(), 9);
  int builtBefore = XAuto_GetTreeBuildCount(tree);

  XAuto_ScrollTree(tree, 1 << 30);
  Idle();
  std::vector<int> last = OnScreen();
  ASSERT_FALSE(last.empty());
  EXPECT_EQ(last.back(), rows.back());
  EXPECT_EQ(XAuto_GetTreeBuildCount(tree) - builtBefore, static_cast<int>(last.size()));
  EXPECT_EQ(std::vector<int>(seen.built.end() - static_cast<long>(last.size()), seen.built.end()), last);
  // The first rows' objects went with them.
  EXPECT_EQ(XTree_GetTemplateObject(tree, rows.front(), 9), nullptr);
  EXPECT_FALSE(XC_IsHXCGUI(firstButton, XC_BUTTON));

  // Clearing the tree and its adapter leaves no rows.
  XAdTree_DeleteItemAll(adapter);
  XTree_DeleteItemAll(tree);
  Idle();
  EXPECT_TRUE(OnScreen().empty());
}

TEST_F(KitTrees, SelectionRaisesItsEventOnlyForTheUserAndPaintsTheStateFill) {
  seen.bindDelete = false;
  XEle_EnableBkTransparent(tree, TRUE);
  HBKM manager = XEle_GetBkManager(tree);
  XBkM_AddFill(manager, XC_TREE_ITEM_STATE_LEAVE, 0x0000ff, 255);   // red
  XBkM_AddFill(manager, XC_TREE_ITEM_STATE_SELECT, 0xff0000, 255);  // blue
  std::vector<int> rows;
  for (int i = 1; i <= 3; ++i) rows.push_back(AppendTaskRow(adapter, i, "item-" + std::to_string(i)));
  Idle();
  EXPECT_EQ(XAuto_GetTreeSelection(tree), -1);
  EXPECT_TRUE(XTree_SetSelectItem(tree, rows[2]));
  EXPECT_FALSE(XTree_SetSelectItem(tree, 99999));
  ASSERT_TRUE(XAuto_SelectTreeItem(tree, rows[0]));
  Idle();
  EXPECT_EQ(seen.events, (std::vector<std::pair<int, int>>{{XE_TREE_SELECT, rows[0]}}));
  EXPECT_EQ(XAuto_GetTreeSelection(tree), rows[0]);

  // The selected row is 140 high and the next one starts below it; fills follow the rows' states.
  XWnd_ShowWindow(window, SW_SHOW);
  Idle();
  RECT treeRect = RectOf(tree);
  RECT second = RectOf(XTree_GetTemplateObject(tree, rows[1], 101));
  EXPECT_GE(second.top - treeRect.top, 140);
  EXPECT_LT(second.top - treeRect.top, 140 + 120);
  std::string png = TempPath("selected.png");
  ASSERT_TRUE(XAuto_SaveWindowPng(window, W(png).c_str()));
  Pixels pixels = ReadPng(png);
  ASSERT_GT(pixels.width, 0);
  EXPECT_EQ(pixels.At(treeRect.left + 1, treeRect.top + 1), 0x0000ffu);
  EXPECT_EQ(pixels.At(treeRect.left + 1, treeRect.top + 141), 0xff0000u);
}

TEST_F(KitTrees, TheSelectedRowTakesTheSelectedTemplateAndPicturesShowFromTheirColumn) {
  HELE nav = XC_GetObjectByID(window, 5);
  seen.bindDelete = false;
  XTree_SetItemHeightDefault(nav, 50, 60);
  ASSERT_TRUE(XTree_SetItemTemplateXML(nav, W(LayoutPath("nav_row.xml")).c_str()));
  ASSERT_TRUE(XTree_SetItemTemplateXMLSel(nav, W(LayoutPath("nav_row_selected.xml")).c_str()));
  EXPECT_FALSE(XTree_SetItemTemplateXML(nav, u"/no/such/template.xml"));
  HXCGUI navAdapter = XAdTree_Create();
  XTree_BindAdapter(nav, navAdapter);
  XAdTree_AddColumn(navAdapter, u"name");
  XAdTree_AddColumn(navAdapter, u"image");
  std::string picture = TempPath("movie.png");
  ASSERT_TRUE(WriteSolidPng(picture, 24, 24, 0x00ff00));
  const char* names[] = {"视屏压缩", "图片压缩", "PDF压缩", "Word压缩", "PPT压缩", "关于我们"};
  for (int i = 0; i < 6; ++i) {
    int id = XAdTree_InsertItemText(navAdapter, W(names[i]).c_str(), XC_ID_ROOT, XC_ID_LAST);
    EXPECT_EQ(id, i + 1);
    XAdTree_SetItemImage(navAdapter, id, 1, XImage_LoadFile(W(picture).c_str(), TRUE));
  }
  Idle();
  EXPECT_EQ(TextOf(XTree_GetTemplateObject(nav, 4, 2)), "Word压缩");
  HXCGUI before = XTree_GetTemplateObject(nav, 3, 2);
  XTree_SetSelectItem(nav, 3);
  HXCGUI after = XTree_GetTemplateObject(nav, 3, 2);
  EXPECT_NE(before, after);  // built again from the other template
  EXPECT_EQ(TextOf(after), "PDF压缩");
  XWnd_ShowWindow(window, SW_SHOW);
  Idle();
  RECT icon = RectOf(XTree_GetTemplateObject(nav, 1, 1));
  std::string png = TempPath("nav.png");
  ASSERT_TRUE(XAuto_SaveWindowPng(window, W(png).c_str()));
  EXPECT_EQ(ReadPng(png).At((icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2), 0x00ff00u);
}

TEST_F(KitTrees, ChildRowsFollowTheirParentAndPositionsCountAmongSiblings) {
  HELE nav = XC_GetObjectByID(window, 5);  // no template: each row shows its first column
  XTree_SetItemHeightDefault(nav, 20, 20);
  HXCGUI tree = XAdTree_Create();
  XAdTree_AddColumn(tree, u"name");
  XTree_BindAdapter(nav, tree);
  int a = XAdTree_InsertItemText(tree, u"a", XC_ID_ROOT, XC_ID_LAST);
  int b = XAdTree_InsertItemText(tree, u"b", XC_ID_ROOT, XC_ID_LAST);
  int a2 = XAdTree_InsertItemText(tree, u"a2", a, XC_ID_LAST);
  int a1 = XAdTree_InsertItemText(tree, u"a1", a, 0);
  int a2x = XAdTree_InsertItemText(tree, u"a2x", a2, XC_ID_LAST);
  int first = XAdTree_InsertItemText(tree, u"first", XC_ID_ROOT, 0);
  Idle();
  std::vector<int> ids(16);
  ids.resize(static_cast<std::size_t>(XAuto_GetTreeRowsOnScreen(nav, ids.data(), 16)));
  EXPECT_EQ(ids, (std::vector<int>{first, a, a1, a2, a2x, b}));
}

TEST_F(KitTrees, AComboChoiceRaisesSelectThenSelectEndButCodeRaisesNeither) {
  HELE combo = XC_GetObjectByID(window, 19);
  ASSERT_TRUE(XC_IsHXCGUI(combo, XC_COMBOBOX));
  ASSERT_TRUE(XComboBox_SetItemTemplateXML(combo, W(LayoutPath("combo_item.xml")).c_str()));
  HXCGUI table = XAdTable_Create();
  XComboBox_BindAdapter(combo, table);
  XAdTable_AddColumn(table, u"name1");
  const char* entries[] = {"320X240", "480X320", "640X480", "720X480(480P)"};
  for (const char* entry : entries) XAdTable_AddItemText(table, W(entry).c_str());
  XEle_RegEventC(combo, XE_COMBOBOX_SELECT, reinterpret_cast<void*>(OnComboSelect));
  XEle_RegEventC(combo, XE_COMBOBOX_SELECT_END, reinterpret_cast<void*>(OnComboSelectEnd));

  EXPECT_TRUE(XComboBox_SetSelItem(combo, 3));
  EXPECT_FALSE(XComboBox_SetSelItem(combo, 4));
  Idle();
  EXPECT_TRUE(seen.events.empty());
  EXPECT_EQ(XAuto_GetComboSelection(combo), 3);
  EXPECT_EQ(TextOf(combo), "720X480(480P)");
  EXPECT_EQ(XAuto_GetComboItemCount(combo), 4);

  XWnd_ShowWindow(window, SW_SHOW);
  ASSERT_TRUE(XAuto_ChooseComboItem(combo, 1));
  EXPECT_FALSE(XAuto_IsComboOpen(combo));
  EXPECT_FALSE(XAuto_ChooseComboItem(combo, 7));
  Idle();
  EXPECT_EQ(seen.events, (std::vector<std::pair<int, int>>{{XE_COMBOBOX_SELECT, 1}, {XE_COMBOBOX_SELECT_END, 1}}));
  EXPECT_EQ(TextOf(combo), "480X320");
}

}  // namespace
}  // namespace zuvola::kit_test
