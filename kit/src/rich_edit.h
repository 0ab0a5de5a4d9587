#pragma once

#include "element.h"

class QLineEdit;
class QPlainTextEdit;

namespace zuvola::kit {

class RichEdit : public Element {
 public:
  RichEdit(Window* window, Element* parent);

  bool ApplyAttribute(const QString& name, const QString& value) override;
  QWidget* control() const override;
  QString Text() const override;
  // From code: no change event.
  void SetText(const QString& text);
  // As the user's typing: the change event follows when it is enabled.
  void TypeAsUser(const QString& text);

  bool changeEventEnabled = false;

 private:
  void MakeControl(bool multiline);
  void UserChanged();

  QLineEdit* line_ = nullptr;
  QPlainTextEdit* block_ = nullptr;
  bool settingFromCode_ = false;
};

}  // namespace zuvola::kit
