// PDF documents made for PdfTool's tests and benchmarks: small hand-written files, and real multi-page documents that
// Ghostscript writes from PostScript, with embedded fonts, internal and web links, as a word processor's export has.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

#include "jobs/converters.h"
#include "jobs_test_support.h"
#include "platform/paths.h"

namespace zuvola::testing {

// A PDF file from numbered objects (the first is the catalogue), with a correct cross-reference table.
inline std::string AssemblePdf(const std::vector<std::string>& objects) {
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  std::size_t table = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
    pdf += entry;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(table) + "\n%%EOF\n";
  return pdf;
}

inline std::string Stream(const std::string& dictionary, const std::string& bytes) {
  return "<< " + dictionary + " /Length " + std::to_string(bytes.size()) + " >>\nstream\n" + bytes + "\nendstream";
}

// A document whose pages are the given content streams, in order, on A4 paper, with Helvetica as /F1 and the given
// picture (if any) as /Im0 on every page.
inline std::string PagesPdf(const std::vector<std::string>& contents, const std::string& picture = {}) {
  std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", "",
                                      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
  std::string pictureReference;
  if (!picture.empty()) {
    objects.push_back(picture);
    pictureReference = " /XObject << /Im0 " + std::to_string(objects.size()) + " 0 R >>";
  }
  std::string kids;
  for (const std::string& content : contents) {
    objects.push_back(content);
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R >>" +
                      pictureReference + " >> /Contents " + std::to_string(objects.size()) + " 0 R >>");
    kids += std::to_string(objects.size()) + " 0 R ";
  }
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(contents.size()) + " >>";
  return AssemblePdf(objects);
}

// An uncompressed picture with smooth colour waves and fine detail, as a photo has.
inline std::string PhotoImage(int width, int height) {
  std::string pixels;
  pixels.reserve(static_cast<std::size_t>(width * height * 3));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      pixels += static_cast<char>(127 + 120 * std::sin(x * 0.031 + y * 0.017));
      pixels += static_cast<char>(127 + 120 * std::cos(x * 0.011 - y * 0.043));
      pixels += static_cast<char>((x * 7 + y * 3 + (x * y) % 17) & 0xFF);
    }
  }
  return Stream("/Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " +
                    std::to_string(height) + " /ColorSpace /DeviceRGB /BitsPerComponent 8",
                pixels);
}

// One page of the picture's own size filled by a photo-like picture.
inline std::string ImagePdf(int width, int height) {
  std::string size = std::to_string(width) + " " + std::to_string(height);
  return AssemblePdf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + size + "] /Resources << /XObject << /Im0 4 0 R >> >> "
      "/Contents 5 0 R >>",
      PhotoImage(width, height),
      Stream("", "q " + std::to_string(width) + " 0 0 " + std::to_string(height) + " 0 0 cm /Im0 Do Q"),
  });
}

// A one-line text page; it is so small that Ghostscript's version of it is larger.
inline std::string TextPdf() {
  return AssemblePdf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Resources << /Font << /F1 4 0 R >> >> "
      "/Contents 5 0 R >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
      Stream("", "BT /F1 12 Tf 20 50 Td (Hello) Tj ET"),
  });
}

// A document whose every page shows a photo, and whose text pages' content streams are damaged: their Flate data
// breaks off into noise, so a reader can draw the photos but nothing of the text.
inline std::string DamagedContentPdf(int pages) {
  std::vector<std::string> contents;
  for (int page = 0; page < pages; ++page) {
    std::string noise = "x\x9c";  // a valid zlib header, then bytes that no Flate stream holds
    for (int i = 0; i < 3000; ++i) noise += static_cast<char>((i * 37 + page * 11 + 11) & 0xFF);
    contents.push_back(page % 2 == 0 ? Stream("", "q 500 0 0 300 40 500 cm /Im0 Do Q")
                                     : Stream("/Filter /FlateDecode", noise));
  }
  return PagesPdf(contents, PhotoImage(300, 200));
}

// Words for generated prose; the sequence is fixed, so every run makes the same document.
inline std::string GeneratedSentence(std::uint32_t& seed, int words) {
  static const char* const kWords[] = {
      "the",      "file",     "compression", "quality",  "page",      "output",   "folder",  "settings",  "video",
      "image",    "document", "resolution",  "batch",    "progress",  "result",   "select",  "option",    "panel",
      "smaller",  "size",     "source",      "picture",  "converter", "window",   "list",    "status",    "start",
      "finished", "each",     "item",        "keeps",    "while",     "when",     "and",     "of",        "to",
      "with",     "every",    "which",       "a",        "is",        "in",       "before",  "after",     "chosen"};
  std::string sentence;
  for (int i = 0; i < words; ++i) {
    seed = seed * 1664525u + 1013904223u;
    if (i > 0) sentence += ' ';
    sentence += kWords[(seed >> 16) % (sizeof kWords / sizeof kWords[0])];
  }
  return sentence;
}

