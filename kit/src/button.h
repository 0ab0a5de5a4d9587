// Buttons: push buttons, check buttons and radio buttons in groups, with mouse states, window actions and frame
// animations.
#pragma once

#include <QColor>
#include <QFont>
#include <QTimer>

#include <optional>
#include <vector>

#include "element.h"
#include "window_menu.h"

namespace zuvola::kit {

class Button : public Element {
 public:
  enum class Style { Push, Check, Radio };
  enum class Action { None, Close, Minimize, Maximize, Menu };

  Button(Window* window, Element* parent);

  bool ApplyAttribute(const QString& name, const QString& value) override;
  QSize NaturalSize() const override;
  int DrawState() const override { return XC_STATE_ENABLE | mouseState_; }
  void PaintBackground(QPainter& painter) override;
  void PaintContent(QPainter& painter) override;
  QString Text() const override { return text_; }

  void MouseEnter() override;
  void MouseLeave() override;
  bool MousePress(QPoint globalPosition) override;
  void MouseRelease(bool inside) override;

  bool checked() const { return checked_; }
  // From code: no event is raised; checking a radio button clears the others of its group.
  void SetChecked(bool checked);
  // As the user: a push button clicks, a check button toggles, a radio button becomes the checked one of its group.
  void ClickAsUser();
  void SetCheckedAsUser(bool checked);

  void AddFrame(PictureRef picture, int milliseconds);
  void EnableAnimation(bool enable, bool loop);
  int frameCount() const { return static_cast<int>(frames_.size()); }

 private:
  struct Frame {
    PictureRef picture;
    int milliseconds;
  };
  std::vector<Button*> GroupMembers();
  void ChangeChecked(bool checked, bool raiseEvents);
  void NextFrame();
  void RunAction();

  Style style_ = Style::Push;
  Action action_ = Action::None;
  QString group_;
  QString text_;
  std::optional<QColor> textColor_;
  std::optional<QFont> font_;
  MenuLook menuLook_;  // the look of the popup of a menu button
  bool checked_ = false;
  int mouseState_ = XC_BUTTON_STATE_LEAVE;
  std::vector<Frame> frames_;
  std::size_t currentFrame_ = 0;
  bool animating_ = false;
  bool loop_ = false;
  QTimer* frameTimer_ = nullptr;
};

}  // namespace zuvola::kit
