// Windows: a top-level Qt widget with a client area that holds the window's elements.
#pragma once

#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

#include "element.h"
#include "events.h"
#include "objects.h"
#include "window_edges.h"

namespace zuvola::kit {

class ThreadQueue;
class Window;

class WindowView : public QWidget {
 public:
  explicit WindowView(Window* window);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  Window* window_;
};

class Window : public KitObject, public EventTarget {
 public:
  Window(std::shared_ptr<ThreadQueue> owner, QString layoutFile);
  ~Window() override;

  WindowView* view() const { return view_; }
  // The client area, the parent of the window's top-level elements.
  QWidget* client() const { return client_->view(); }
  Element* root() const { return client_; }
  const std::shared_ptr<ThreadQueue>& owner() const { return owner_; }
  const QString& layoutFile() const { return layoutFile_; }

  // Takes an element made for this window; the window releases it with itself.
  void Adopt(std::unique_ptr<Element> element);
  Element* FindById(int id) const;
  const std::vector<std::unique_ptr<Element>>& elements() const { return elements_; }

  // Window-level layout attributes: size, minimum size, title, frameless.
  bool ApplyAttribute(const QString& name, const QString& value);

  void AdjustLayout();
  // Shows or hides the resize grips as the window's state (maximised, frameless, minimum size) now asks.
  void UpdateEdges();
  void Redraw(bool immediate);
  void Show(int command);

  // The user closes the window: it disappears at once, and its owner thread runs the WM_DESTROY handlers, has the
  // kit release the window and counts it out, which ends that thread's XRunXCGUI after its last window.
  void Close();
  void RaiseWindowEvent(int event);
  void NotePainted();

 private:
  std::shared_ptr<ThreadQueue> owner_;
  QString layoutFile_;
  WindowView* view_;
  Element* client_;
  std::unique_ptr<WindowEdges> edges_;  // its grips are children of the view and go with it
  std::vector<std::unique_ptr<Element>> elements_;
  bool closing_ = false;
  bool paintedEventPending_ = false;
};

// Every window that exists, in loading order.
std::vector<Window*>& AllWindows();

// Releases a window and everything in it (kit thread).
void DestroyWindow(Window* window);

}  // namespace zuvola::kit
