#include "tasks/welcome_add_file.h"

#include <array>
#include <string_view>

#include "common/message_pump.h"
#include "common/shell_globals.h"
#include "common/text_helpers.h"
#include "platform/ascii.h"
#include "tasks/adding_steps.h"
#include "tasks/task_state.h"

namespace zuvola {
namespace {

constexpr const char* kWelcomeFilter =
    "媒体文件（*.mp4;*.avi;*.wma;*.flv;*.wmv;*.jpg;*.jpeg;*.png;*.gif;*.bmp;*.pdf）|"
    "*.mp4;*.avi;*.wma;*.flv;*.wmv;*.jpg;*.jpeg;*.png;*.gif;*.bmp;*.pdf|"
    "视屏文件（*.mp4;*.avi;*.wma;*.flv;*.wmv）|*.mp4;*.avi;*.wma;*.flv;*.wmv|"
    "图片文件（*.jpg;*.jpeg;*.png;*.gif;*.bmp）|*.jpg;*.jpeg;*.png;*.gif;*.bmp|"
    "PDF文件（*.pdf）|*.pdf";

constexpr int kFirstPage = 6;  // the pages 6 to 11 belong to the navigation items 1 to 6
constexpr int kPageCount = 6;

// Where a chosen file goes, by its extension in lower case; tested in this order.
struct WelcomeRoute {
  std::array<std::string_view, 5> extensions;
  int navigationItem;
  const char* pageName;
};
constexpr WelcomeRoute kRoutes[] = {
    {{".avi", ".wma", ".mp4", ".flv", ".wmv"}, 1, kPageVideo},
    {{".jpg", ".jpeg", ".bmp", ".png", ".gif"}, 2, kPageImage},
    {{".pdf"}, 3, kPagePdf},
};

const WelcomeRoute* RouteOf(const std::string& path) {
  std::string extension = platform::AsciiLower(FileExtensionOf(path));
  if (extension.empty()) return nullptr;
  for (const WelcomeRoute& route : kRoutes) {
    for (std::string_view candidate : route.extensions) {
      if (candidate == extension) return &route;
    }
  }
  return nullptr;
}

// The page change a choice in the navigation makes: the item selected, its page alone shown, its name recorded.
void ChoosePage(const WelcomeRoute& route) {
  XTree_SetSelectItem(NavigationTree, route.navigationItem);
  int chosenPage = kFirstPage - 1 + route.navigationItem;
  for (int page = kFirstPage; page < kFirstPage + kPageCount; ++page) {
    XEle_ShowEle(MainWindowElement(page), page == chosenPage ? TRUE : FALSE);
  }
  XWnd_RedrawWnd(MainWindow, TRUE);
  PageState.pageName.Set(route.pageName);
}

}  // namespace

int OnWelcomeAddFileClick(BOOL*) {
  // The probe comes first, whatever is chosen later, so a missing MediaInfo is reported at the first click.
  MediaProbe probe;
  std::string path = ChooseFileInDialog(kWelcomeFilter);
  if (path.empty()) return 0;
  const WelcomeRoute* route = RouteOf(path);
  // A name the user typed with another extension adds nothing; the welcome window stays for another try.
  if (route == nullptr) return 0;

  // The main window is built on the start-up thread while this window is already in use. A choice made before that
  // build is done waits for it (this thread's own messages go on meanwhile): shown earlier, the main window would
  // take clicks on buttons whose handlers are not yet there, and the build's closing hide would take it away again.
  while (!MainWindowBuilt.load()) WaitPumpingMessages(10);
  ChoosePage(*route);
  WithFamilyOfPage(route->pageName, [&](const auto& family) {
    AppendNewItem(family, path, family.dialogMeasurement, &probe, "");
    family.refresh();
    ShowListAreaWhenNotEmpty(family);
  });
  XWnd_ShowWindow(MainWindow, SW_SHOW);
  XWnd_ShowWindow(WelcomeWindow, SW_HIDE);
  return 0;
}
int OnWelcomeAddFileClickAdapter(BOOL* handled) { return OnWelcomeAddFileClick(handled); }

}  // namespace zuvola
