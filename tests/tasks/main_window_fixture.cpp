#include "main_window_fixture.h"

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cstdlib>

#include "app/main_window.h"
#include "app/splash_welcome.h"
#include "common/wide_text.h"
#include "platform/paths.h"

namespace zuvola::tasks_test {
namespace {

// The test programs live outside the program folder. Loading the kit from there by its full path first makes the
// binder's later open by name find the same library. The tests draw offscreen unless told otherwise.
const bool kitPreloaded = [] {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  return dlopen(ZUVOLA_DIST_DIR "/XCGUI.so", RTLD_NOW | RTLD_LOCAL) != nullptr;
}();

constexpr int kWaitMilliseconds = 20000;

template <typename Condition>
bool WaitUntil(Condition condition) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMilliseconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

intptr_t RunFunction(intptr_t data) {
  (*reinterpret_cast<const std::function<void()>*>(data))();
  return 0;
}

}  // namespace

std::string A(const char16_t* text) { return WideToAnsi(text); }
std::u16string W(const std::string& text) { return AnsiToWide(text); }

void MainWindowFixture::SetUp() {
  ASSERT_TRUE(kitPreloaded) << "the kit library is missing from " ZUVOLA_DIST_DIR;
  ResetTaskState();
  MainWindow = nullptr;
  dialogsBefore_ = XAuto_GetDialogCount();
  // The start-up thread's part of the program's start: the kit, the resource pack, then the main window's loop.
  startupThread_ = std::thread([] {
    XInitXCGUI(AnsiToWide("f").c_str());
    XC_LoadResource(AnsiToWide(platform::ProgramFile("/资源文件/resource.res")).c_str());
    BuildMainWindow();
  });
  ASSERT_TRUE(WaitUntil([] { return MainWindow.load() != nullptr; })) << "the main window was not loaded";
  // A call onto the start-up thread runs only once that thread dispatches its messages, which it first does in
  // the main window's loop: then every handler is registered.
  OnMainThread([] {});
  WaitIdle();
}

void MainWindowFixture::TearDown() {
  // Ending the session on the initialising thread releases every window without its destroy handlers (which
  // would end the process) and ends every thread's loop.
  XC_CallUiThread([](intptr_t) -> intptr_t {
    XExitXCGUI();
    return 0;
  }, 0);
  if (startupThread_.joinable()) startupThread_.join();
  if (welcomeThread_.joinable()) welcomeThread_.join();
  MainWindow = nullptr;
  WelcomeWindow = nullptr;
  ResetTaskState();
}

void MainWindowFixture::OnMainThread(const std::function<void()>& function) {
  XC_CallUiThread(RunFunction, reinterpret_cast<intptr_t>(&function));
}

void MainWindowFixture::WaitIdle() { XAuto_WaitIdle(nullptr, kWaitMilliseconds); }

void MainWindowFixture::ChoosePage(int navigationItem) {
  XAuto_SelectTreeItem(Element(5), navigationItem);
  WaitIdle();
}

void MainWindowFixture::ShowMain() {
  XWnd_ShowWindow(Main(), SW_SHOW);
  WaitIdle();
}

void MainWindowFixture::ShowListArea(int emptyViewId, int listAreaId) {
  XEle_ShowEle(XC_GetObjectByID(Main(), emptyViewId), FALSE);
  XEle_ShowEle(XC_GetObjectByID(Main(), listAreaId), TRUE);
  XWnd_AdjustLayout(Main());
  XWnd_RedrawWnd(Main(), TRUE);
}

void MainWindowFixture::AddThroughPageButton(int buttonId, const std::string& path) {
  XAuto_QueuePathAnswer(XAUTO_FILE_DIALOG, W(path).c_str());
  XAuto_Click(Element(buttonId));
  WaitIdle();
}

void MainWindowFixture::AddFolderThroughButton(const std::string& folder) {
  XAuto_QueuePathAnswer(XAUTO_FOLDER_BROWSER, W(folder).c_str());
  XAuto_Click(Element(12));
  WaitIdle();
}

namespace {

std::atomic<bool> welcomePainted{false};

int OnWelcomePaintedForTest(BOOL*) {
  welcomePainted = true;
  return 0;
}

}  // namespace

HWINDOW MainWindowFixture::StartWelcomeWindow() {
  welcomeThread_ = std::thread(RunWelcomeWindow);
  HWINDOW welcome = nullptr;
  WaitUntil([&] { return (welcome = XAuto_FindWindow(u"wecome.xml")) != nullptr; });
  // The window's own start hides it just before its loop. Its painted event runs only in that loop, so once it
  // has run, the window's thread is past the hiding and a show is the last word.
  welcomePainted = false;
  XWnd_RegEventC(welcome, XWM_WINDPROC_PAINT_END, reinterpret_cast<void*>(OnWelcomePaintedForTest));
  XWnd_ShowWindow(welcome, SW_SHOW);
  WaitUntil([] { return welcomePainted.load(); });
  XWnd_ShowWindow(welcome, SW_SHOW);
  WaitIdle();
  return welcome;
}

std::vector<int> MainWindowFixture::RowsOnScreen(HELE tree) {
  WaitIdle();
  std::vector<int> rows(256);
  int count = XAuto_GetTreeRowsOnScreen(tree, rows.data(), static_cast<int>(rows.size()));
  rows.resize(static_cast<std::size_t>(count < 0 ? 0 : count));
  return rows;
}

std::string MainWindowFixture::Cell(HXCGUI adapter, int row, const char16_t* key) {
  return A(XAdTree_GetItemTextEx(adapter, row, key));
}

HXCGUI MainWindowFixture::RowObject(HELE tree, int row, int objectId) {
  return XTree_GetTemplateObject(tree, row, objectId);
}

std::string MainWindowFixture::RowObjectText(HELE tree, int row, int objectId) {
  char16_t buffer[256] = {};
  XAuto_GetText(RowObject(tree, row, objectId), buffer, 256);
  return A(buffer);
}

void MainWindowFixture::ClickRowObject(HELE tree, int row, int objectId) {
  XAuto_ClickTreeObject(tree, row, objectId);
  WaitIdle();
}

std::vector<std::string> MainWindowFixture::MessageTexts() {
  std::vector<std::string> texts;
  for (int index = dialogsBefore_; index < XAuto_GetDialogCount(); ++index) {
    if (XAuto_GetDialogValue(index, XAUTO_FIELD_KIND) != XAUTO_MESSAGE_BOX) continue;
    char16_t buffer[512] = {};
    XAuto_GetDialogText(index, XAUTO_FIELD_TEXT, buffer, 512);
    texts.push_back(A(buffer));
  }
  return texts;
}

bool MakePdf(const std::string& path) {
  // Offsets in the cross-reference table are counted from this text, so it is written byte for byte.
  std::string body = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  auto object = [&](const std::string& text) {
    offsets.push_back(body.size());
    body += std::to_string(offsets.size()) + " 0 obj\n" + text + "\nendobj\n";
  };
  object("<< /Type /Catalog /Pages 2 0 R >>");
  object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>");
  std::string stream = "0 0 1 rg 20 20 160 160 re f";
  object("<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream + "\nendstream");
  std::size_t xref = body.size();
  body += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    body += line;
  }
  body += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
          std::to_string(xref) + "\n%%EOF\n";
  return platform::WriteWholeFile(path, body);
}

}  // namespace zuvola::tasks_test
