/*
 * Turns a canvas into PNG bytes, writes files only when their contents differ, and wraps PNG bytes
 * as a C++ source that defines WelcomePicturePng. EncodePng gives stb_image_write a callback that
 * appends every chunk to one string. Nothing touches the disk until WriteFileIfChanged.
 */
#include "picture_files.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

namespace zuvola::pictures {

std::string EncodePng(const Canvas& picture) {
  const std::vector<unsigned char> pixels = picture.ToRgba8();
  std::string bytes;
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
      },
      &bytes, picture.Width(), picture.Height(), 4, pixels.data(), picture.Width() * 4);
  return bytes;
}

bool WriteFileIfChanged(const std::string& path, std::string_view bytes) {
  {
    // The reader sits in its own block, so the file is closed before it is rewritten. Equal
    // contents return true without touching the file, which leaves its modification time
    // unchanged.
    std::ifstream existing(path, std::ios::binary);
    if (existing) {
      const std::string old((std::istreambuf_iterator<char>(existing)), std::istreambuf_iterator<char>());
      if (old == bytes) return true;
    }
  }
  std::error_code error;
  const std::filesystem::path target(path);
  // A failure here is not reported on its own; it shows up when the output stream fails below.
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), error);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

std::string EmbeddedPictureSource(std::string_view pngBytes) {
  std::string source =
      "// Made by the picture generator at build time from the welcome picture; edits here are overwritten.\n"
      "#include \"resources/welcome_picture.h\"\n\n"
      "namespace zuvola {\n\nnamespace {\n\nconst unsigned char kWelcomePicturePng[] = {";
  // Each byte takes up to three digits and a separator.
  source.reserve(source.size() + pngBytes.size() * 4 + 256);
  for (std::size_t i = 0; i < pngBytes.size(); ++i) {
    source += i % 24 == 0 ? "\n    " : " ";
    source += std::to_string(static_cast<unsigned char>(pngBytes[i]));
    source += ',';
  }
  source +=
      "\n};\n\n}  // namespace\n\n"
      "std::span<const unsigned char> WelcomePicturePng() {\n"
      "  return {kWelcomePicturePng, sizeof kWelcomePicturePng};\n}\n\n}  // namespace zuvola\n";
  return source;
}

}  // namespace zuvola::pictures
