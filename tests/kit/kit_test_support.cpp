#include "kit_test_support.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "common/wide_text.h"

namespace zuvola::kit_test {
namespace {

// The test programs live outside the program folder. Loading the kit from there by its full path first makes the
// binder's later open by name find the same library (its soname is "XCGUI.so"). The tests draw offscreen.
const bool kitPreloaded = [] {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  return dlopen(ZUVOLA_DIST_DIR "/XCGUI.so", RTLD_NOW | RTLD_LOCAL) != nullptr;
}();

}  // namespace

std::u16string W(const std::string& text) { return AnsiToWide(text); }
std::string A(const char16_t* text) { return WideToAnsi(text); }

std::string LayoutPath(const std::string& name) { return std::string(ZUVOLA_SOURCE_DIR) + "/tests/kit/layouts/" + name; }

std::string TempPath(const std::string& name) {
  // The test program's own folder goes with the program, so that runs leave nothing in the temporary folder.
  struct OwnFolder {
    std::string path;
    OwnFolder() : path((std::filesystem::temp_directory_path() / ("kit_tests_" + std::to_string(getpid()))).string()) {
      std::filesystem::create_directories(path);
    }
    ~OwnFolder() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  };
  static const OwnFolder folder;
  return folder.path + "/" + name;
}

bool WriteSolidPng(const std::string& path, int width, int height, std::uint32_t rgb) {
  std::vector<unsigned char> pixels(static_cast<std::size_t>(width * height * 3));
  for (std::size_t i = 0; i < pixels.size(); i += 3) {
    pixels[i] = (rgb >> 16) & 0xFF;
    pixels[i + 1] = (rgb >> 8) & 0xFF;
    pixels[i + 2] = rgb & 0xFF;
  }
  return stbi_write_png(path.c_str(), width, height, 3, pixels.data(), width * 3) != 0;
}

std::uint32_t Pixels::At(int x, int y) const {
  std::size_t i = static_cast<std::size_t>((y * width + x) * 3);
  return (static_cast<std::uint32_t>(rgb[i]) << 16) | (rgb[i + 1] << 8) | rgb[i + 2];
}

Pixels ReadPng(const std::string& path) {
  Pixels result;
  int channels = 0;
  unsigned char* data = stbi_load(path.c_str(), &result.width, &result.height, &channels, 3);
  if (data == nullptr) return Pixels();
  result.rgb.assign(data, data + static_cast<std::size_t>(result.width * result.height * 3));
  stbi_image_free(data);
  return result;
}

std::string TextOf(HXCGUI object) {
  char16_t buffer[512] = {};
  XAuto_GetText(object, buffer, 512);
  return A(buffer);
}

RECT RectOf(HXCGUI object) {
  RECT rect{};
  XAuto_GetRect(object, &rect);
  return rect;
}

}  // namespace zuvola::kit_test

// Under the sanitizer build: fontconfig and D-Bus (on a real display) keep data they never free; that is the
// system libraries', not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }
