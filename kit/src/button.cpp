/*
 * Implements the button element: a factory registered under the kind "button" builds it, and
 * layout attributes set its style, window action, radio group, text, colours and font. Painting is
 * split into a background pass (background entries or a rounded fill) and a content pass
 * (animation frame, check or radio indicator, text). Mouse press and release move the mouse state
 * and end in ClickAsUser, which funnels check changes through ChangeChecked; ChangeChecked clears
 * the other radio buttons of the group and, for user changes, raises check events and tells the
 * enclosing tree row. A single-shot timer steps the animation frames, each for its own duration.
 */
#include "button.h"

#include <QPainter>

#include "kit_thread.h"
#include "layout_kinds.h"
#include "resources.h"
#include "text.h"
#include "tree.h"
#include "window.h"
#include "window_menu.h"

namespace zuvola::kit {
namespace {

// The factory is registered while the namespace's static variables are set up; each call builds a
// new Button owned by the returned pointer.
const bool registered = RegisterElementKind(QStringLiteral("button"), [](Window* window, Element* parent) {
  return std::unique_ptr<Element>(new Button(window, parent));
});

// The side of the check or radio box in pixels; NaturalSize also widens non-push buttons by it.
constexpr int kIndicatorSize = 14;

// Tells the tree whose row holds the button that the user turned the button's check over: a build of the row made
// before the change must not take the row's place with the state from before it.
void TellRowOfUserChange(Element& button) {
  // The walk starts at the parent and stops at the nearest TreeRow, so only the innermost row
  // hears of the change. When there is no row, nothing happens.
  for (Element* element = button.parent(); element != nullptr; element = element->parent()) {
    if (auto* row = dynamic_cast<TreeRow*>(element)) {
      row->tree()->UserChangedRow(*row);
      return;
    }
  }
}

}  // namespace

// Both sizes start as auto rather than Element's defaults.
Button::Button(Window* window, Element* parent) : Element(XC_BUTTON, window, parent) {
  width = {XC_LAYOUT_SIZE_AUTO, 0};
  height = {XC_LAYOUT_SIZE_AUTO, 0};
}

bool Button::ApplyAttribute(const QString& name, const QString& value) {
  // Unknown style values fall back to Push and unknown actions to None. Names handled neither here
  // nor by menuLook_ go to Element, and anything handled here returns true.
  if (name == QLatin1String("style")) {
    style_ = value == QLatin1String("check") ? Style::Check : value == QLatin1String("radio") ? Style::Radio
                                                                                             : Style::Push;
  } else if (name == QLatin1String("action")) {
    action_ = value == QLatin1String("close")      ? Action::Close
              : value == QLatin1String("minimize") ? Action::Minimize
              : value == QLatin1String("maximize") ? Action::Maximize
              : value == QLatin1String("menu")     ? Action::Menu
                                                   : Action::None;
  } else if (name == QLatin1String("group")) {
    group_ = value;
  } else if (name == QLatin1String("text")) {
    text_ = value;
  } else if (name == QLatin1String("checked")) {
    // Goes through SetChecked, so a checked radio button in a layout clears its group without
    // raising events.
    SetChecked(value == QLatin1String("true"));
  } else if (name == QLatin1String("textcolor")) {
    textColor_ = ParseColor(value);
  } else if (name == QLatin1String("font")) {
    font_ = ParseFont(value);
  } else if (!menuLook_.Apply(name, value)) {
    return Element::ApplyAttribute(name, value);
  }
  return true;
}

QSize Button::NaturalSize() const {
  QFontMetrics metrics(font_.value_or(view()->font()));
  // For example, text 40 wide in a font 16 high gives 56 by 24. A check or radio button adds 20,
  // making 76 by 24, and a fixed width or height then overrides its side.
  QSize size(metrics.horizontalAdvance(text_) + 16, metrics.height() + 8);
  if (style_ != Style::Push) size.rwidth() += kIndicatorSize + 6;
  if (width.type == XC_LAYOUT_SIZE_FIXED) size.setWidth(width.pixels);
  if (height.type == XC_LAYOUT_SIZE_FIXED) size.setHeight(height.pixels);
  return size;
}

void Button::PaintBackground(QPainter& painter) {
  const QRect area = view()->rect();
  if (!background().Empty()) {
    // A checked button shows its pressed look; a state without entries of its own falls back to the normal one.
    int state = checked_ ? XC_BUTTON_STATE_DOWN : mouseState_;
    // For example, hovering (STAY) with no entries for that state draws the LEAVE entries.
    if (!background().HasEntryFor(state)) state = XC_BUTTON_STATE_LEAVE;
    background().Draw(painter, area, XC_STATE_ENABLE | state);
    return;
  }
  // A transparent button and any check or radio button without background entries get no fill. A
  // push button's colour follows its mouse state.
  if (backgroundTransparent || style_ != Style::Push) return;
  QColor fill = mouseState_ == XC_BUTTON_STATE_DOWN   ? QColor(14, 120, 180)
                : mouseState_ == XC_BUTTON_STATE_STAY ? QColor(40, 170, 230)
                                                      : QColor(14, 156, 218);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  // Shrinking by one pixel keeps the antialiased right and bottom edges inside the view.
  painter.drawRoundedRect(area.adjusted(0, 0, -1, -1), 4, 4);
}

void Button::PaintContent(QPainter& painter) {
  const QRect area = view()->rect();
  // The current frame covers the whole area under the indicator and text.
  if (!frames_.empty()) DrawPicture(painter, *frames_[currentFrame_].picture, area);
  QRect textArea = area;
  // The indicator is drawn only without background entries: a box centred vertically at x = 2,
  // with the text starting 6 pixels to its right.
  if (style_ != Style::Push && background().Empty()) {
    QRect box(2, (area.height() - kIndicatorSize) / 2, kIndicatorSize, kIndicatorSize);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(120, 120, 120));
    painter.setBrush(Qt::white);
    if (style_ == Style::Radio) {
      painter.drawEllipse(box);
    } else {
      painter.drawRect(box);
    }
    if (checked_) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(QColor(14, 156, 218));
      QRect mark = box.adjusted(3, 3, -3, -3);
      if (style_ == Style::Radio) {
        painter.drawEllipse(mark);
      } else {
        painter.drawRect(mark);
      }
    }
    textArea.setLeft(box.right() + 6);
  }
  if (text_.isEmpty()) return;
  painter.setFont(font_.value_or(view()->font()));
  // White text suits the default blue fill of a push button; every other case defaults to black.
  QColor defaultColor = style_ == Style::Push && background().Empty() ? Qt::white : Qt::black;
  painter.setPen(textColor_.value_or(defaultColor));
  painter.drawText(textArea, (style_ == Style::Push ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter), text_);
}

