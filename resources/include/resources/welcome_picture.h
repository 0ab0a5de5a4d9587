// The welcome window's picture, which the program carries inside itself. Its bytes are a PNG drawn at build time.
#pragma once

#include <span>

namespace zuvola {

// The PNG bytes of the welcome picture; they live as long as the program.
std::span<const unsigned char> WelcomePicturePng();

}  // namespace zuvola
