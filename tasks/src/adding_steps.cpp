/*
 * Steps the list adders share: reading the current page, refusing while a batch runs, choosing one
 * file in the host form's dialog, and switching the main window between its empty view, its list
 * area and a closed options panel. Each layout step adjusts the window's layout and redraws it
 * after its changes.
 */
#include "tasks/adding_steps.h"

#include "common/shell_globals.h"
#include "common/wide_text.h"
#include "tasks/task_state.h"

namespace zuvola {

std::string CurrentPageName() { return PageState.pageName.Get(); }

bool RefuseWhileBusy() {
  // Any work state other than idle refuses with a message, including the "" held before the main
  // window exists; true tells the caller to stop.
  if (WorkState.Get() == kWorkIdle) return false;
  XC_MessageBox(MainWindow, AnsiToWide("正在工作中，请稍后o(*￣︶￣*)o").c_str(), AnsiToWide("信息").c_str(),
                XC_MB_ICON_INFO);
  return true;
}

std::string ChooseFileInDialog(const std::string& filter) {
  FileOpenDialogControl& dialog = HostForm.FileOpenDialog;
  dialog.SetFilter(filter);
  // The name is cleared before every opening, so a cancel never brings back the file chosen the time before.
  dialog.SetFileName("");
  dialog.Open();
  return dialog.FileName();
}

void ShowListArea(int emptyViewId, int listAreaId) {
  XEle_ShowEle(MainWindowElement(emptyViewId), FALSE);
  XEle_ShowEle(MainWindowElement(listAreaId), TRUE);
  XWnd_AdjustLayout(MainWindow);
  XWnd_RedrawWnd(MainWindow, TRUE);
}

void CloseOptionsPanel(int optionsPanelId) {
  XEle_SetLayoutWidth(MainWindowElement(optionsPanelId), XC_LAYOUT_SIZE_FIXED, 0);
  XWnd_AdjustLayout(MainWindow);
  XWnd_RedrawWnd(MainWindow, TRUE);
}

void RunEmptyListSteps(int optionsPanelId, int emptyViewId, int listAreaId) {
  XEle_SetLayoutWidth(MainWindowElement(optionsPanelId), XC_LAYOUT_SIZE_FIXED, 0);
  XEle_ShowEle(MainWindowElement(emptyViewId), TRUE);
  XEle_ShowEle(MainWindowElement(listAreaId), FALSE);
  XWnd_AdjustLayout(MainWindow);
  XWnd_RedrawWnd(MainWindow, TRUE);
}

}  // namespace zuvola
