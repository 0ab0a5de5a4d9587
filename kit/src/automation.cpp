// The automation interface: acting as the user and reading what the kit shows, for tests and end-to-end runs.
#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <thread>

#include "adapters.h"
#include "button.h"
#include "dialogs.h"
#include "kit_thread.h"
#include "rich_edit.h"
#include "sliders.h"
#include "text.h"
#include "thread_queue.h"
#include "window.h"
#include "xcgui_automation.h"

using namespace zuvola::kit;

namespace {

// Runs the action on the kit's thread with the handle resolved as T. A handle that Lookup<T> does
// not resolve gives FALSE without running the action; otherwise the action's bool becomes TRUE or
// FALSE.
template <typename T, typename F>
BOOL WithElement(HELE handle, F&& action) {
  return OnKit([&] {
    auto* element = Lookup<T>(handle);
    if (element == nullptr) return FALSE;
    return action(*element) ? TRUE : FALSE;
  });
}

// Maps the element's origin up into the top-level view's coordinates. For example, an element at
// (10,40) inside a panel at (5,5) starts at (15,45); the size stays the view's own.
QRect RectInWindow(Element& element) {
  QPoint topLeft = element.view()->mapTo(element.window()->view(), QPoint(0, 0));
  return QRect(topLeft, element.view()->size());
}

}  // namespace

XC_API HWINDOW XAuto_FindWindow(const char16_t* pNameOrTitle) {
  QString name = FromWide(pNameOrTitle);
  return OnKit([&]() -> HWINDOW {
    // The first window whose layout file name or title equals the text wins, in the order
    // AllWindows gives them; with no match the result is nullptr.
    for (Window* window : AllWindows()) {
      if (window->layoutFile() == name || window->view()->windowTitle() == name) return window->handle();
    }
    return nullptr;
  });
}

XC_API HELE XAuto_FindElement(HWINDOW hWindow, int nID) { return XC_GetObjectByID(hWindow, nID); }

XC_API BOOL XAuto_Click(HELE hEle) {
  // Goes through the same path as a real click, so check toggling, events and the button's window
  // action all happen.
  return WithElement<Button>(hEle, [](Button& button) {
    button.ClickAsUser();
    return true;
  });
}

XC_API BOOL XAuto_SetCheck(HELE hEle, BOOL bCheck) {
  // For a radio button, FALSE is ignored by SetCheckedAsUser, yet the call still reports TRUE
  // because the handle was a button.
  return WithElement<Button>(hEle, [&](Button& button) {
    button.SetCheckedAsUser(bCheck != FALSE);
    return true;
  });
}

XC_API BOOL XAuto_TypeText(HELE hEle, const char16_t* pText) {
  QString text = FromWide(pText);
  return WithElement<RichEdit>(hEle, [&](RichEdit& edit) {
    edit.TypeAsUser(text);
    return true;
  });
}

XC_API BOOL XAuto_MoveSlider(HELE hEle, int pos) {
  return WithElement<SliderBar>(hEle, [&](SliderBar& slider) {
    slider.MoveAsUser(pos);
    return true;
  });
}

XC_API BOOL XAuto_HoverElement(HELE hEle, BOOL bOver) {
  // Button overrides both calls, so on a button this also changes its mouse state and look.
  return WithElement<Element>(hEle, [&](Element& element) {
    if (bOver) {
      element.MouseEnter();
    } else {
      element.MouseLeave();
    }
    return true;
  });
}

XC_API BOOL XAuto_CloseWindow(HWINDOW hWindow) {
  return OnKit([&] {
    auto* window = Lookup<Window>(hWindow);
    if (window == nullptr) return FALSE;
    window->Close();
    return TRUE;
  });
}

XC_API BOOL XAuto_ResizeWindow(HWINDOW hWindow, int width, int height) {
  return OnKit([&] {
    auto* window = Lookup<Window>(hWindow);
    if (window == nullptr) return FALSE;
    // Qt keeps a window's size within its minimum and maximum, as it does for the user's drag.
    window->view()->resize(width, height);
    return TRUE;
  });
}

