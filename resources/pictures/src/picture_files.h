// Turning drawn pictures into the files the build ships.
#pragma once

#include <string>
#include <string_view>

#include "canvas.h"

namespace zuvola::pictures {

// The picture as PNG bytes. The same picture always gives the same bytes.
std::string EncodePng(const Canvas& picture);

// Writes bytes to path, creating the folders on the way. A file that already holds exactly these bytes is left
// untouched, so that a rerun of the generator does not make the build redo what depends on it. False on failure.
bool WriteFileIfChanged(const std::string& path, std::string_view bytes);

// A C++ source that defines zuvola::WelcomePicturePng() over the given bytes.
std::string EmbeddedPictureSource(std::string_view pngBytes);

}  // namespace zuvola::pictures