// The text of line `line` of page `page` in ManualPostScript's document, as a text extractor reads it.
inline std::string ManualLineText(int page, int line) {
  return "Page " + std::to_string(page) + " line " + std::to_string(line);
}

// A PostScript program for a manual of the given number of pages: a heading, 45 lines of prose in three fonts with
// the page and line number leading each line, a link to the next page and one to a web address, and an outline
// entry per page. Ghostscript's pdfwrite turns it into a PDF as office programs export them.
inline std::string ManualPostScript(int pages) {
  std::string ps =
      "%!PS-Adobe-3.0\n"
      "/F { findfont exch scalefont setfont } bind def\n"
      "[ /Title (Generated manual) /Author (Zuvola tests) /DOCINFO pdfmark\n";
  std::uint32_t seed = 7;
  const char* const fonts[] = {"/Times-Roman", "/Helvetica", "/Courier"};
  for (int page = 1; page <= pages; ++page) {
    ps += "18 /Helvetica-Bold F 56 790 moveto (Chapter " + std::to_string(page) + ": " +
          GeneratedSentence(seed, 4) + ") show\n";
    for (int line = 1; line <= 45; ++line) {
      ps += "10 " + std::string(fonts[(page + line / 15) % 3]) + " F 56 " + std::to_string(760 - line * 15) +
            " moveto (" + ManualLineText(page, line) + ": " + GeneratedSentence(seed, 10) + ") show\n";
    }
    if (page < pages) {
      ps += "[ /Rect [400 40 540 60] /Border [0 0 0] /Page " + std::to_string(page + 1) +
            " /View [/XYZ null null null] /Subtype /Link /ANN pdfmark\n";
    }
    ps += "[ /Rect [56 40 300 60] /Border [0 0 0] /Action << /Subtype /URI /URI (https://example.org/manual/" +
          std::to_string(page) + ") >> /Subtype /Link /ANN pdfmark\n";
    ps += "[ /Title (Chapter " + std::to_string(page) + ") /Page " + std::to_string(page) + " /OUT pdfmark\n";
    ps += "showpage\n";
  }
  return ps;
}

// Writes the PostScript program through Ghostscript's pdfwrite into a PDF file at pdfPath (with a scratch file beside
// it); false, with gs's messages, when gs fails.
inline bool WritePdfFromPostScript(const std::string& postScript, const std::string& pdfPath, std::string* messages) {
  const std::string programPath = pdfPath + ".ps";
  if (!platform::WriteWholeFile(programPath, postScript)) return false;
  int exitCode = RunProgram(FindProgramOnPath("gs"),
                            {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite",
                             "-sOutputFile=" + pdfPath, "-f", programPath},
                            messages);
  unlink(programPath.c_str());
  return exitCode == 0;
}

// A scanned page: paper-white with grain, and dark glyph-like marks on text lines, grey at 8 bits.
inline std::string ScanImage(int width, int height, int page) {
  std::string pixels(static_cast<std::size_t>(width) * height, '\0');
  std::uint32_t seed = 1234u + static_cast<std::uint32_t>(page);
  const int lineHeight = height / 50;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      seed = seed * 1664525u + 1013904223u;
      int value = 235 + static_cast<int>((seed >> 24) % 16);
      int row = y % lineHeight;
      int glyph = (x / 9 + y / lineHeight * 5 + page) % 11;
      bool onText = x > width / 10 && x < width * 9 / 10 && y > height / 12 && y < height * 11 / 12;
      if (onText && row > lineHeight / 4 && row < lineHeight * 3 / 4 && glyph < 8 && ((x * 3 + row * 5) % 7 < 3)) {
        value = 30 + static_cast<int>((seed >> 20) % 40);
      }
      pixels[static_cast<std::size_t>(y) * width + x] = static_cast<char>(value);
    }
  }
  return Stream("/Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " +
                    std::to_string(height) + " /ColorSpace /DeviceGray /BitsPerComponent 8",
                pixels);
}

// A scanned document: every page one grey picture of the whole A4 page at the given resolution.
inline std::string ScanLikePdf(int pages, int dotsPerInch) {
  const int width = 595 * dotsPerInch / 72, height = 842 * dotsPerInch / 72;
  std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
  std::string kids;
  for (int page = 0; page < pages; ++page) {
    objects.push_back(ScanImage(width, height, page));
    std::size_t picture = objects.size();
    objects.push_back(Stream("", "q 595 0 0 842 0 0 cm /Im0 Do Q"));
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /XObject << /Im0 " +
                      std::to_string(picture) + " 0 R >> >> /Contents " + std::to_string(objects.size()) + " 0 R >>");
    kids += std::to_string(objects.size()) + " 0 R ";
  }
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
  return AssemblePdf(objects);
}

}  // namespace zuvola::testing
