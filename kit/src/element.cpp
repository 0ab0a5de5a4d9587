/*
 * ElementView is the widget behind each Element and passes its paint, resize and mouse events on
 * to it. Element parses its layout attributes from text, lays out its shown children along its
 * flow, and paints itself either directly or with a recording made by its XE_PAINT handler on the
 * window's thread. Layout runs top-down: AdjustLayout sets each child's geometry and then lays out
 * that child. With a handler, painting is asynchronous: RequestRecording raises the event with a
 * fresh recording, the reply is posted back to the kit, and CommitRecording takes it and asks for
 * a repaint. Press, move and release together drag the window from elements marked as caption.
 */
#include "element.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "kit_thread.h"
#include "resources.h"
#include "window.h"

namespace zuvola::kit {

ElementView::ElementView(Element* element, QWidget* parent) : QWidget(parent), element_(element) {
  setMouseTracking(false);
}

void ElementView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  element_->Paint(painter);
}

void ElementView::resizeEvent(QResizeEvent*) {
  // A control an element has is kept the size of the whole view.
  if (QWidget* control = element_->control()) control->setGeometry(rect());
}

void ElementView::enterEvent(QEnterEvent*) { element_->MouseEnter(); }
void ElementView::leaveEvent(QEvent*) { element_->MouseLeave(); }

void ElementView::mousePressEvent(QMouseEvent* event) {
  // Only left presses reach the element; an ignored event goes on to the parent widget.
  if (event->button() != Qt::LeftButton || !element_->MousePress(event->globalPosition().toPoint())) {
    event->ignore();
  }
}

void ElementView::mouseMoveEvent(QMouseEvent* event) {
  if (!element_->MouseMove(event->globalPosition().toPoint())) event->ignore();
}

void ElementView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  // The element learns whether the release happened inside it, so a press dragged off and released
  // outside can be told apart.
  element_->MouseRelease(rect().contains(event->position().toPoint()));
}

LayoutSize ParseLayoutSize(const QString& text) {
  if (text == QLatin1String("fill")) return LayoutSize{XC_LAYOUT_SIZE_FILL, 0};
  if (text == QLatin1String("auto")) return LayoutSize{XC_LAYOUT_SIZE_AUTO, 0};
  // "50%" gives a share of 0.5; a text that is not a number gives a share of 0.
  if (text.endsWith(QLatin1Char('%'))) return LayoutSize{kLayoutSizeShare, 0, text.chopped(1).toDouble() / 100.0};
  // Any other text is pixels; one that is not a number gives 0.
  return LayoutSize{XC_LAYOUT_SIZE_FIXED, text.toInt()};
}

// Percentages are rounded: a share of 0.333 of 300 is 99.9, which gives 100. Unknown types, like
// fill, give the fill length.
int ResolveLength(const LayoutSize& size, int natural, int fill, int whole) {
  switch (size.type) {
    case XC_LAYOUT_SIZE_FIXED: return size.pixels;
    case XC_LAYOUT_SIZE_AUTO: return natural;
    case kLayoutSizeShare: return static_cast<int>(std::lround(size.share * whole));
    default: return fill;
  }
}

Element::Element(int type, Window* window, Element* parent)
    : KitObject(type),
      window_(window),
      parent_(parent),
      view_(new ElementView(this, parent != nullptr ? parent->view() : static_cast<QWidget*>(window->view()))) {
  // Creation order is the order AdjustLayout places the children in.
  if (parent != nullptr) parent->children_.push_back(this);
  view_->show();
}

Element::~Element() = default;

void Element::ForgetChild(Element* child) { std::erase(children_, child); }

