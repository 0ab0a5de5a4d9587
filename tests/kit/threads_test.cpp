// The kit's threads: handlers on the window's owner thread, message loops, calls onto the initialising thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>

#include "common/message_pump.h"
#include "kit_test_support.h"

namespace zuvola::kit_test {
namespace {

struct Call {
  int event;
  std::thread::id thread;
  HXCGUI element;
  long value;
};

std::mutex callsMutex;
std::vector<Call> calls;

void Note(int event, HXCGUI element, long value) {
  std::lock_guard lock(callsMutex);
  calls.push_back({event, std::this_thread::get_id(), element, value});
}

std::vector<Call> TakeCalls() {
  std::lock_guard lock(callsMutex);
  return std::exchange(calls, {});
}

int OnClick(BOOL*) { Note(XE_BNCLICK, nullptr, 0); return 0; }
int OnCheckWithElement(HELE element, BOOL checked, BOOL*) { Note(XE_BUTTON_CHECK, element, checked); return 0; }
int OnSlider(int position, BOOL*) { Note(XE_SLIDERBAR_CHANGE, nullptr, position); return 0; }
int OnEditChanged(BOOL*) { Note(XE_RICHEDIT_CHANGE, nullptr, 0); return 0; }
int OnMouseStay(BOOL*) { Note(XE_MOUSESTAY, nullptr, 0); return 0; }
int OnDestroy(BOOL*) { Note(WM_DESTROY, nullptr, 0); return 0; }
int OnClickHandled(BOOL* handled) { Note(1000, nullptr, 0); *handled = TRUE; return 0; }

// A thread that loads the test window, registers the handlers and runs its kit loop until the window goes.
struct OwnerThread {
  std::promise<HWINDOW> loaded;
  std::atomic<bool> loopReturned{false};
  std::thread::id id;
  std::thread thread;

