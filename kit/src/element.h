// The element base: every element kind (buttons, texts, edits, sliders, and the trees and combo boxes built on top)
// derives from Element, which owns its view, its background, its handlers and its place in the layout.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "events.h"
#include "images.h"
#include "objects.h"

class QPainter;

namespace zuvola::kit {

class Window;
class Element;

// A layout length: one of the interface's size types, or a share of the parent's area that layouts give as a
// percentage ("18.3%"), so that an element keeps its place over a picture stretched across its parent.
constexpr int kLayoutSizeShare = 100;
struct LayoutSize {
  int type = XC_LAYOUT_SIZE_FILL;
  int pixels = 0;
  double share = 0;  // for kLayoutSizeShare: the part of the parent's length, 0 to 1
};

// "fill", "auto", "N%" or a number of pixels.
LayoutSize ParseLayoutSize(const QString& text);
// The pixels a length takes: fixed, natural, the fill share, or its share of the parent's whole length.
int ResolveLength(const LayoutSize& size, int natural, int fill, int whole);

enum class Flow { None, Horizontal, Vertical };

// What a paint handler drew, kept by the element and replayed whenever Qt paints it.
class DrawRecording : public KitObject {
 public:
  explicit DrawRecording(QSize size) : KitObject(XC_DRAW), size(size) {}
  std::vector<std::function<void(QPainter&)>> commands;
  QSize size;
  bool handled = false;
};

// The Qt widget behind an element. It forwards painting and the mouse to its element.
class ElementView : public QWidget {
 public:
  ElementView(Element* element, QWidget* parent);
  Element* element() const { return element_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  Element* element_;
};

class Element : public KitObject, public EventTarget {
 public:
  // Makes the element and its view inside parent's view; only a window's client area has no parent.
  Element(int type, Window* window, Element* parent);
  ~Element() override;

  bool IsOfType(int type) const override { return type == XC_ELE || KitObject::IsOfType(type); }

  ElementView* view() const { return view_; }
  Window* window() const { return window_; }
  Element* parent() const { return parent_; }
  const std::vector<Element*>& children() const { return children_; }
  // For kinds that release children before themselves (a tree's rows): the child leaves the list.
  void ForgetChild(Element* child);

  int id = 0;
  LayoutSize width, height;
  Flow flow = Flow::Vertical;
  QMargins padding;
  int spacing = 0;
  // The place inside a parent whose flow is None: pixels, or shares of the parent's area.
  LayoutSize x{XC_LAYOUT_SIZE_FIXED, 0}, y{XC_LAYOUT_SIZE_FIXED, 0};
  bool dragsWindow = false;     // a caption area: dragging it moves the window
  BackgroundManager& background() { return background_; }
  bool backgroundTransparent = false;

  // One layout attribute of the element's tag; false when the kind does not know the name.
  virtual bool ApplyAttribute(const QString& name, const QString& value);

  // Lays the children out inside the view and goes on down the tree.
  virtual void AdjustLayout();
  virtual QSize NaturalSize() const;

  void SetShown(bool shown);
  bool shown() const { return shown_; }
  virtual void Redraw(bool immediate);

  // The drawing state: 1 for an enabled element; buttons add their mouse state.
  virtual int DrawState() const { return XC_STATE_ENABLE; }

  // Raises an element event: the handlers run on the window's owner thread.
  void RaiseEvent(int event, std::intptr_t value = 0, std::function<void(BOOL)> after = nullptr,
                  std::shared_ptr<void> keepAlive = nullptr);

  // The kit's own drawing of the element (its background, then its content), and Qt's paint entry.
  void Paint(QPainter& painter);
  virtual void PaintBackground(QPainter& painter);
  virtual void PaintContent(QPainter& painter) {}

  // The Qt control that fills the element, for kinds built on one (edits, sliders); null otherwise.
  virtual QWidget* control() const { return nullptr; }

  // Mouse hooks of the view. The base raises XE_MOUSESTAY and drags the window for a caption area.
  virtual void MouseEnter();
  virtual void MouseLeave() {}
  // Press and move return false to hand the mouse on to the parent element.
  virtual bool MousePress(QPoint globalPosition);
  virtual bool MouseMove(QPoint globalPosition);
  virtual void MouseRelease(bool inside);

  // Read by the automation: the element's text, or "".
  virtual QString Text() const { return QString(); }
  // The text as drawn, which a text shape may shorten to its width.
  virtual QString ShownText() const { return Text(); }

  // The paint handler's recording for the element; accepts a finished recording from the owner thread.
  void CommitRecording(DrawRecording* recording, bool handled);

 private:
  void RequestRecording();

  Window* window_;
  Element* parent_;
  ElementView* view_;
  std::vector<Element*> children_;
  BackgroundManager background_;
  bool shown_ = true;
  std::unique_ptr<DrawRecording> recording_;
  std::unique_ptr<DrawRecording> pendingRecording_;
  bool recordingStale_ = false;
  QPoint dragOffset_;
  bool dragging_ = false;
};

}  // namespace zuvola::kit
