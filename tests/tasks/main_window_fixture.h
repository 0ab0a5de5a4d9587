// A test fixture that builds Zuvola's real main window, with every handler registered, exactly as the program does,
// and lets a test drive it through the kit's automation as a user would.
//
// Use: derive a test from MainWindowFixture (TEST_F(MyTest, ...) with `class MyTest : public MainWindowFixture {}`)
// and link the target `main_window_fixture`. SetUp empties every task list, then starts a MainWindowSession (see its
// header): BuildMainWindow runs on a thread that plays the start-up thread, and the window stays hidden as after
// start. TearDown ends the session (the windows are released without their destroy handlers, so the process lives
// on) and empties the lists again.
//
//   ChoosePage(2);                                   // the navigation's "图片压缩", as the user selects it
//   AppendItems(ImageFamily(), {NewImage("a.png")}); // items straight into the list, then the view's rebuild
//   AddThroughPageButton(42, "/path/b.png");         // the page's add button with the file dialog's answer queued
//   int row = RowsOnScreen(Tree(37)).at(0);
//   ClickRowObject(Tree(37), row, kRowDeleteButton);  // a row's button, as the user clicks it
//   Cell(ImageListAdapter, row, u"index");
//
// StartWelcomeWindow() also runs the welcome window on a thread of its own, for its add-file button. Media files
// for the adders come from the jobs tests' helpers (MakeClip, MakePicture, ScratchFolder) and MakePdf below.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/shell_globals.h"
#include "main_window_session.h"
#include "tasks/list_family.h"
#include "tasks/list_views.h"
#include "tasks/task_state.h"
#include "xcgui.h"
#include "xcgui_automation.h"

namespace zuvola::tasks_test {

class MainWindowFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  HWINDOW Main() const { return MainWindow.load(); }
  HELE Element(int id) const { return XAuto_FindElement(Main(), id); }
  HELE Tree(int treeId) const { return Element(treeId); }

  // Runs function on the main window's thread and waits for it, as a handler of that window runs.
  void OnMainThread(const std::function<void()>& function);
  // Waits until every thread with kit messages has carried them out.
  void WaitIdle();

  // Selects a navigation item (1 video, 2 image, 3 PDF, 4 Word, 5 PPT, 6 about) as the user does.
  void ChoosePage(int navigationItem);
  // Shows the main window, as the welcome window's add-file button does, so that its rows are built.
  void ShowMain();

  // Appends copies of the items to the family's list, rebuilds its view and shows its list area in place of the
  // empty view, on the main window's thread, as an add does.
  template <typename Item>
  void AppendItems(const ListFamily<Item>& family, const std::vector<Item>& items) {
    for (const Item& item : items) family.list.Append(item);
    OnMainThread([&] {
      family.refresh();
      ShowListArea(family.emptyViewId, family.listAreaId);
    });
    WaitIdle();
  }

  // Clicks the button with that id after queueing the file dialog's (or folder browser's) answer; "" cancels.
  void AddThroughPageButton(int buttonId, const std::string& path);
  void AddFolderThroughButton(const std::string& folder);

  // Runs the welcome window on a thread of its own; it is found by its layout's name.
  HWINDOW StartWelcomeWindow();

  // The ids of the rows whose objects exist, in the order shown; a cell of a row, read from the adapter.
  std::vector<int> RowsOnScreen(HELE tree);
  std::string Cell(HXCGUI adapter, int row, const char16_t* key);
  // The row's template object, and its text read through the automation.
  HXCGUI RowObject(HELE tree, int row, int objectId);
  std::string RowObjectText(HELE tree, int row, int objectId);
  // Clicks a row's object as the user does (a check button toggles) and waits until the handlers have run.
  void ClickRowObject(HELE tree, int row, int objectId);

  // The message boxes shown since SetUp, by their text.
  std::vector<std::string> MessageTexts();

 private:
  void ShowListArea(int emptyViewId, int listAreaId);

  std::unique_ptr<MainWindowSession> session_;
  std::thread welcomeThread_;
  int dialogsBefore_ = 0;
};

// A small valid PDF of one page; true when written.
bool MakePdf(const std::string& path);

// A kit text as UTF-8, and UTF-8 as a kit text.
std::string A(const char16_t* text);
std::u16string W(const std::string& text);

}  // namespace zuvola::tasks_test
