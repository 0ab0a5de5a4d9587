#include "app/main_window.h"

#include "app/shutdown.h"
#include "app/window_buttons.h"
#include "common/shell_globals.h"
#include "common/wide_text.h"
#include "platform/paths.h"
#include "tasks/task_state.h"

namespace zuvola {

namespace {

constexpr int kFirstPage = 6;  // the pages 6 to 11 belong to the navigation items 1 to 6
constexpr int kPageCount = 6;
constexpr int kSameFolderCheck = 31;

// The page names of the navigation items 1 to 5; the about item has none.
constexpr const char* kPageNames[] = {kPageVideo, kPageImage, kPagePdf, kPageWord, kPagePpt};

HELE Element(int id) { return XC_GetObjectByID(MainWindow, id); }

void RegisterWindowButtons() {
  for (int button : {1, 2, 3, 4}) SkinWindowButton(MainWindow, button);
}

void HideAllPages() {
  for (int page = kFirstPage; page < kFirstPage + kPageCount; ++page) XEle_ShowEle(Element(page), FALSE);
}

}  // namespace

int MakeRgb(int red, int green, int blue) { return (red & 0xFF) | (green & 0xFF) << 8 | (blue & 0xFF) << 16; }

void BuildMainWindow() {
  WorkState.Set(kWorkIdle);
  MainWindow = XC_LoadLayout(AnsiToWide(platform::ProgramFile("/布局文件/main.xml")).c_str(), nullptr);
  RegisterWindowButtons();
  XWnd_SetMinimumSize(MainWindow, 1200, 700);

  XWnd_AdjustLayout(MainWindow);
  HideAllPages();
  XWnd_RedrawWnd(MainWindow, TRUE);

  XBtn_SetCheck(Element(kSameFolderCheck), TRUE);

  XWnd_RegEventC(MainWindow, WM_DESTROY, reinterpret_cast<void*>(OnWindowDestroyAdapter));

  XWnd_RedrawWnd(MainWindow, TRUE);
  XWnd_AdjustLayout(MainWindow);
  XWnd_ShowWindow(MainWindow, SW_HIDE);
  XRunXCGUI();
  XExitXCGUI();
}

int OnNavigationSelect(int itemId, BOOL*) {
  if (itemId < 1 || itemId > kPageCount) return 0;
  int chosenPage = kFirstPage - 1 + itemId;
  for (int page = kFirstPage; page < kFirstPage + kPageCount; ++page) {
    XEle_ShowEle(Element(page), page == chosenPage ? TRUE : FALSE);
  }
  XWnd_RedrawWnd(MainWindow, TRUE);
  if (itemId <= 5) PageState.pageName.Set(kPageNames[itemId - 1]);
  return 0;
}

int OnNavigationSelectAdapter(int itemId, BOOL* handled) { return OnNavigationSelect(itemId, handled); }

}  // namespace zuvola
