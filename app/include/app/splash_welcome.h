// The splash window with its looping logo animation and the welcome window that follows it.
#pragma once

#include "xcgui.h"

namespace zuvola {

// Thread routine: builds the splash window, shows it and runs its kit loop.
void RunSplashWindow();
// The splash window's handler for the kit's window event "painted and shown": starts the waiter the first time.
int OnSplashDisplayed(BOOL* handled);
int OnSplashDisplayedAdapter(BOOL* handled);
// Thread routine: waits out the splash time, then hides the splash and shows the welcome window.
void CloseSplashLater();
// Shows the welcome window now when its thread has built it (and hidden it, as it is built hidden); otherwise its
// thread shows it as soon as it has.
void ShowWelcomeWindowWhenBuilt();

// Thread routine: builds the welcome window hidden and runs its kit loop.
void RunWelcomeWindow();
// Paint handler of the welcome picture element: draws the picture over the element's whole client area.
int OnWelcomePicturePaint(HDRAW draw, BOOL* handled);
int OnWelcomePicturePaintAdapter(HDRAW draw, BOOL* handled);

}  // namespace zuvola