// False when the name is none of these, and the value is then left unused.
bool Element::ApplyAttribute(const QString& name, const QString& value) {
  if (name == QLatin1String("id")) {
    id = value.toInt();
  } else if (name == QLatin1String("width")) {
    width = ParseLayoutSize(value);
  } else if (name == QLatin1String("height")) {
    height = ParseLayoutSize(value);
  } else if (name == QLatin1String("flow")) {
    flow = value == QLatin1String("horizontal") ? Flow::Horizontal
           : value == QLatin1String("none")     ? Flow::None
                                                : Flow::Vertical;
  } else if (name == QLatin1String("padding")) {
    // One number pads every side; four are left, top, right, bottom in QMargins' order; any other
    // count leaves the padding as it was.
    QStringList parts = value.split(QLatin1Char(','));
    if (parts.size() == 1) {
      int all = parts[0].toInt();
      padding = QMargins(all, all, all, all);
    } else if (parts.size() == 4) {
      padding = QMargins(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt());
    }
  } else if (name == QLatin1String("spacing")) {
    spacing = value.toInt();
  } else if (name == QLatin1String("x")) {
    x = ParseLayoutSize(value);
  } else if (name == QLatin1String("y")) {
    y = ParseLayoutSize(value);
  } else if (name == QLatin1String("visible")) {
    // Every value other than "false" shows the element.
    SetShown(value != QLatin1String("false"));
  } else if (name == QLatin1String("caption")) {
    dragsWindow = value == QLatin1String("true");
  } else if (name == QLatin1String("transparent")) {
    backgroundTransparent = value == QLatin1String("true");
  } else if (name == QLatin1String("background")) {
    // Shorthand for one colour fill in the enabled state.
    if (auto color = ParseColor(value)) background_.Add({XC_STATE_ENABLE, nullptr, *color});
  } else if (name == QLatin1String("tooltip")) {
    view_->setToolTip(value);
  } else {
    return false;
  }
  return true;
}

QSize Element::NaturalSize() const {
  // Only fixed sizes count here; auto without a fixed size is 0.
  return QSize(width.type == XC_LAYOUT_SIZE_FIXED ? width.pixels : 0,
               height.type == XC_LAYOUT_SIZE_FIXED ? height.pixels : 0);
}

void Element::AdjustLayout() {
  const QRect area = view_->rect().marginsRemoved(padding);
  std::vector<Element*> placed;
  for (Element* child : children_) {
    if (child->shown_) placed.push_back(child);
  }
  // Along the flow, fixed, natural and percentage sizes are taken first and the fill elements share what is left
  // equally. Percentages are of the parent's whole area along or across the flow.
  const bool horizontal = flow == Flow::Horizontal;
  const int mainLength = horizontal ? area.width() : area.height();
  const int crossLength = horizontal ? area.height() : area.width();
  // Spacing is only between children: three shown children with spacing 4 take 8.
  int taken = spacing * std::max<int>(0, static_cast<int>(placed.size()) - 1);
  int fillers = 0;
  for (Element* child : placed) {
    const LayoutSize& along = horizontal ? child->width : child->height;
    QSize natural = child->NaturalSize();
    if (along.type == XC_LAYOUT_SIZE_FILL) {
      ++fillers;
    } else {
      taken += ResolveLength(along, horizontal ? natural.width() : natural.height(), 0, mainLength);
    }
  }
  // Worked through: height 300, spacing 8, four shown children of 50 pixels, 30%, fill and fill.
  // Taken is 24 + 50 + 90 = 164, so each fill gets (300 − 164) / 2 = 68. The remainder of an odd
  // split stays unused, and an over-full parent gives fills 0.
  const int share = fillers > 0 ? std::max(0, mainLength - taken) / fillers : 0;
  // Across the flow an element of natural size takes no more than the parent's room: a text longer than that is
  // then drawn shortened to its width (a list row's long file name), instead of running on under its neighbours.
  auto across = [crossLength](const LayoutSize& size, int natural) {
    // Fill and unknown types take the whole cross length; percentages are of it; auto is the
    // natural size but never beyond it.
    return ResolveLength(size, std::min(natural, std::max(0, crossLength)), crossLength, crossLength);
  };
  int cursor = horizontal ? area.left() : area.top();
  for (Element* child : placed) {
    QSize natural = child->NaturalSize();
    QRect geometry;
    if (flow == Flow::None) {
      // Without a flow x and y are offsets, with auto or fill giving 0, and a fill size reaches
      // from the offset to the area's edge.
      const QPoint at(ResolveLength(child->x, 0, 0, area.width()), ResolveLength(child->y, 0, 0, area.height()));
      geometry = QRect(area.topLeft() + at,
                       QSize(ResolveLength(child->width, natural.width(), area.width() - at.x(), area.width()),
                             ResolveLength(child->height, natural.height(), area.height() - at.y(), area.height())));
    } else if (horizontal) {
      int w = ResolveLength(child->width, natural.width(), share, mainLength);
      geometry = QRect(cursor, area.top(), w, across(child->height, natural.height()));
      cursor += w + spacing;
    } else {
      int h = ResolveLength(child->height, natural.height(), share, mainLength);
      geometry = QRect(area.left(), cursor, across(child->width, natural.width()), h);
      cursor += h + spacing;
    }
    child->view_->setGeometry(geometry);
    // The child lays out its own children only after its new geometry is set, so it shares out the
    // right area.
    child->AdjustLayout();
  }
}