void Button::MouseEnter() {
  mouseState_ = XC_BUTTON_STATE_STAY;
  view()->update();
  Element::MouseEnter();
}

void Button::MouseLeave() {
  mouseState_ = XC_BUTTON_STATE_LEAVE;
  view()->update();
}

bool Button::MousePress(QPoint) {
  mouseState_ = XC_BUTTON_STATE_DOWN;
  view()->update();
  return true;
}

void Button::MouseRelease(bool inside) {
  Element::MouseRelease(inside);
  // A release outside the button restores the leave state and does not click.
  mouseState_ = inside ? XC_BUTTON_STATE_STAY : XC_BUTTON_STATE_LEAVE;
  view()->update();
  if (inside) ClickAsUser();
}

std::vector<Button*> Button::GroupMembers() {
  // A radio button's group is the named group within its window, or its siblings when it names none.
  std::vector<Button*> members;
  for (const auto& element : window()->elements()) {
    auto* other = dynamic_cast<Button*>(element.get());
    if (other == nullptr || other == this || other->style_ != Style::Radio) continue;
    // With no group name, the members are unnamed radio buttons that share this button's parent.
    // With a name, the members are radio buttons of that name anywhere in the window.
    bool same = group_.isEmpty() ? other->group_.isEmpty() && other->parent() == parent() : other->group_ == group_;
    if (same) members.push_back(other);
  }
  return members;
}

void Button::ChangeChecked(bool checked, bool raiseEvents) {
  // The others are cleared even when this button is already checked, and each cleared one raises
  // its own unchecked event when events are on.
  if (checked && style_ == Style::Radio) {
    for (Button* other : GroupMembers()) {
      if (!other->checked_) continue;
      other->checked_ = false;
      other->view()->update();
      if (raiseEvents) {
        other->RaiseEvent(XE_BUTTON_CHECK, FALSE);
        TellRowOfUserChange(*other);
      }
    }
  }
  // An unchanged state raises nothing. So clicking an already checked radio button raises no check
  // event, though ClickAsUser still raises XE_BNCLICK.
  if (checked_ == checked) return;
  checked_ = checked;
  view()->update();
  if (raiseEvents) {
    // The event is queued first, so that a row built again now has its handlers run after the event's.
    RaiseEvent(XE_BUTTON_CHECK, checked ? TRUE : FALSE);
    TellRowOfUserChange(*this);
  }
}