  OwnerThread() {
    thread = std::thread([this] {
      id = std::this_thread::get_id();
      HWINDOW window = XC_LoadLayout(W(LayoutPath("controls.xml")).c_str(), nullptr);
      XEle_RegEventC(XC_GetObjectByID(window, 20), XE_BNCLICK, reinterpret_cast<void*>(&OnClick));
      XEle_RegEventC1(XC_GetObjectByID(window, 24), XE_BUTTON_CHECK, reinterpret_cast<void*>(&OnCheckWithElement));
      XEle_RegEventC1(XC_GetObjectByID(window, 22), XE_BUTTON_CHECK, reinterpret_cast<void*>(&OnCheckWithElement));
      XEle_RegEventC1(XC_GetObjectByID(window, 21), XE_BUTTON_CHECK, reinterpret_cast<void*>(&OnCheckWithElement));
      XEle_RegEventC(XC_GetObjectByID(window, 31), XE_SLIDERBAR_CHANGE, reinterpret_cast<void*>(&OnSlider));
      XEle_RegEventC(XC_GetObjectByID(window, 30), XE_RICHEDIT_CHANGE, reinterpret_cast<void*>(&OnEditChanged));
      XRichEdit_EnableEvent_XE_RICHEDIT_CHANGE(XC_GetObjectByID(window, 30), TRUE);
      XEle_RegEventC(XC_GetObjectByID(window, 25), XE_MOUSESTAY, reinterpret_cast<void*>(&OnMouseStay));
      XWnd_RegEventC(window, WM_DESTROY, reinterpret_cast<void*>(&OnDestroy));
      loaded.set_value(window);
      XRunXCGUI();
      loopReturned = true;
    });
  }
  ~OwnerThread() {
    if (thread.joinable()) thread.join();
  }
};

TEST(KitThreads, HandlersRunOnTheOwnerThreadWithTheirEventsArgumentsAndTheLoopEndsWithTheWindow) {
  ASSERT_TRUE(XInitXCGUI(u"f"));
  TakeCalls();
  OwnerThread owner;
  HWINDOW window = owner.loaded.get_future().get();
  ASSERT_NE(window, nullptr);
  HELE check = XC_GetObjectByID(window, 24);
  HELE small = XC_GetObjectByID(window, 21);
  HELE middle = XC_GetObjectByID(window, 22);

  EXPECT_TRUE(XAuto_Click(XC_GetObjectByID(window, 20)));
  EXPECT_TRUE(XAuto_Click(check));
  EXPECT_TRUE(XAuto_Click(middle));
  EXPECT_TRUE(XAuto_MoveSlider(XC_GetObjectByID(window, 31), 77));
  EXPECT_TRUE(XAuto_TypeText(XC_GetObjectByID(window, 30), u"1280"));
  EXPECT_TRUE(XAuto_HoverElement(XC_GetObjectByID(window, 25), TRUE));
  ASSERT_TRUE(XAuto_WaitIdle(window, 5000));

  std::vector<Call> seen = TakeCalls();
  for (const Call& call : seen) EXPECT_EQ(call.thread, owner.id) << "event " << call.event;
  auto find = [&](int event, HXCGUI element) -> const Call* {
    for (const Call& call : seen) {
      if (call.event == event && (element == nullptr || call.element == element)) return &call;
    }
    return nullptr;
  };
  ASSERT_NE(find(XE_BNCLICK, nullptr), nullptr);
  ASSERT_NE(find(XE_BUTTON_CHECK, check), nullptr);
  EXPECT_EQ(find(XE_BUTTON_CHECK, check)->value, TRUE);
  // Choosing the middle radio button clears the one checked before, and both hear of it.
  ASSERT_NE(find(XE_BUTTON_CHECK, middle), nullptr);
  EXPECT_EQ(find(XE_BUTTON_CHECK, middle)->value, TRUE);
  ASSERT_NE(find(XE_BUTTON_CHECK, small), nullptr);
  EXPECT_EQ(find(XE_BUTTON_CHECK, small)->value, FALSE);
  EXPECT_FALSE(XBtn_IsCheck(small));
  ASSERT_NE(find(XE_SLIDERBAR_CHANGE, nullptr), nullptr);
  EXPECT_EQ(find(XE_SLIDERBAR_CHANGE, nullptr)->value, 77);
  EXPECT_NE(find(XE_RICHEDIT_CHANGE, nullptr), nullptr);
  EXPECT_NE(find(XE_MOUSESTAY, nullptr), nullptr);
  EXPECT_FALSE(owner.loopReturned);

  // The window's own close box: WM_DESTROY runs on the owner thread, and its loop returns.
  EXPECT_TRUE(XAuto_CloseWindow(window));
  owner.thread.join();
  EXPECT_TRUE(owner.loopReturned);
  seen = TakeCalls();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].event, WM_DESTROY);
  EXPECT_EQ(seen[0].thread, owner.id);
  EXPECT_FALSE(XC_IsHXCGUI(window, XC_WINDOW));
}

TEST(KitThreads, SettingControlsFromCodeRaisesNoEvent) {
  ASSERT_TRUE(XInitXCGUI(u"f"));
  TakeCalls();
  OwnerThread owner;
  HWINDOW window = owner.loaded.get_future().get();
  EXPECT_TRUE(XBtn_SetCheck(XC_GetObjectByID(window, 24), TRUE));
  EXPECT_TRUE(XBtn_SetCheck(XC_GetObjectByID(window, 22), TRUE));
  XSliderBar_SetPos(XC_GetObjectByID(window, 31), 12);
  XRichEdit_SetText(XC_GetObjectByID(window, 30), u"99");
  ASSERT_TRUE(XAuto_WaitIdle(window, 5000));
  EXPECT_TRUE(TakeCalls().empty());
  // The values are there all the same, and the radio group stays exclusive.
  EXPECT_TRUE(XBtn_IsCheck(XC_GetObjectByID(window, 24)));
  EXPECT_TRUE(XBtn_IsCheck(XC_GetObjectByID(window, 22)));
  EXPECT_FALSE(XBtn_IsCheck(XC_GetObjectByID(window, 21)));
  EXPECT_EQ(XAuto_GetPos(XC_GetObjectByID(window, 31)), 12);
  EXPECT_EQ(XRichEdit_GetTextLength(XC_GetObjectByID(window, 30)), 2);
  XAuto_CloseWindow(window);
}

