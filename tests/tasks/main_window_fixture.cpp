/*
 * Drives the real main window for the task tests from the test thread. SetUp and TearDown clear
 * the shared task state around one MainWindowSession per test. The helpers act through the XAuto
 * calls: they select, click, queue dialog answers, read cells and template objects, and wait for
 * the UI to go idle after each action so results can be read at once. OnMainThread hands code that
 * must run on the window's thread through XC_CallUiThread. The welcome window runs on a thread of
 * its own, which TearDown joins.
 */
#include "main_window_fixture.h"

#include <atomic>
#include <chrono>
#include <cstdlib>

#include "app/splash_welcome.h"
#include "common/wide_text.h"
#include "pdf_samples.h"
#include "platform/paths.h"
#include "../support/waiting.h"

namespace zuvola::tasks_test {
namespace {

constexpr int kWaitMilliseconds = testing::kGenerousMilliseconds;

// Polls the condition every 2 ms and returns false once the generous deadline has passed without
// it holding.
template <typename Condition>
bool WaitUntil(Condition condition) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMilliseconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// The data is the address of the std::function that OnMainThread received; it is cast back and
// called on the UI thread.
intptr_t RunFunction(intptr_t data) {
  (*reinterpret_cast<const std::function<void()>*>(data))();
  return 0;
}

}  // namespace

std::string A(const char16_t* text) { return WideToAnsi(text); }
std::u16string W(const std::string& text) { return AnsiToWide(text); }

void MainWindowFixture::SetUp() {
  ResetTaskState();
  session_ = std::make_unique<MainWindowSession>();
  ASSERT_TRUE(session_->Ready()) << "the main window did not come up from " ZUVOLA_DIST_DIR;
  // The dialog count is taken after the session is up, so MessageTexts reports only dialogs opened
  // by the test itself.
  dialogsBefore_ = XAuto_GetDialogCount();
  WaitIdle();
}

void MainWindowFixture::TearDown() {
  // The session goes first, then the welcome thread is joined, and the task state is reset again
  // so the next test starts from empty lists.
  session_.reset();
  if (welcomeThread_.joinable()) welcomeThread_.join();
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
  // The empty view is hidden and the list area shown, then layout and redraw are forced so the new
  // visibility is measured and drawn before anything is read.
  XEle_ShowEle(XC_GetObjectByID(Main(), emptyViewId), FALSE);
  XEle_ShowEle(XC_GetObjectByID(Main(), listAreaId), TRUE);
  XWnd_AdjustLayout(Main());
  XWnd_RedrawWnd(Main(), TRUE);
}

void MainWindowFixture::AddThroughPageButton(int buttonId, const std::string& path) {
  // The answer is queued before the click, so the file dialog that the click opens takes this path
  // instead of waiting for a user.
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
  // At most 256 on-screen rows are read; a negative count from the call leaves an empty vector.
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
    // Only message boxes count; file and folder dialogs recorded in the same log are skipped.
    if (XAuto_GetDialogValue(index, XAUTO_FIELD_KIND) != XAUTO_MESSAGE_BOX) continue;
    char16_t buffer[512] = {};
    XAuto_GetDialogText(index, XAUTO_FIELD_TEXT, buffer, 512);
    texts.push_back(A(buffer));
  }
  return texts;
}

bool MakePdf(const std::string& path) {
  // Builds a one-page PDF whose content stream fills a 160 by 160 rectangle at 20,20 in blue.
  return platform::WriteWholeFile(path, zuvola::testing::PagesPdf({zuvola::testing::Stream("", "0 0 1 rg 20 20 160 160 re f")}));
}

}  // namespace zuvola::tasks_test
