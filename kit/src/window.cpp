/*
 * Manages top-level windows. Each Window owns a WindowView widget, a client element that is always
 * first in its element list, and the elements adopted after it; a process-wide list records every
 * live window. Closing hides the view at once and posts WM_DESTROY to the owner thread; only after
 * those handlers return does the kit thread destroy the window and lower the owner's window count.
 * The exported XWnd_ functions run on the kit thread through OnKit and resolve the handle with
 * Lookup, so a stale handle does nothing.
 */
#include "window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>

#include "kit_thread.h"
#include "text.h"
#include "thread_queue.h"

namespace zuvola::kit {
namespace {

// DestroyWindow erases the window from the list through its destructor, so each pass shrinks the
// list by one until it is empty.
const bool resetRegistered = (AddResetHook([] {
                                while (!AllWindows().empty()) DestroyWindow(AllWindows().back());
                              }),
                              true);

}  // namespace

std::vector<Window*>& AllWindows() {
  // The list is never deleted, so it stays valid however late a destructor reaches it.
  static auto* windows = new std::vector<Window*>();
  return *windows;
}

WindowView::WindowView(Window* window) : QWidget(nullptr), window_(window) {}

void WindowView::paintEvent(QPaintEvent*) { window_->NotePainted(); }

void WindowView::resizeEvent(QResizeEvent*) { window_->AdjustLayout(); }

// Maximised or restored, the window shows or hides its grips: a maximised window has no edges to drag. The size
// change that comes with it lays the elements out (resizeEvent).
void WindowView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::WindowStateChange) window_->UpdateEdges();
  QWidget::changeEvent(event);
}

void WindowView::closeEvent(QCloseEvent* event) {
  // Ignoring the event keeps Qt from closing the widget itself; destruction waits for the owner
  // thread's WM_DESTROY handlers.
  event->ignore();
  window_->Close();
}

Window::Window(std::shared_ptr<ThreadQueue> owner, QString layoutFile)
    : KitObject(XC_WINDOW), owner_(std::move(owner)), layoutFile_(std::move(layoutFile)), view_(new WindowView(this)) {
  // The client has no parent element; FindById skips it, so no lookup by id returns it.
  auto client = std::make_unique<Element>(XC_ELE, this, nullptr);
  client_ = client.get();
  elements_.push_back(std::move(client));
  edges_ = std::make_unique<WindowEdges>(view_);
  view_->resize(400, 300);
  AllWindows().push_back(this);
  // The matching decrement is in DestroyWindow, after the window is deleted.
  owner_->windowCount.fetch_add(1);
}