XC_API int XAuto_GetText(HXCGUI hObject, char16_t* pOut, int nOutLen) {
  // The window case is tried first, so a window handle gives its title. Any other handle gives the
  // element's Text(), or empty text when it is neither.
  QString text = OnKit([&] {
    if (auto* window = Lookup<Window>(hObject)) return window->view()->windowTitle();
    auto* element = Lookup<Element>(hObject);
    return element != nullptr ? element->Text() : QString();
  });
  return CopyToBuffer(text, pOut, nOutLen);
}

XC_API int XAuto_GetShownText(HXCGUI hObject, char16_t* pOut, int nOutLen) {
  QString text = OnKit([&] {
    auto* element = Lookup<Element>(hObject);
    return element != nullptr ? element->ShownText() : QString();
  });
  return CopyToBuffer(text, pOut, nOutLen);
}

XC_API int XAuto_GetToolTip(HXCGUI hObject, char16_t* pOut, int nOutLen) {
  QString text = OnKit([&] {
    auto* element = Lookup<Element>(hObject);
    return element != nullptr ? element->view()->toolTip() : QString();
  });
  return CopyToBuffer(text, pOut, nOutLen);
}

XC_API BOOL XAuto_IsChecked(HELE hEle) { return XBtn_IsCheck(hEle); }

XC_API int XAuto_GetState(HELE hEle) {
  return OnKit([&] {
    auto* element = Lookup<Element>(hEle);
    return element != nullptr ? element->DrawState() : 0;
  });
}

XC_API BOOL XAuto_IsVisible(HXCGUI hObject) {
  return OnKit([&] {
    // A window handle is answered from Qt's visibility alone.
    if (auto* window = Lookup<Window>(hObject)) return window->view()->isVisible() ? TRUE : FALSE;
    auto* element = Lookup<Element>(hObject);
    if (element == nullptr) return FALSE;
    // Shown all the way up, whether or not the window itself is on the screen yet.
    for (Element* e = element; e != nullptr; e = e->parent()) {
      if (!e->shown()) return FALSE;
    }
    // Even when every element up the chain is shown, the answer stays FALSE while the window's
    // view is not visible.
    return element->window()->view()->isVisible() ? TRUE : FALSE;
  });
}

