// Rich edits: one line (a line edit) or several (a plain text edit). Only the user's typing raises the change event,
// and only after the program has enabled it.
#include <QLineEdit>
#include <QPlainTextEdit>

#include "kit_thread.h"
#include "layout_kinds.h"
#include "resources.h"
#include "rich_edit.h"
#include "text.h"
#include "window.h"

namespace zuvola::kit {
namespace {

// The bool exists only to register the "richedit" tag during static initialisation.
const bool registered = RegisterElementKind(QStringLiteral("richedit"), [](Window* window, Element* parent) {
  return std::unique_ptr<Element>(new RichEdit(window, parent));
});

}  // namespace

RichEdit::RichEdit(Window* window, Element* parent) : Element(XC_RICHEDIT, window, parent) {
  height = {XC_LAYOUT_SIZE_FIXED, 28};
  // The edit starts single-line, so a control exists before any layout attribute is applied.
  MakeControl(false);
}

void RichEdit::MakeControl(bool multiline) {
  // The text is read before the old widget is deleted and restored with SetText, so switching
  // modes raises no change event. Placeholder, read-only and font settings on the old widget are
  // not copied to the new one.
  QString text = Text();
  delete line_;
  delete block_;
  line_ = nullptr;
  block_ = nullptr;
  if (multiline) {
    block_ = new QPlainTextEdit(view());
    // QPlainTextEdit::textChanged also fires when code sets the text, hence the settingFromCode_
    // guard; QLineEdit::textEdited fires only for user edits and needs no guard.
    QObject::connect(block_, &QPlainTextEdit::textChanged, view(), [this] {
      if (!settingFromCode_) UserChanged();
    });
  } else {
    line_ = new QLineEdit(view());
    QObject::connect(line_, &QLineEdit::textEdited, view(), [this] { UserChanged(); });
  }
  SetText(text);
  // The widget gets the view's rectangle here, at creation.
  control()->setGeometry(view()->rect());
  control()->show();
}

bool RichEdit::ApplyAttribute(const QString& name, const QString& value) {
  if (name == QLatin1String("multiline")) {
    MakeControl(value == QLatin1String("true"));
  } else if (name == QLatin1String("text")) {
    SetText(value);
  } else if (name == QLatin1String("placeholder")) {
    // Only whichever widget exists at this moment receives the setting.
    if (line_ != nullptr) line_->setPlaceholderText(value);
    if (block_ != nullptr) block_->setPlaceholderText(value);
  } else if (name == QLatin1String("readonly")) {
    bool readOnly = value == QLatin1String("true");
    if (line_ != nullptr) line_->setReadOnly(readOnly);
    if (block_ != nullptr) block_->setReadOnly(readOnly);
  } else if (name == QLatin1String("font")) {
    if (auto font = ParseFont(value)) control()->setFont(*font);
  } else {
    return Element::ApplyAttribute(name, value);
  }
  return true;
}

QWidget* RichEdit::control() const {
  // After construction exactly one of the two widgets exists, and the line edit is preferred.
  return line_ != nullptr ? static_cast<QWidget*>(line_) : static_cast<QWidget*>(block_);
}

QString RichEdit::Text() const {
  if (line_ != nullptr) return line_->text();
  return block_ != nullptr ? block_->toPlainText() : QString();
}

void RichEdit::SetText(const QString& text) {
  // The flag is raised only around the set, so the plain text edit's textChanged from this call is
  // ignored.
  settingFromCode_ = true;
  if (line_ != nullptr) line_->setText(text);
  if (block_ != nullptr) block_->setPlainText(text);
  settingFromCode_ = false;
}

void RichEdit::TypeAsUser(const QString& text) {
  // The text is set silently and the event raised explicitly, so both widget kinds give exactly
  // one change event.
  SetText(text);
  UserChanged();
}

void RichEdit::UserChanged() {
  // Off until the program enables it, so typing raises nothing by default.
  if (changeEventEnabled) RaiseEvent(XE_RICHEDIT_CHANGE);
}

}  // namespace zuvola::kit

using namespace zuvola::kit;

XC_API void XRichEdit_EnableEvent_XE_RICHEDIT_CHANGE(HELE hEle, BOOL bEnable) {
  OnKit([&] {
    // A handle that is not a rich edit is ignored.
    if (auto* edit = Lookup<RichEdit>(hEle)) edit->changeEventEnabled = bEnable != FALSE;
  });
}

XC_API int XRichEdit_GetText(HELE hEle, char16_t* pOut, int nOutlen) {
  // The text is fetched on the kit thread but copied into the caller's buffer on the calling
  // thread.
  QString text = OnKit([&] {
    auto* edit = Lookup<RichEdit>(hEle);
    return edit != nullptr ? edit->Text() : QString();
  });
  return CopyToBuffer(text, pOut, nOutlen);
}

XC_API int XRichEdit_GetTextLength(HELE hEle) {
  return OnKit([&] {
    auto* edit = Lookup<RichEdit>(hEle);
    // The length counts UTF-16 code units, since that is QString's size.
    return edit != nullptr ? static_cast<int>(edit->Text().size()) : 0;
  });
}

XC_API void XRichEdit_SetText(HELE hEle, const char16_t* pString) {
  QString text = FromWide(pString);
  OnKit([&] {
    if (auto* edit = Lookup<RichEdit>(hEle)) edit->SetText(text);
  });
}
