// The edges of a frameless window: without a system frame, the kit gives the window strips along its edges and
// corners that resize it when dragged, with the matching resize cursors.
#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>

#include <vector>

namespace zuvola::kit {

// One strip or corner. A press hands the drag to the window manager where it offers to move and resize windows
// (it then keeps the window's minimum size from the window's size hints); without one the grip resizes the window
// itself.
class ResizeGrip : public QWidget {
 public:
  ResizeGrip(QWidget* window, Qt::Edges edges);
  Qt::Edges edges() const { return edges_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  Qt::Edges edges_;
  bool dragging_ = false;
  QPoint pressedAt_;
  QRect startGeometry_;
};

// The eight grips of one window, shown while the window is frameless, has a minimum size, and is neither maximised
// nor full screen.
class WindowEdges {
 public:
  // Strips are this many pixels wide.
  static constexpr int kBorder = 5;

  explicit WindowEdges(QWidget* window);
  // Places the grips for the window's current size and state, above everything else in it.
  void Update();

 private:
  QWidget* window_;
  std::vector<ResizeGrip*> grips_;
};

}  // namespace zuvola::kit
