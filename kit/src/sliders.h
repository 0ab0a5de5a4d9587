// Sliders and progress bars.
#pragma once

#include <QColor>

#include "element.h"

class QSlider;

namespace zuvola::kit {

class SliderBar : public Element {
 public:
  SliderBar(Window* window, Element* parent);
  bool ApplyAttribute(const QString& name, const QString& value) override;
  QWidget* control() const override;
  int position() const;
  // From code: no change event. As the user: the change event carries the new position.
  void SetPosition(int position);
  void MoveAsUser(int position);

 private:
  QSlider* slider_;
  bool settingFromCode_ = false;
};

class ProgressBar : public Element {
 public:
  ProgressBar(Window* window, Element* parent);
  bool ApplyAttribute(const QString& name, const QString& value) override;
  void PaintBackground(QPainter& painter) override;
  void PaintContent(QPainter& painter) override;
  int position() const { return position_; }
  void SetPosition(int position);
  void SetSpaces(int left, int right);

 private:
  int maximum_ = 100;
  int position_ = 0;
  int leftSpace_ = 0;
  int rightSpace_ = 0;
  QColor barColor_ = QColor(14, 156, 218);
  QColor trackColor_ = QColor(220, 224, 230);
};

}  // namespace zuvola::kit
