// The desktop and the system's sources that the programs use directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// Opens a folder in the desktop's file manager (xdg-open with the folder as its one argument). Returns at once;
// false when xdg-open could not be started.
bool OpenFolderInFileManager(const std::string& folder);

// Fills buffer with bytes from the system's random source. False when the source failed; the buffer is then zero.
bool RandomBytes(std::uint8_t* buffer, std::size_t size);

}  // namespace platform
