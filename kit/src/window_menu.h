// The popup menu of a window's menu button: minimise, maximise or restore, close. It takes its colours and font
// from the button's layout attributes, which name the resource pack's entries as the window's other widgets do.
#pragma once

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

namespace zuvola::kit {

class Button;

struct MenuLook {
  QColor background{0xff, 0xff, 0xff};
  QColor text{0x1f, 0x29, 0x37};
  QColor hover{0xe8, 0xee, 0xf7};
  QColor border{0xe3, 0xe8, 0xf1};
  std::optional<QFont> font;

  // One of the button's attributes "menubackground", "menutextcolor", "menuhover", "menuborder" and "menufont";
  // false for any other name.
  bool Apply(const QString& name, const QString& value);
};

// Where a menu of the given size opens for its anchor (all in screen coordinates): below the anchor and aligned
// with its left edge, moved left, or above the anchor, as far as it must to stay inside the window, and then
// inside the screen, which wins where the two cannot both hold.
QPoint PlaceMenu(const QRect& anchor, const QSize& menu, const QRect& window, const QRect& screen);

// Opens the menu under the button (kit thread).
void ShowWindowMenu(Button& button, const MenuLook& look);

}  // namespace zuvola::kit
