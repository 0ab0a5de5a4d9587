/*
 * Reads menu colours and font from layout attributes into a MenuLook, and pops up a styled window
 * menu beside a button. The menu has three actions, minimising, toggling between maximised and
 * normal, and closing the window, and it is placed by PlaceMenu against the button, the window
 * frame and the screen's available area.
 */
#include "window_menu.h"

#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

#include "button.h"
#include "resources.h"
#include "window.h"

namespace zuvola::kit {
namespace {

// HexArgb keeps the alpha channel in the style sheet colour.
QString Css(const QColor& color) { return color.name(QColor::HexArgb); }

}  // namespace

bool MenuLook::Apply(const QString& name, const QString& value) {
  auto color = [&](QColor& target) {
    // An unparsable colour leaves the current value unchanged.
    if (auto parsed = ParseColor(value)) target = *parsed;
  };
  if (name == QLatin1String("menubackground")) {
    color(background);
  } else if (name == QLatin1String("menutextcolor")) {
    color(text);
  } else if (name == QLatin1String("menuhover")) {
    color(hover);
  } else if (name == QLatin1String("menuborder")) {
    color(border);
  } else if (name == QLatin1String("menufont")) {
    font = ParseFont(value);
  } else {
    // Returning false tells the caller that the name is not a menu attribute.
    return false;
  }
  return true;
}

void ShowWindowMenu(Button& button, const MenuLook& look) {
  QWidget* top = button.window()->view();
  auto* menu = new QMenu(top);
  // The menu deletes itself once closed, so every call builds a fresh one.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  if (look.font) menu->setFont(*look.font);
  menu->setStyleSheet(QStringLiteral("QMenu { background: %1; color: %2; border: 1px solid %3; padding: 4px 0; }"
                                     "QMenu::item { padding: 6px 28px 6px 20px; background: transparent; }"
                                     "QMenu::item:selected { background: %4; color: %2; }")
                          .arg(Css(look.background), Css(look.text), Css(look.border), Css(look.hover)));
  menu->addAction(QStringLiteral("最小化"), top, [top] { top->showMinimized(); });
  // The label reflects the state when the menu opens, while the action checks the state again when
  // it is clicked.
  menu->addAction(top->isMaximized() ? QStringLiteral("还原") : QStringLiteral("最大化"), top,
                  [top] { top->isMaximized() ? top->showNormal() : top->showMaximized(); });
  HWINDOW self = button.window()->handle();
  // The handle is captured because the window may already be gone when the action fires.
  menu->addAction(QStringLiteral("关闭"), top, [self] {
    if (auto* target = Lookup<Window>(self)) target->Close();
  });

  // Polishing first makes sizeHint include the style sheet's padding and the font.
  menu->ensurePolished();
  const QRect anchor(button.view()->mapToGlobal(QPoint(0, 0)), button.view()->size());
  // This falls back to the primary screen, and then to the window's own frame, when no screen is
  // known.
  QScreen* screen = top->screen() != nullptr ? top->screen() : QGuiApplication::primaryScreen();
  const QRect screenArea = screen != nullptr ? screen->availableGeometry() : top->frameGeometry();
  menu->popup(PlaceMenu(anchor, menu->sizeHint(), top->frameGeometry(), screenArea));
}

}  // namespace zuvola::kit
