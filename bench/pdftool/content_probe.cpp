// Compares a PDF document with its compressed version as PdfTool's own content check does, for the corpus run
// (corpus.py): prints one line of totals per document and what the second lost, in a form the script reads.
//
//   pdftool_content_probe <source.pdf> <output.pdf>
//
// Each document is read in a child with the readers' memory bound. The lines are "source <totals>",
// "output <totals>" and one "lost <item>" per loss; exit code 0 when both were read, 1 otherwise.
#include <cstdio>
#include <string>

#include "pdftool/content_check.h"

namespace {

using zuvola::pdftool::DocumentContent;

void PrintTotals(const char* which, const DocumentContent& content) {
  int images = 0, links = 0, annotations = 0, unicodeFonts = 0, landscape = 0;
  for (const auto& page : content.pages) {
    images += page.images;
    links += page.links;
    unicodeFonts += page.unicodeFonts;
    landscape += page.width > page.height;
    for (const auto& [subtype, count] : page.annotations) annotations += count;
  }
  std::printf("%s pages=%zu images=%d links=%d annotations=%d unicode_fonts=%d landscape=%d bookmarks=%d fields=%d "
              "attachments=%d\n",
              which, content.pages.size(), images, links, annotations, unicodeFonts, landscape, content.bookmarks,
              content.fields, content.attachments);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <source.pdf> <output.pdf>\n", argv[0]);
    return 2;
  }
  const DocumentContent source = zuvola::pdftool::ReadDocumentContentBounded(argv[1]);
  const DocumentContent output = zuvola::pdftool::ReadDocumentContentBounded(argv[2], false);
  if (!source.read || !output.read) {
    std::printf("unreadable %s\n", (!source.read ? source.message : output.message).c_str());
    return 1;
  }
  PrintTotals("source", source);
  PrintTotals("output", output);
  for (const std::string& item : zuvola::pdftool::LostContent(source, output)) std::printf("lost %s\n", item.c_str());
  return 0;
}
