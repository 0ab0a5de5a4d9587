// Where the converters are found: beside the programs first, else on the system's PATH.
#pragma once

#include <string>
#include <string_view>

namespace zuvola {

enum class Converter {
  Ffmpeg,   // the video converter
  Magick,   // ImageMagick; ImageMagick 6's "convert" stands in when there is no "magick"
  PdfTool,  // the PDF tool of this system, only ever beside the programs
};

// The executable to run for a converter: its file in the program folder when present; else the system's program
// found on PATH ("ffmpeg"; "magick", then "convert"). When none exists the program-folder path is returned, so that
// the runner reports "<that path> 不存在".
std::string ConverterPath(Converter converter);

// The first executable regular file called name in the absolute folders of $PATH, or "" when there is none.
std::string FindProgramOnPath(std::string_view name);

}  // namespace zuvola
