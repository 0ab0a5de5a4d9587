#include "tasks/detail/option_panel.h"

#include "common/shell_globals.h"
#include "common/wide_text.h"
#include "tasks/adding_steps.h"

namespace zuvola::detail {

namespace {

constexpr int kOpenPanelWidth = 300;

}  // namespace

void ShowPanelOpened(int panelId, int treeId) {
  // Closing first and opening again makes the window lay the panel out anew even when it was open already.
  CloseOptionsPanel(panelId);
  XEle_SetLayoutWidth(MainWindowElement(panelId), XC_LAYOUT_SIZE_FIXED, kOpenPanelWidth);
  XWnd_AdjustLayout(MainWindow);
  XWnd_RedrawWnd(MainWindow, TRUE);
  HELE tree = MainWindowElement(treeId);
  XEle_AdjustLayout(tree);
  XEle_RedrawEle(tree, TRUE);
}

void CheckChoiceButton(std::span<const ButtonChoice> choices, std::string_view value, int otherwise) {
  int button = ButtonOfText(choices, value);
  if (button < 0) button = otherwise;
  if (button >= 0) XBtn_SetCheck(MainWindowElement(button), TRUE);
}

void SelectComboEntry(int comboId, int entry) {
  if (entry >= 0) XComboBox_SetSelItem(MainWindowElement(comboId), entry);
}

void ShowQualityLabel(int labelId, int quality) {
  XShapeText_SetText(MainWindowElement(labelId), AnsiToWide(std::to_string(quality) + "%").c_str());
}

}  // namespace zuvola::detail
