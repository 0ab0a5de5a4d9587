// A list tree in a real window on an X server (run under xvfb-run), driven by the real mouse: a press on a row
// selects it, a click on a row's button reaches the handler bound to that row, the wheel scrolls, and a combo box
// opens its list and takes the entry clicked.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "kit_test_support.h"
#include "../support/waiting.h"

namespace zuvola::kit_test {
namespace {

HELE listTree = nullptr;
std::vector<int> selected;
std::vector<int> clickedRows;

int OnClick(HELE button, BOOL*) {
  clickedRows.push_back(XTree_GetItemIDFromHXCGUI(listTree, button));
  return 0;
}

int OnBuilt(void* item, BOOL*) {
  int row = static_cast<XC_TREE_ITEM*>(item)->nID;
  XEle_RegEventC1(XTree_GetTemplateObject(listTree, row, 9), XE_BNCLICK, reinterpret_cast<void*>(OnClick));
  return 0;
}

int OnSelect(int row, BOOL*) {
  selected.push_back(row);
  return 0;
}

std::vector<std::pair<int, int>> comboEvents;
int OnComboSelect(int index, BOOL*) {
  comboEvents.emplace_back(XE_COMBOBOX_SELECT, index);
  return 0;
}
int OnComboSelectEnd(int index, BOOL*) {
  comboEvents.emplace_back(XE_COMBOBOX_SELECT_END, index);
  return 0;
}

// Moves the X pointer to a point of the window and acts there, then lets the kit and this thread catch up.
void Mouse(HWINDOW window, int x, int y, const std::string& action) {
  RECT frame{};
  XAuto_GetRect(window, &frame);
  std::string command = "xdotool mousemove " + std::to_string(frame.left + x) + " " +
                        std::to_string(frame.top + y) + " sleep 0.1 " + action + " sleep 0.1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  XC_WaitMessages(100);
  ASSERT_TRUE(XAuto_WaitIdle(window, testing::kGenerousMilliseconds));
}

TEST(KitRealList, TheMouseSelectsRowsClicksTheirButtonsAndScrolls) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
  ASSERT_TRUE(XInitXCGUI(u"f"));
  HWINDOW window = XC_LoadLayout(W(LayoutPath("lists.xml")).c_str(), nullptr);
  ASSERT_NE(window, nullptr);
  listTree = XC_GetObjectByID(window, 13);
  XTree_SetItemHeightDefault(listTree, 120, 140);
  ASSERT_TRUE(XTree_SetItemTemplateXML(listTree, W(LayoutPath("row.xml")).c_str()));
  HXCGUI adapter = XAdTree_Create();
  XAdTree_AddColumn(adapter, u"title");
  XAdTree_AddColumn(adapter, u"ID");
  XTree_BindAdapter(listTree, adapter);
  XEle_RegEventC(listTree, XE_TREE_TEMP_CREATE_END, reinterpret_cast<void*>(OnBuilt));
  XEle_RegEventC(listTree, XE_TREE_SELECT, reinterpret_cast<void*>(OnSelect));
  std::vector<int> rows;
  for (int i = 1; i <= 50; ++i) {
    rows.push_back(XAdTree_InsertItemText(adapter, W("文件" + std::to_string(i)).c_str(), XC_ID_ROOT, XC_ID_LAST));
  }
  XWnd_ShowWindow(window, SW_SHOW);
  XC_WaitMessages(300);
  ASSERT_TRUE(XAuto_WaitIdle(window, testing::kGenerousMilliseconds));

  // A click on the second row's delete button reaches the handler with that row.
  RECT button = RectOf(XTree_GetTemplateObject(listTree, rows[1], 9));
  Mouse(window, (button.left + button.right) / 2, (button.top + button.bottom) / 2, "click 1");
  EXPECT_EQ(clickedRows, std::vector<int>{rows[1]});

  // A press on the first row outside its objects selects it.
  RECT tree = RectOf(listTree);
  Mouse(window, tree.left + 60, tree.top + 100, "click 1");
  EXPECT_EQ(selected, std::vector<int>{rows[0]});
  EXPECT_EQ(XAuto_GetTreeSelection(listTree), rows[0]);

  // The wheel moves the list down: the first row leaves the screen.
  Mouse(window, tree.left + 60, tree.top + 100, "click --repeat 3 5");
  std::vector<int> shown(16);
  shown.resize(static_cast<std::size_t>(XAuto_GetTreeRowsOnScreen(listTree, shown.data(), 16)));
  ASSERT_FALSE(shown.empty());
  EXPECT_NE(shown.front(), rows[0]);

  // A click on the combo box opens its list; a click on the third entry chooses it.
  HELE combo = XC_GetObjectByID(window, 19);
  ASSERT_TRUE(XComboBox_SetItemTemplateXML(combo, W(LayoutPath("combo_item.xml")).c_str()));
  HXCGUI table = XAdTable_Create();
  XComboBox_BindAdapter(combo, table);
  XAdTable_AddColumn(table, u"name1");
  for (const char16_t* entry : {u"自动", u"30FPS", u"60FPS"}) XAdTable_AddItemText(table, entry);
  XComboBox_SetSelItem(combo, 0);
  XEle_RegEventC(combo, XE_COMBOBOX_SELECT, reinterpret_cast<void*>(OnComboSelect));
  XEle_RegEventC(combo, XE_COMBOBOX_SELECT_END, reinterpret_cast<void*>(OnComboSelectEnd));
  RECT box = RectOf(combo);
  Mouse(window, box.left + 20, (box.top + box.bottom) / 2, "click 1");
  EXPECT_TRUE(XAuto_IsComboOpen(combo));
  // The entries are 30 pixels high (the item template's height) and start right below the box.
  Mouse(window, box.left + 20, box.bottom + 2 * 30 + 15, "click 1");
  EXPECT_FALSE(XAuto_IsComboOpen(combo));
  EXPECT_EQ(comboEvents, (std::vector<std::pair<int, int>>{{XE_COMBOBOX_SELECT, 2}, {XE_COMBOBOX_SELECT_END, 2}}));
  EXPECT_EQ(TextOf(combo), "60FPS");
  XAuto_CloseWindow(window);
}

}  // namespace
}  // namespace zuvola::kit_test
