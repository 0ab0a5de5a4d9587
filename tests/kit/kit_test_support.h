// Shared by the kit's tests: layouts and pictures, texts and a window owned by a thread of its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "xcgui.h"
#include "xcgui_automation.h"

namespace zuvola::kit_test {

// A UTF-16 text for the kit from UTF-8.
std::u16string W(const std::string& text);
// A kit text as UTF-8.
std::string A(const char16_t* text);

std::string LayoutPath(const std::string& name);  // under tests/kit/layouts
std::string TempPath(const std::string& name);   // a fresh file name in a folder of this test run

// Writes a width x height PNG of one colour (0xRRGGBB); true when written.
bool WriteSolidPng(const std::string& path, int width, int height, std::uint32_t rgb);

// Reads a PNG as RGB pixels; empty when unreadable.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;
  std::uint32_t At(int x, int y) const;
};
Pixels ReadPng(const std::string& path);

// The text of any kit object through the automation.
std::string TextOf(HXCGUI object);
RECT RectOf(HXCGUI object);

}  // namespace zuvola::kit_test
