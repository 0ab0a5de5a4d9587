// The kit as a whole: start, message loops, object tests and calls onto the initialising thread.
#include <atomic>
#include <chrono>
#include <memory>

#include "kit_thread.h"
#include "thread_queue.h"
#include "window.h"

using namespace zuvola::kit;

namespace {

// The queue of the thread that called XInitXCGUI: XC_CallUiThread runs its functions there.
std::mutex uiThreadMutex;
std::shared_ptr<ThreadQueue> uiThreadQueue;

std::shared_ptr<ThreadQueue> UiThreadQueue() {
  std::lock_guard lock(uiThreadMutex);
  return uiThreadQueue;
}

}  // namespace

XC_API BOOL XInitXCGUI(const char16_t*) {
  if (!EnsureKitRunning()) return FALSE;
  std::lock_guard lock(uiThreadMutex);
  uiThreadQueue = CurrentThreadQueue();
  return TRUE;
}

// Returns when the calling thread has no window left: at once when it has none.
XC_API void XRunXCGUI(void) {
  auto queue = CurrentThreadQueue();
  queue->PumpUntil([&] { return queue->windowCount.load() <= 0; });
}

// On the initialising thread this ends the kit's session: every window and picture is released (without destroy
// events) and every thread's XRunXCGUI returns. On any other thread it does nothing, so that a window thread that
// finished its loop cannot take the other threads' windows with it.
XC_API void XExitXCGUI(void) {
  auto own = CurrentThreadQueue();
  if (own != UiThreadQueue()) return;
  OnKit([] { RunResetHooks(); });
  {
    std::lock_guard lock(uiThreadMutex);
    uiThreadQueue.reset();
  }
  for (auto& queue : AllThreadQueues()) queue->Wake();
}

XC_API BOOL XC_IsHXCGUI(HXCGUI hXCGUI, int nType) {
  if (hXCGUI == nullptr) return FALSE;
  return OnKit([&] {
    KitObject* object = LookupObject(hXCGUI);
    return object != nullptr && object->IsOfType(nType) ? TRUE : FALSE;
  });
}

XC_API intptr_t XC_CallUiThread(XC_UiThreadFunction pCall, intptr_t data) {
  auto target = UiThreadQueue();
  if (pCall == nullptr || target == nullptr) return 0;
  auto own = CurrentThreadQueue();
  if (target == own) return pCall(data);
  // The caller goes on dispatching its own kit messages while it waits, so two window threads calling each other
  // cannot lock up. When the initialising thread ends the kit's session before it got to the call, the call will
  // never run there: the caller then stops waiting with 0, and the function stays unrun even if that thread pumps
  // again later.
  enum : int { kPending, kTaken, kAbandoned };
  struct Call {
    std::atomic<int> state{kPending};
    std::atomic<bool> done{false};
    intptr_t result = 0;
  };
  auto call = std::make_shared<Call>();
  target->Post([call, pCall, data, own] {
    int expected = kPending;
    if (!call->state.compare_exchange_strong(expected, kTaken)) return;
    call->result = pCall(data);
    call->done.store(true);
    own->Wake();
  });
  own->PumpUntil([&] {
    if (call->done.load()) return true;
    if (UiThreadQueue() == target) return false;
    int expected = kPending;
    return call->state.compare_exchange_strong(expected, kAbandoned);
  });
  return call->done.load() ? call->result : 0;
}

XC_API BOOL XC_WaitMessages(int64_t milliseconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max<int64_t>(0, milliseconds));
  CurrentThreadQueue()->PumpUntilDeadline(deadline);
  return TRUE;
}

XC_API int XC_ProcessMessages(void) { return CurrentThreadQueue()->ProcessPending(); }

// Only stored: registering does not start the kit.
XC_API void XC_SetDisplayLostHandler(XC_DisplayLostFunction pFun) { SetDisplayLostHandler(pFun); }
