// The kit's library file that every program carries.
#pragma once

#include <cstddef>
#include <string_view>

namespace zuvola {

// The bytes of XCGUI.so as they were at build time.
std::string_view CarriedUiKitLibrary();

// Makes sure "XCGUI.so" exists in the current folder: writes the carried bytes when no file of that name is there
// (an existing one is never compared or replaced; a failed write is silent), then pauses 10 ms. Returns 0.
int EnsureUiKitLibraryFile();

}  // namespace zuvola