TEST(KitThreads, AHandlerThatSetsTheHandledFlagStopsTheHandlersAfterIt) {
  ASSERT_TRUE(XInitXCGUI(u"f"));
  TakeCalls();
  HWINDOW window = XC_LoadLayout(W(LayoutPath("controls.xml")).c_str(), nullptr);
  HELE button = XC_GetObjectByID(window, 20);
  XEle_RegEventC(button, XE_BNCLICK, reinterpret_cast<void*>(&OnClickHandled));
  XEle_RegEventC(button, XE_BNCLICK, reinterpret_cast<void*>(&OnClick));
  XAuto_Click(button);
  // This thread owns the window, so nothing runs until it dispatches its messages.
  XAuto_WaitIdle(nullptr, 1000);
  std::vector<Call> seen = TakeCalls();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].event, 1000);
}

std::atomic<std::thread::id> uiCallThread;
intptr_t RecordUiThread(intptr_t data) {
  uiCallThread = std::this_thread::get_id();
  return data + 1;
}

TEST(KitThreads, CallUiThreadRunsOnTheInitialisingThreadAndReturnsItsResult) {
  ASSERT_TRUE(XInitXCGUI(u"f"));
  HWINDOW window = XC_LoadLayout(W(LayoutPath("controls.xml")).c_str(), nullptr);
  std::atomic<intptr_t> result{0};
  std::thread worker([&] {
    result = XC_CallUiThread(&RecordUiThread, 41);
    XAuto_CloseWindow(window);
  });
  XRunXCGUI();  // returns once the worker has closed the window
  worker.join();
  EXPECT_EQ(result.load(), 42);
  EXPECT_EQ(uiCallThread.load(), std::this_thread::get_id());
  // On the initialising thread itself the function runs at once.
  EXPECT_EQ(XC_CallUiThread(&RecordUiThread, 1), 2);
}

std::atomic<int> lateCalls{0};
intptr_t CountLateCall(intptr_t) { return ++lateCalls; }

TEST(KitThreads, ACallWaitingForTheInitialisingThreadEndsWithZeroWhenItsSessionEnds) {
  ASSERT_TRUE(XInitXCGUI(u"f"));
  std::atomic<intptr_t> result{-1};
  std::thread worker([&] { result = XC_CallUiThread(&CountLateCall, 0); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the call waits in the queue, never pumped
  XExitXCGUI();
  worker.join();
  EXPECT_EQ(result.load(), 0);
  // The abandoned call does not run when the thread pumps its messages afterwards.
  XC_ProcessMessages();
  EXPECT_EQ(lateCalls.load(), 0);
}

TEST(KitThreads, WaitingAndProcessingDispatchTheCallingThreadsMessages) {
  ASSERT_TRUE(XInitXCGUI(u"f"));
  TakeCalls();
  HWINDOW window = XC_LoadLayout(W(LayoutPath("controls.xml")).c_str(), nullptr);
  HELE button = XC_GetObjectByID(window, 20);
  XEle_RegEventC(button, XE_BNCLICK, reinterpret_cast<void*>(&OnClick));

  XAuto_Click(button);
  XC_CallUiThread([](intptr_t) -> intptr_t { return 0; }, 0);  // a round trip: the click is queued by now
  EXPECT_TRUE(TakeCalls().empty());
  ProcessPendingMessages();
  EXPECT_EQ(TakeCalls().size(), 1u);

  // A click from another thread during the wait is handled inside it, and the wait still lasts its time.
  std::thread clicker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    XAuto_Click(button);
  });
  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(WaitPumpingMessages(300, 0));
  auto waited = std::chrono::steady_clock::now() - start;
  clicker.join();
  EXPECT_GE(waited, std::chrono::milliseconds(300));
  std::vector<Call> seen = TakeCalls();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].thread, std::this_thread::get_id());
}

TEST(KitThreads, ExitOnTheInitialisingThreadEndsEveryThreadsLoop) {
  ASSERT_TRUE(XInitXCGUI(u"f"));
  OwnerThread owner;
  HWINDOW window = owner.loaded.get_future().get();
  // A window thread's own exit leaves the others alone.
  std::thread([] { XExitXCGUI(); }).join();
  EXPECT_TRUE(XC_IsHXCGUI(window, XC_WINDOW));
  XExitXCGUI();
  owner.thread.join();
  EXPECT_TRUE(owner.loopReturned);
  EXPECT_FALSE(XC_IsHXCGUI(window, XC_WINDOW));
}

}  // namespace
}  // namespace zuvola::kit_test
