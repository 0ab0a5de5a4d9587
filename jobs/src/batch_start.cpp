#include "jobs/batch_start.h"

#include <string>

#include "common/shell_globals.h"
#include "common/wide_text.h"
#include "jobs/job_builders.h"
#include "tasks/task_state.h"

namespace zuvola {
namespace {

constexpr int kOutputFolderRadio = 32;
constexpr int kOutputFolderEdit = 33;

void ShowBusyMessage() {
  XC_MessageBox(MainWindow, AnsiToWide("正在工作中，请稍后o(*￣︶￣*)o").c_str(), AnsiToWide("信息").c_str(),
                XC_MB_ICON_INFO);
}

// The builder of the page, or nullptr for a page without a batch.
void (*BuilderOfPage(const std::string& pageName))() {
  if (pageName == kPageVideo) return BuildVideoCommandLines;
  if (pageName == kPageImage) return BuildImageCommandLines;
  if (pageName == kPagePdf) return BuildPdfCommandLines;
  return nullptr;
}

}  // namespace

int OnStartCompressionClick(BOOL*) {
  if (WorkState.Get() != kWorkIdle) {
    ShowBusyMessage();
    return 0;
  }
  void (*builder)() = BuilderOfPage(PageState.pageName.Get());
  if (builder == nullptr) return 0;
  // The state turns busy before the builder runs, and only from idle: two starts can never both go ahead.
  if (!WorkState.CompareAndSet(kWorkIdle, kWorkBusy)) {
    ShowBusyMessage();
    return 0;
  }
  builder();
  return 0;
}
int OnStartCompressionClickAdapter(BOOL* handled) { return OnStartCompressionClick(handled); }

int OnChooseOutputFolderClick(BOOL*) {
  XBtn_SetCheck(MainWindowElement(kOutputFolderRadio), TRUE);
  std::string folder = WideToAnsi(XC_BrowseForFolder(MainWindow, AnsiToWide("请选择输出文件目录").c_str(), FALSE));
  // The folder is shown without a trailing "/", except for the root; the builders add it back.
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  XRichEdit_SetText(MainWindowElement(kOutputFolderEdit), AnsiToWide(folder).c_str());
  return 0;
}
int OnChooseOutputFolderClickAdapter(BOOL* handled) { return OnChooseOutputFolderClick(handled); }

}  // namespace zuvola
