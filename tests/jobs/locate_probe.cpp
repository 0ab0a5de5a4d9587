// Prints where the converters are found, as seen from this program's own folder: ffmpeg, Magick and PdfTool, one a
// line. The tests copy it into folders with and without converters beside it.
#include <cstdio>

#include "jobs/converters.h"

int main() {
  for (zuvola::Converter converter :
       {zuvola::Converter::Ffmpeg, zuvola::Converter::Magick, zuvola::Converter::PdfTool}) {
    std::printf("%s\n", zuvola::ConverterPath(converter).c_str());
  }
  return 0;
}