XC_API BOOL XAuto_GetRect(HXCGUI hObject, RECT* pRect) {
  if (pRect == nullptr) return FALSE;
  QRect rect;
  BOOL found = OnKit([&] {
    // A window gives Qt's geometry of its view, while an element gives its rect within its window.
    if (auto* window = Lookup<Window>(hObject)) {
      rect = window->view()->geometry();
      return TRUE;
    }
    auto* element = Lookup<Element>(hObject);
    if (element == nullptr) return FALSE;
    rect = RectInWindow(*element);
    return TRUE;
  });
  *pRect = RECT{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
  return found;
}

XC_API int XAuto_GetLayoutWidth(HELE hEle) {
  return OnKit([&] {
    auto* element = Lookup<Element>(hEle);
    // Any width that is not fixed, like an unknown handle, gives -1.
    if (element == nullptr || element->width.type != XC_LAYOUT_SIZE_FIXED) return -1;
    return element->width.pixels;
  });
}

XC_API int XAuto_GetPos(HELE hEle) {
  return OnKit([&] {
    // A slider handle is tried before a progress bar. Neither gives 0, which cannot be told apart
    // from a position of 0.
    if (auto* slider = Lookup<SliderBar>(hEle)) return slider->position();
    if (auto* bar = Lookup<ProgressBar>(hEle)) return bar->position();
    return 0;
  });
}

XC_API int XAuto_GetAnimationFrameCount(HELE hEle) {
  return OnKit([&] {
    auto* button = Lookup<Button>(hEle);
    return button != nullptr ? button->frameCount() : 0;
  });
}

XC_API void XAuto_QueueMessageBoxAnswer(int result) {
  // Answers are appended, so they stay in the order they were queued.
  OnKit([&] { Dialogs().boxAnswers.push_back(result); });
}

XC_API void XAuto_QueuePathAnswer(int kind, const char16_t* pPath) {
  QString path = FromWide(pPath);
  // Each kind keeps its own list of paths, kept apart by the map's key.
  OnKit([&] { Dialogs().pathAnswers[kind].push_back(path); });
}

XC_API int XAuto_GetDialogCount(void) {
  return OnKit([] { return static_cast<int>(Dialogs().records.size()); });
}

XC_API int XAuto_GetDialogText(int index, int field, char16_t* pOut, int nOutLen) {
  QString text = OnKit([&] {
    auto& records = Dialogs().records;
    // An index out of range, like an unknown field, gives empty text.
    if (index < 0 || index >= static_cast<int>(records.size())) return QString();
    const DialogRecord& record = records[index];
    switch (field) {
      case XAUTO_FIELD_TEXT: return record.text;
      case XAUTO_FIELD_CAPTION: return record.caption;
      case XAUTO_FIELD_FILTER: return record.filter;
      case XAUTO_FIELD_ANSWER: return record.answer;
      case XAUTO_FIELD_WORDS: return record.words;
      case XAUTO_FIELD_FILE_LIST: return FileListTexts(record);
      default: return QString();
    }
  });
  return CopyToBuffer(text, pOut, nOutLen);
}

XC_API int XAuto_GetDialogValue(int index, int field) {
  return OnKit([&] {
    auto& records = Dialogs().records;
    // An index out of range or an unknown field gives -1. Yes-or-no fields come back as 1 or 0.
    if (index < 0 || index >= static_cast<int>(records.size())) return -1;
    const DialogRecord& record = records[index];
    switch (field) {
      case XAUTO_FIELD_KIND: return record.kind;
      case XAUTO_FIELD_FLAGS: return record.flags;
      case XAUTO_FIELD_RESULT: return record.result;
      case XAUTO_FIELD_ANSWERED_BY_QUEUE: return record.answeredByQueue ? 1 : 0;
      case XAUTO_FIELD_OPEN: return DialogOpen(record) ? 1 : 0;
      case XAUTO_FIELD_CUT_COLUMNS: return CutFileListColumns(record);
      default: return -1;
    }
  });
}

XC_API int XAuto_CloseDialogs(void) {
  return OnKit([] { return CloseOpenDialogs(); });
}

XC_API BOOL XAuto_SaveWindowPng(HWINDOW hWindow, const char16_t* pFileName) {
  QString path = FromWide(pFileName);
  return OnKit([&] {
    auto* window = Lookup<Window>(hWindow);
    if (window == nullptr) return FALSE;
    // grab() renders the window's view into a pixmap. FALSE comes from an unknown window or a
    // failed save.
    return window->view()->grab().save(path, "PNG") ? TRUE : FALSE;
  });
}

XC_API BOOL XAuto_WaitIdle(HWINDOW hWindow, int timeoutMilliseconds) {
  std::shared_ptr<ThreadQueue> target;
  // With a window, only the queue of the thread that owns it is checked, and an unknown window
  // fails at once. A null window checks every thread's queue.
  if (hWindow != nullptr) {
    target = OnKit([&] {
      auto* window = Lookup<Window>(hWindow);
      return window != nullptr ? window->owner() : std::shared_ptr<ThreadQueue>();
    });
    if (target == nullptr) return FALSE;
  }
  auto own = CurrentThreadQueue();
  // A timeout of zero or less puts the deadline in the past, so the loop never runs and the result
  // is FALSE.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
  // Idle twice in a row with a full round trip through the kit in between: nothing was in flight between them.
  int calmRounds = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    // Each round first delivers pending adapter notices and Qt's posted events on the kit's
    // thread, so work still in flight turns into queued messages the idle checks can see.
    OnKit([] {
      FlushAdapterNotices();
      QCoreApplication::sendPostedEvents();
    });
    // The caller's own queue is idle when it had nothing waiting; the caller itself is busy right here.
    bool idle = own->ProcessPending() == 0;
    if (target != nullptr) {
      // The caller's own queue counts as idle here because ProcessPending just emptied it.
      idle = idle && (target == own || target->IsIdle());
    } else {
      for (auto& queue : AllThreadQueues()) idle = idle && (queue == own || queue->IsIdle());
    }
    // Two idle rounds in a row return TRUE. With idle, busy, idle, the busy round resets the
    // count, so two more idle rounds are needed.
    calmRounds = idle ? calmRounds + 1 : 0;
    if (calmRounds >= 2) return TRUE;
    // Only a busy round sleeps; an idle round repeats at once to confirm the calm.
    if (!idle) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return FALSE;
}
