/*
 * Skins a window's system buttons by cutting three state images out of one strip file per button.
 * SkinWindowButton finds the strip whose id matches, clears the button's background, and adds each
 * cut under the matching entry of kStates.
 */
#include "app/window_buttons.h"

#include <string>

#include "common/wide_text.h"
#include "platform/paths.h"

namespace zuvola {

namespace {

struct ButtonStrip {
  int id;
  const char* file;
  int x[3];
  int width;
};

// All cuts are 26 pixels high at y 0, for the states normal, mouse over and pressed in that order.
constexpr ButtonStrip kStrips[] = {
    {1, "imagelist.systembutton.menu.png", {0, 29, 58}, 28},
    {2, "imagelist.systembutton.min.png", {0, 26, 52}, 25},
    {3, "imagelist.systembutton.max.png", {0, 32, 64}, 31},
    {4, "imagelist.systembutton.close.png", {0, 34, 68}, 31},
};
constexpr int kStripHeight = 26;
// Cut i of a strip goes to kStates[i]; for example, the close button's cut at x 34, width 31,
// becomes its mouse-over image.
constexpr int kStates[3] = {XC_BUTTON_STATE_LEAVE, XC_BUTTON_STATE_STAY, XC_BUTTON_STATE_DOWN};

}  // namespace

void SkinWindowButton(HWINDOW window, int id) {
  for (const ButtonStrip& strip : kStrips) {
    // An id that has no strip, such as 5, skins nothing.
    if (strip.id != id) continue;
    HELE button = XC_GetObjectByID(window, id);
    XEle_EnableBkTransparent(button, TRUE);
    HBKM manager = XEle_GetBkManager(button);
    XBkM_Clear(manager);
    std::u16string file = AnsiToWide(platform::ProgramFile("/资源文件/systembutton/") + strip.file);
    for (int cut = 0; cut < 3; ++cut) {
      XBkM_AddImage(manager, kStates[cut], XImage_LoadFileRect(file.c_str(), strip.x[cut], 0, strip.width, kStripHeight));
    }
  }
}

}  // namespace zuvola
