// The picture sets the programs ship. Each set hands its pictures to a sink, with their paths relative to the
// resource folder "资源文件", as it draws them, so that no more than one large picture is held at a time.
#pragma once

#include <functional>
#include <string>

#include "canvas.h"
#include "text_drawing.h"

namespace zuvola::pictures {

// A sink may be called from several threads at once, each time with a different picture.
using PictureSink = std::function<void(const std::string& relativePath, const Canvas& picture)>;

// The four window-button strips under "systembutton/".
void DrawWindowButtonStrips(const PictureSink& sink);

// The six navigation icons.
void DrawNavigationIcons(const PictureSink& sink);

// The splash animation's frames "logo/logo (1).png" to "logo/logo (130).png".
void DrawLogoFrames(const PictureSink& sink);

// The welcome picture, which the program carries inside itself rather than in the resource folder.
Canvas DrawWelcomePicture(const Lettering& lettering);

}  // namespace zuvola::pictures