void Element::SetShown(bool shown) {
  // An unchanged state returns early and spares the parent a relayout.
  if (shown == shown_) return;
  shown_ = shown;
  view_->setVisible(shown);
  // The parent shares its area among the children shown, so a change lays them out again: a page shown after the
  // window changed size takes its place in the current layout, not the one it had when it was hidden.
  if (parent_ != nullptr) parent_->AdjustLayout();
}

void Element::Redraw(bool immediate) {
  // Even without a handler this marks the recording stale, so a handler's next paint asks for a
  // new one.
  recordingStale_ = true;
  if (immediate) {
    view_->repaint();
  } else {
    view_->update();
  }
}

void Element::RaiseEvent(int event, std::intptr_t value, std::function<void(BOOL)> after,
                         std::shared_ptr<void> keepAlive) {
  // The event goes to the thread of the window's owner with the handlers registered for it.
  PostEvent(window_->owner(), handle(), event, ElementEventShape(event), HandlersFor(event), value, std::move(after),
            std::move(keepAlive));
}

void Element::Paint(QPainter& painter) {
  if (!HasHandler(XE_PAINT)) {
    PaintBackground(painter);
    PaintContent(painter);
    return;
  }
  // A paint handler runs on the window's thread, which the kit never waits for: the kit shows the handler's last
  // recording now and asks for a new one when the element's size changed or it was redrawn.
  if (recording_ == nullptr || !recording_->handled) {
    PaintBackground(painter);
    PaintContent(painter);
  }
  if (recording_ != nullptr) {
    for (auto& command : recording_->commands) command(painter);
  }
  // At most one request is outstanding; the next waits until its reply is committed.
  if (pendingRecording_ == nullptr &&
      (recording_ == nullptr || recording_->size != view_->size() || recordingStale_)) {
    RequestRecording();
  }
}

void Element::PaintBackground(QPainter& painter) {
  if (backgroundTransparent && background_.Empty()) return;
  background_.Draw(painter, view_->rect(), DrawState());
}

void Element::RequestRecording() {
  // Cleared before the event is raised, so a Redraw while the reply is pending marks it stale
  // again and leads to one more request.
  recordingStale_ = false;
  pendingRecording_ = std::make_unique<DrawRecording>(view_->size());
  HXCGUI element = handle();
  HDRAW draw = pendingRecording_->handle();
  // Handles are captured instead of pointers, so a reply for a destroyed element or recording
  // finds nothing on lookup and is dropped.
  RaiseEvent(XE_PAINT, reinterpret_cast<std::intptr_t>(draw), [element, draw](BOOL handled) {
    PostToKit([element, draw, handled] {
      if (auto* target = Lookup<Element>(element)) target->CommitRecording(Lookup<DrawRecording>(draw), handled);
    });
  });
}

void Element::CommitRecording(DrawRecording* recording, bool handled) {
  // Only the pending recording is taken; a reply that matches nothing is left alone.
  if (recording == nullptr || recording != pendingRecording_.get()) return;
  recording->handled = handled;
  recording_ = std::move(pendingRecording_);
  view_->update();
}

void Element::MouseEnter() { RaiseEvent(XE_MOUSESTAY); }

bool Element::MousePress(QPoint globalPosition) {
  if (!dragsWindow) return false;
  dragging_ = true;
  // The pointer's offset from the window frame's corner; MouseMove keeps it, so the same spot of
  // the window stays under the pointer.
  dragOffset_ = globalPosition - window_->view()->frameGeometry().topLeft();
  return true;
}

// Any release ends a drag, wherever it happens.
void Element::MouseRelease(bool) { dragging_ = false; }

bool Element::MouseMove(QPoint globalPosition) {
  if (!dragging_) return false;
  window_->view()->move(globalPosition - dragOffset_);
  return true;
}

}  // namespace zuvola::kit
