// The kit's library file that every program carries.
#pragma once

#include <cstddef>
#include <string_view>

namespace zuvola {

// The bytes of XCGUI.so as they were at build time.
std::string_view CarriedUiKitLibrary();

// Makes sure "XCGUI.so" exists in the current folder: when no entry of that name is there, writes the carried bytes
// into a new regular file (never through a link; a file that cannot be written in full is removed again) and hands
// it to the kit's binder; an existing entry of any kind is never compared, replaced or followed, and a failed write
// is silent. Then pauses 10 ms. Returns 0.
int EnsureUiKitLibraryFile();

}  // namespace zuvola