void Button::SetChecked(bool checked) { ChangeChecked(checked, false); }

void Button::SetCheckedAsUser(bool checked) {
  if (style_ == Style::Radio && !checked) return;  // a user cannot clear a radio button by itself
  ChangeChecked(checked, true);
}

void Button::ClickAsUser() {
  // A check button toggles and a radio button checks itself; every style then raises XE_BNCLICK
  // and runs its window action.
  if (style_ == Style::Check) ChangeChecked(!checked_, true);
  if (style_ == Style::Radio) ChangeChecked(true, true);
  RaiseEvent(XE_BNCLICK);
  RunAction();
}

void Button::RunAction() {
  QWidget* top = window()->view();
  switch (action_) {
    case Action::None: break;
    case Action::Close: window()->Close(); break;
    case Action::Minimize: top->showMinimized(); break;
    // Maximize toggles between maximized and normal.
    case Action::Maximize: top->isMaximized() ? top->showNormal() : top->showMaximized(); break;
    case Action::Menu: ShowWindowMenu(*this, menuLook_); break;
  }
}

void Button::AddFrame(PictureRef picture, int milliseconds) {
  if (picture == nullptr) return;  // a missing frame leaves no hole in the loop
  // Durations below one are raised to 1 ms, so a 0 becomes 1.
  frames_.push_back({std::move(picture), std::max(1, milliseconds)});
}

void Button::EnableAnimation(bool enable, bool loop) {
  animating_ = enable;
  loop_ = loop;
  // The timer is made once, as a child of the view so Qt deletes it with the view. It is
  // single-shot so that each frame can restart it with its own duration.
  if (frameTimer_ == nullptr) {
    frameTimer_ = new QTimer(view());
    frameTimer_->setSingleShot(true);
    QObject::connect(frameTimer_, &QTimer::timeout, view(), [this] { NextFrame(); });
  }
  // Enabling or disabling always rewinds to the first frame.
  currentFrame_ = 0;
  frameTimer_->stop();
  if (enable && !frames_.empty()) frameTimer_->start(frames_[0].milliseconds);
  view()->update();
}

void Button::NextFrame() {
  if (!animating_ || frames_.empty()) return;
  // With three frames it steps 0, 1, 2; then a loop returns to 0, while a single run stops and
  // leaves frame 2 shown.
  if (currentFrame_ + 1 < frames_.size()) {
    ++currentFrame_;
  } else if (loop_) {
    currentFrame_ = 0;
  } else {
    animating_ = false;
    return;
  }
  view()->update();
  frameTimer_->start(frames_[currentFrame_].milliseconds);
}

}  // namespace zuvola::kit

using namespace zuvola::kit;

XC_API void XBtn_AddAnimationFrame(HELE hEle, HIMAGE hImage, unsigned int uElapse) {
  OnKit([&] {
    auto* button = Lookup<Button>(hEle);
    auto* image = Lookup<Image>(hImage);
    // Unknown handles are ignored; the unsigned duration is cast to int for AddFrame.
    if (button != nullptr && image != nullptr) button->AddFrame(image->picture(), static_cast<int>(uElapse));
  });
}

XC_API void XBtn_EnableAnimation(HELE hEle, BOOL bEnable, BOOL bLoopPlay) {
  OnKit([&] {
    if (auto* button = Lookup<Button>(hEle)) button->EnableAnimation(bEnable != FALSE, bLoopPlay != FALSE);
  });
}

XC_API BOOL XBtn_IsCheck(HELE hEle) {
  return OnKit([&] {
    auto* button = Lookup<Button>(hEle);
    // An unknown handle also gives FALSE.
    return button != nullptr && button->checked() ? TRUE : FALSE;
  });
}

XC_API BOOL XBtn_SetCheck(HELE hEle, BOOL bCheck) {
  return OnKit([&] {
    auto* button = Lookup<Button>(hEle);
    if (button == nullptr) return FALSE;
    // Uses the code path, so no check event is raised.
    button->SetChecked(bCheck != FALSE);
    return TRUE;
  });
}
