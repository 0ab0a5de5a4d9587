// Writing file paths into a converter's command line so that each reaches the converter as exactly one file operand.
#pragma once

#include <string>
#include <string_view>

#include "jobs/converters.h"

namespace zuvola {

// Which side of the conversion a path names.
enum class PathRole { Input, Output };

// Quotes a path for a converter's command line. The line's split gives the path back as one argument whatever bytes
// it holds (quotes, backslashes, blanks, UTF-8), and the converter reads it as the file it names:
// - a relative path that a converter would read as something else gets "./" in front: a leading "-" (an option),
//   a leading "@" (ImageMagick's list of file names), a leading "|" (ImageMagick's command to pipe through) or a
//   ":" in its first component (ffmpeg's protocol, ImageMagick's format prefix);
// - ImageMagick reads "%" in the name of the file it writes as a frame-number pattern ("a%d.jpg" writes a0.jpg), so
//   each "%" of a Magick output path is written "%%", which it turns back into one "%".
std::string QuoteConverterPath(Converter converter, std::string_view path, PathRole role);

}  // namespace zuvola
