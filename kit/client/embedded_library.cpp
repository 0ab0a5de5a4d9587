// The kit library's bytes, taken into the program when it is built.
#include <cstddef>

extern "C" {
extern const char zuvola_kit_library_begin[];
extern const char zuvola_kit_library_end[];
}

__asm__(
    ".section .rodata.zuvola_kit_library,\"a\",@progbits\n"
    ".balign 16\n"
    ".global zuvola_kit_library_begin\n"
    "zuvola_kit_library_begin:\n"
    ".incbin \"" ZUVOLA_KIT_FILE "\"\n"
    ".global zuvola_kit_library_end\n"
    "zuvola_kit_library_end:\n"
    ".byte 0\n"
    ".previous\n");

namespace zuvola {

const char* CarriedUiKitLibraryBegin() { return zuvola_kit_library_begin; }
std::size_t CarriedUiKitLibrarySize() {
  return static_cast<std::size_t>(zuvola_kit_library_end - zuvola_kit_library_begin);
}

}  // namespace zuvola