Window::~Window() {
  // The views go first (Qt deletes the children with the window's widget), then the element objects.
  delete view_;
  view_ = nullptr;
  while (!elements_.empty()) elements_.pop_back();
  auto& all = AllWindows();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void Window::Adopt(std::unique_ptr<Element> element) { elements_.push_back(std::move(element)); }

// This is a linear search: when ids repeat, the earliest adopted element wins.
Element* Window::FindById(int id) const {
  for (const auto& element : elements_) {
    if (element.get() != client_ && element->id == id) return element.get();
  }
  return nullptr;
}

bool Window::ApplyAttribute(const QString& name, const QString& value) {
  // This parses "w,h", and a missing or non-numeric part becomes 0: "640,480" gives 640×480, while
  // "640" gives 640×0.
  auto pair = [&](QSize& size) {
    QStringList parts = value.split(QLatin1Char(','));
    size = QSize(parts.value(0).toInt(), parts.value(1).toInt());
  };
  if (name == QLatin1String("width")) {
    view_->resize(value.toInt(), view_->height());
  } else if (name == QLatin1String("height")) {
    view_->resize(view_->width(), value.toInt());
  } else if (name == QLatin1String("minsize")) {
    QSize size;
    pair(size);
    view_->setMinimumSize(size);
    edges_->Update();
  } else if (name == QLatin1String("title")) {
    view_->setWindowTitle(value);
  } else if (name == QLatin1String("frameless")) {
    view_->setWindowFlag(Qt::FramelessWindowHint, value == QLatin1String("true"));
    edges_->Update();
  } else {
    // Unknown names fall through to the client element, whose result tells the caller whether the
    // name was used.
    return client_->ApplyAttribute(name, value);
  }
  return true;
}

void Window::AdjustLayout() {
  // The client fills the whole view before the grips are placed on top of it.
  client_->view()->setGeometry(view_->rect());
  client_->AdjustLayout();
  edges_->Update();
}

void Window::UpdateEdges() { edges_->Update(); }

void Window::Redraw(bool immediate) {
  // Elements only queue their redraws; the window's flag alone chooses between a synchronous
  // repaint and a queued update.
  for (const auto& element : elements_) element->Redraw(false);
  if (immediate) {
    view_->repaint();
  } else {
    view_->update();
  }
}

void Window::Show(int command) {
  switch (command) {
    case SW_HIDE: view_->hide(); break;
    case SW_MINIMIZE: view_->showMinimized(); break;
    case SW_MAXIMIZE: view_->showMaximized(); break;
    case SW_RESTORE:
    case SW_SHOWNORMAL: view_->showNormal(); break;
    // Any command not listed here simply shows the window.
    default: view_->show(); break;
  }
}

void Window::Close() {
  // A second close, for example a repeated close event, is ignored while the first is still
  // pending.
  if (closing_) return;
  closing_ = true;
  view_->hide();
  HWINDOW self = handle();
  auto owner = owner_;
  // The callback captures the handle rather than the pointer, and Lookup returns null if the
  // window has already been destroyed by then.
  PostEvent(owner_, self, WM_DESTROY, EventShape::FlagOnly, HandlersFor(WM_DESTROY), 0, [self, owner](BOOL) {
    OnKit([self] {
      if (auto* window = Lookup<Window>(self)) DestroyWindow(window);
    });
  });
}

void Window::RaiseWindowEvent(int event) {
  PostEvent(owner_, handle(), event, EventShape::FlagOnly, HandlersFor(event), 0);
}

void Window::NotePainted() {
  // Each paint of a shown window tells its handlers; while one notice waits unhandled no second one is queued.
  if (!view_->isVisible() || paintedEventPending_ || !HasHandler(XWM_WINDPROC_PAINT_END)) return;
  paintedEventPending_ = true;
  HWINDOW self = handle();
  PostEvent(owner_, self, XWM_WINDPROC_PAINT_END, EventShape::FlagOnly, HandlersFor(XWM_WINDPROC_PAINT_END), 0,
            [self](BOOL) {
              PostToKit([self] {
                // Clearing the flag on the kit thread lets the next paint post a new notice.
                if (auto* window = Lookup<Window>(self)) window->paintedEventPending_ = false;
              });
            });
}

void DestroyWindow(Window* window) {
  // The owner is copied before the delete, because the window's own reference goes with it.
  auto owner = window->owner();
  delete window;
  owner->windowCount.fetch_sub(1);
  // This wakes the owner thread so that it sees the lowered window count.
  owner->Wake();
}

}  // namespace zuvola::kit

using namespace zuvola::kit;

XC_API void XWnd_AdjustLayout(HWINDOW hWindow) {
  OnKit([&] {
    if (auto* window = Lookup<Window>(hWindow)) window->AdjustLayout();
  });
}

XC_API void XWnd_RedrawWnd(HWINDOW hWindow, BOOL bImmediate) {
  OnKit([&] {
    if (auto* window = Lookup<Window>(hWindow)) window->Redraw(bImmediate != FALSE);
  });
}

XC_API BOOL XWnd_RegEventC(HWINDOW hWindow, int nEvent, void* pFun) {
  return OnKit([&] {
    auto* window = Lookup<Window>(hWindow);
    // A null handler is rejected without registering anything.
    if (window == nullptr || pFun == nullptr) return FALSE;
    window->AddHandler(nEvent, pFun, false);
    return TRUE;
  });
}

XC_API void XWnd_SetMinimumSize(HWINDOW hWindow, int width, int height) {
  OnKit([&] {
    if (auto* window = Lookup<Window>(hWindow)) {
      window->view()->setMinimumSize(width, height);
      window->UpdateEdges();  // a window with a minimum size gets its grips
    }
  });
}

XC_API void XWnd_SetTransparentAlpha(HWINDOW hWindow, unsigned char alpha) {
  OnKit([&] {
    // Alpha 0–255 maps to opacity 0.0–1.0, so 128 gives about 0.50.
    if (auto* window = Lookup<Window>(hWindow)) window->view()->setWindowOpacity(alpha / 255.0);
  });
}

XC_API BOOL XWnd_ShowWindow(HWINDOW hWindow, int nCmdShow) {
  return OnKit([&] {
    auto* window = Lookup<Window>(hWindow);
    if (window == nullptr) return FALSE;
    window->Show(nCmdShow);
    return TRUE;
  });
}
