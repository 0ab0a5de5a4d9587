// The kit's threads: handlers on the window's owner thread, message loops, calls onto the initialising thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "common/message_pump.h"
#include "kit_test_support.h"
#include "../support/waiting.h"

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
  ASSERT_TRUE(XAuto_WaitIdle(window, testing::kGenerousMilliseconds));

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
  ASSERT_TRUE(XAuto_WaitIdle(window, testing::kGenerousMilliseconds));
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
  XAuto_WaitIdle(nullptr, testing::kGenerousMilliseconds);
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

// Fails the test when a counter stops moving for too long. A thread left asleep by a lost wake-up never comes
// back, so the test could not fail by itself: the watchdog reports the hang and ends the program.
class Watchdog {
 public:
  Watchdog(const std::atomic<int>& progress, std::chrono::seconds stall)
      : thread_([this, &progress, stall] {
          std::unique_lock lock(mutex_);
          int last = progress.load();
          auto lastMove = std::chrono::steady_clock::now();
          while (!stopped_) {
            stop_.wait_for(lock, std::chrono::milliseconds(100));
            int now = progress.load();
            if (now != last) {
              last = now;
              lastMove = std::chrono::steady_clock::now();
            } else if (!stopped_ && std::chrono::steady_clock::now() - lastMove > stall) {
              ADD_FAILURE() << "hung: no progress for " << stall.count() << " s, stuck at " << now;
              std::fflush(stdout);
              std::_Exit(1);
            }
          }
        }) {}
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    stop_.notify_all();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable stop_;
  bool stopped_ = false;
  std::thread thread_;
};

intptr_t Echo(intptr_t data) { return data; }

// Every wait through the kit sleeps until it is woken: a worker handing a call to the initialising thread, and that
// thread in its loop until its last window goes. Many such hand-offs from several threads at once all come back.
TEST(KitThreads, ManyCallsFromSeveralThreadsOntoTheInitialisingThreadAllComeBack) {
  ASSERT_TRUE(XInitXCGUI(u"f"));
  constexpr int kThreads = 4;
  constexpr int kCalls = 3000;
  constexpr int kRounds = 3;
  std::atomic<int> progress{0};
  std::atomic<int> wrong{0};
  Watchdog watchdog(progress, std::chrono::seconds(testing::kGenerousSeconds));
  for (int round = 0; round < kRounds; ++round) {
    HWINDOW window = XC_LoadLayout(W(LayoutPath("controls.xml")).c_str(), nullptr);
    ASSERT_NE(window, nullptr);
    std::atomic<int> running{kThreads};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
      workers.emplace_back([&, t] {
        for (int i = 0; i < kCalls; ++i) {
          intptr_t sent = t * kCalls + i + 1;
          if (XC_CallUiThread(&Echo, sent) != sent) ++wrong;
          ++progress;
        }
        if (--running == 0) XAuto_CloseWindow(window);
      });
    }
    XRunXCGUI();  // returns once the last worker has closed the window
    for (auto& worker : workers) worker.join();
    ++progress;
  }
  EXPECT_EQ(progress.load(), kRounds * (kThreads * kCalls + 1));
  EXPECT_EQ(wrong.load(), 0);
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

  // A click from another thread during the wait is handled inside it, and the wait still lasts its time. The other
  // thread clicks once a call it handed over has run inside the wait. A busy machine may hold that thread back until
  // the wait is over: the click is then handled afterwards, and the round is tried again with a longer wait.
  std::vector<Call> seen;
  for (int interval = 300; seen.empty(); interval *= 2) {
    ASSERT_LE(interval, 300 * 64) << "no click ever came during a wait";
    std::thread clicker([&] {
      XC_CallUiThread([](intptr_t) -> intptr_t { return 0; }, 0);
      XAuto_Click(button);
    });
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(WaitPumpingMessages(interval, 0));
    auto waited = std::chrono::steady_clock::now() - start;
    clicker.join();
    EXPECT_GE(waited, std::chrono::milliseconds(interval));
    seen = TakeCalls();
    if (seen.empty()) {
      ASSERT_TRUE(XAuto_WaitIdle(nullptr, testing::kGenerousMilliseconds));
      ASSERT_EQ(TakeCalls().size(), 1u) << "the click was lost";
    }
  }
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
