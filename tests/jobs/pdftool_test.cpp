// PdfTool on PDF files written by the test: compression through the runner with the PDF line, and its refusals.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <exception>

#include "jobs/tool_quoting.h"
#include "jobs/tool_runner.h"
#include "pdftool/ghostscript_messages.h"
#include "pdftool/pdf_compression.h"
#include "pdftool_scan_samples.h"
#include "pdftool_test_support.h"

namespace zuvola::testing {
namespace {

// The PDF line of the batch: an empty program name, 0, the source, two empty arguments, the output, quality, 0.
std::string PdfLine(const std::string& source, const std::string& output, const std::string& quality) {
  // Both paths go through QuoteConverterPath with their role, so names holding quotes and percent
  // signs, like those of the first test below, reach PdfTool as one field each.
  return " 0 " + QuoteConverterPath(Converter::PdfTool, source, PathRole::Input) + " \"\" \"\" " +
         QuoteConverterPath(Converter::PdfTool, output, PathRole::Output) + " " + quality + " 0";
}

// Every link of the document as "page N -> target", the target being a web address or "page M".
std::vector<std::string> LinksOf(const std::string& path) {
  std::vector<std::string> links;
  // Any failure of QPDF to read the file becomes a single "unreadable:" entry instead of an
  // exception, so a test that compares two link lists fails and shows the reason.
  try {
    QPDF pdf;
    pdf.processFile(path.c_str());
    std::vector<QPDFObjectHandle> pages = pdf.getAllPages();
    // A destination's first item refers to the page object itself, so pages are matched by object
    // and generation number; the result counts from 1, and a page not in the document gives "?".
    auto pageNumberOf = [&](QPDFObjectHandle page) {
      for (std::size_t i = 0; i < pages.size(); ++i) {
        if (pages[i].getObjGen() == page.getObjGen()) return std::to_string(i + 1);
      }
      return std::string("?");
    };
    for (std::size_t i = 0; i < pages.size(); ++i) {
      QPDFObjectHandle annotations = pages[i].getKey("/Annots");
      if (!annotations.isArray()) continue;
      for (QPDFObjectHandle annotation : annotations.aitems()) {
        if (!annotation.getKey("/Subtype").isNameAndEquals("/Link")) continue;
        QPDFObjectHandle action = annotation.getKey("/A");
        // When the link has an /A dictionary, only its /D is looked at and the annotation's own
        // /Dest is ignored; a destination that is not an array, such as a named one, leaves "(no
        // target)".
        QPDFObjectHandle destination = action.isDictionary() ? action.getKey("/D") : annotation.getKey("/Dest");
        std::string target = "(no target)";
        // A web address in the action wins over any destination it also holds.
        if (action.isDictionary() && action.getKey("/URI").isString()) {
          target = action.getKey("/URI").getUTF8Value();
        } else if (destination.isArray() && destination.getArrayNItems() > 0) {
          target = "page " + pageNumberOf(destination.getArrayItem(0));
        }
        links.push_back("page " + std::to_string(i + 1) + " -> " + target);
      }
    }
  } catch (const std::exception& error) {
    links.push_back(std::string("unreadable: ") + error.what());
  }
  return links;
}

TEST(PdfTool, CompressesAPictureThroughTheRunnerLeavingOnlyTheOutput) {
  ScratchFolder scratch;
  // The quote and the percent sign test the quoting of the runner's line, not only PdfTool itself.
  std::string source = scratch / "report \"final\" 50%.pdf";
  std::string output = scratch / "report \"final\" 50%_new.pdf";
  std::string pdf = ImagePdf(600, 400);
  ASSERT_TRUE(platform::WriteWholeFile(source, pdf));

  std::string log;
  RunToolWithPipe(PdfTool(), 1, PdfLine(source, output, "75"), nullptr, nullptr, &log);
  EXPECT_GT(platform::FileSize(output), 0) << log;
  // The picture must shrink to under a quarter of the source at quality 75, so a copy of the
  // source would fail here.
  EXPECT_LT(platform::FileSize(output), platform::FileSize(source) / 4) << log;
  std::string written;
  ASSERT_TRUE(platform::ReadWholeFile(output, written));
  EXPECT_TRUE(written.starts_with("%PDF-"));

  std::string sourceAfter;
  ASSERT_TRUE(platform::ReadWholeFile(source, sourceAfter));
  // The source keeps its bytes, and the listing, given in name order, shows that nothing temporary
  // was left behind.
  EXPECT_EQ(sourceAfter, pdf);
  EXPECT_EQ(NamesIn(scratch.path()), (std::vector<std::string>{"report \"final\" 50%.pdf", "report \"final\" 50%_new.pdf"}));
}

TEST(PdfTool, LowerQualityGivesASmallerFileDownToZero) {
  ScratchFolder scratch;
  ASSERT_TRUE(platform::WriteWholeFile(scratch / "a.pdf", ImagePdf(600, 400)));
  std::vector<std::int64_t> sizes;
  // The sizes must rise strictly with quality, and quality 0 must still give a file with content,
  // not an empty one.
  for (const char* quality : {"0", "10", "90"}) {
    const std::string output = scratch / (std::string("q") + quality + ".pdf");
    std::string messages;
    EXPECT_EQ(RunProgram(PdfTool(), {"", "0", scratch / "a.pdf", "", "", output, quality, "0"}, &messages), 0)
        << quality << ": " << messages;
    // Empty messages mean no warning for any of the three qualities, not just exit code 0.
    EXPECT_EQ(messages, "") << quality;
    sizes.push_back(platform::FileSize(output));
  }
  EXPECT_GT(sizes[0], 0);
  EXPECT_LT(sizes[0], sizes[1]);
  EXPECT_LT(sizes[1], sizes[2]);
}

TEST(PdfTool, WritesAnOutputWhoseNameIsAsLongAsTheSystemAllows) {
  ScratchFolder scratch;
  ASSERT_TRUE(platform::WriteWholeFile(scratch / "a.pdf", ImagePdf(60, 40)));
  // Any name PdfTool built by lengthening this one would be longer than the file system allows, so
  // success here and only two names after it show that it needs no such name.
  const std::string longName = std::string(251, 'n') + ".pdf";  // 255 bytes, the longest file name
  std::string messages;
  EXPECT_EQ(RunProgram(PdfTool(), {"", "0", scratch / "a.pdf", "", "", scratch / longName, "75", "0"}, &messages), 0)
      << messages;
  EXPECT_EQ(NamesIn(scratch.path()), (std::vector<std::string>{"a.pdf", longName}));
}

TEST(PdfTool, WritesACopyOfTheSourceWhenCompressingWouldGrowIt) {
  ScratchFolder scratch;
  std::string pdf = TextPdf();
  ASSERT_TRUE(platform::WriteWholeFile(scratch / "note.pdf", pdf));
  std::string messages;
  ASSERT_EQ(RunProgram(PdfTool(), {"", "0", scratch / "note.pdf", "", "", scratch / "note_new.pdf", "75", "0"},
                       &messages),
            0)
      << messages;
  std::string written;
  ASSERT_TRUE(platform::ReadWholeFile(scratch / "note_new.pdf", written));
  // The document cannot be made smaller, so the output must be the source byte for byte.
  EXPECT_EQ(written, pdf);
}

TEST(PdfTool, KeepsThePagesTextAndLinksOfAManualWhileMakingItSmaller) {
  ScratchFolder scratch;
  const int pages = 12;
  const std::string source = scratch / "manual.pdf", output = scratch / "manual_new.pdf";
  std::string messages;
  ASSERT_TRUE(WritePdfFromPostScript(ManualPostScript(pages), source, &messages)) << messages;
  ASSERT_EQ(PageCountOf(source), pages);
  const std::vector<std::string> links = LinksOf(source);
  // The links are counted on the source first, so that comparing the output's links further down
  // cannot pass on two empty lists.
  ASSERT_EQ(links.size(), 2u * pages - 1);

  EXPECT_EQ(RunProgram(PdfTool(), {"", "0", source, "", "", output, "75", "0"}, &messages), 0) << messages;
  EXPECT_EQ(messages, "");
  // Ghostscript alone gives a file as large as this source, which Ghostscript wrote: what is gained comes from
  // packing the objects, and how much depends on how tightly the Ghostscript at hand already packs them.
  EXPECT_LT(platform::FileSize(output), platform::FileSize(source));
  EXPECT_EQ(PageCountOf(output), pages);
  const std::string text = TextOf(output);
  EXPECT_EQ(text, TextOf(source));
  for (int page = 1; page <= pages; ++page) {
    EXPECT_NE(text.find(ManualLineText(page, 1) + ": "), std::string::npos) << page;
    EXPECT_NE(text.find(ManualLineText(page, 45) + ": "), std::string::npos) << page;
  }
  EXPECT_EQ(LinksOf(output), links);
}

TEST(PdfTool, ScansComeOutNoLargerThanAnEbooksAtTheDefaultQuality) {
  ScratchFolder scratch;
  const struct {
    const char* name;
    std::string page;
  } scans[] = {
      {"photo", PicturePagePdf(PhotoScanImage())},
      {"text on noisy paper", PicturePagePdf(ScanImage(2480, 3508, 0))},
  };
  // Both scans reuse the same three file names, so each pass overwrites the files of the one
  // before.
  for (const auto& scan : scans) {
    const std::string source = scratch / "scan.pdf";
    ASSERT_TRUE(WriteAsJpegScan(scan.page, source)) << scan.name;
    std::string messages;
    // RunPdfTool uses quality 75, the quality the test's name calls the default.
    ASSERT_EQ(RunPdfTool(source, scratch / "scan_new.pdf", &messages), 0) << scan.name << ": " << messages;
    const std::int64_t ebook = CompressWithEbook(source, scratch / "scan_ebook.pdf");
    ASSERT_GT(ebook, 0) << scan.name;
    // The output must be no larger than Ghostscript's /ebook result and under a quarter of the
    // JPEG scan.
    EXPECT_LE(platform::FileSize(scratch / "scan_new.pdf"), ebook) << scan.name;
    EXPECT_LT(platform::FileSize(scratch / "scan_new.pdf"), platform::FileSize(source) / 4) << scan.name;
  }
}

// The stored size of each page's first picture, page by page.
std::vector<std::size_t> PictureBytesPerPage(const std::string& path) {
  std::vector<std::size_t> sizes;
  QPDF pdf;
  pdf.processFile(path.c_str());
  // Pages with no picture dictionary, or an empty one, are skipped, so the result can have fewer
  // entries than the document has pages.
  for (QPDFObjectHandle page : pdf.getAllPages()) {
    QPDFObjectHandle pictures = page.getKey("/Resources").getKey("/XObject");
    if (!pictures.isDictionary() || pictures.getKeys().empty()) continue;
    // getKeys returns a sorted set, so "first" means first by resource name; getRawStreamData
    // gives the stored bytes, still compressed.
    sizes.push_back(pictures.getKey(*pictures.getKeys().begin()).getRawStreamData()->getSize());
  }
  return sizes;
}

TEST(PdfTool, GivesEveryPageThePictureQualityOfTheFirst) {
  ScratchFolder scratch;
  // Quality 100 is used here.
  ASSERT_TRUE(platform::WriteWholeFile(scratch / "scan.pdf", ScanLikePdf(3, 150)));
  std::string messages;
  ASSERT_EQ(RunProgram(PdfTool(), {"", "0", scratch / "scan.pdf", "", "", scratch / "scan_new.pdf", "100", "0"},
                       &messages),
            0)
      << messages;
  // The three pages are alike: the same grain of paper and lines of marks.
  const std::vector<std::size_t> sizes = PictureBytesPerPage(scratch / "scan_new.pdf");
  ASSERT_EQ(sizes.size(), 3u);
  for (std::size_t page = 1; page < sizes.size(); ++page) {
    // Integer bounds of plus or minus a tenth: a first picture of 100000 bytes lets the other
    // pages range from 90001 to 109999.
    EXPECT_GT(sizes[page], sizes[0] * 9 / 10) << page + 1;
    EXPECT_LT(sizes[page], sizes[0] * 11 / 10) << page + 1;
  }
}

TEST(PdfTool, WritesACopyOfTheSourceWithAWarningWhenPagesCannotBeDrawnWhole) {
  ScratchFolder scratch;
  const std::string pdf = DamagedContentPdf(8);
  ASSERT_TRUE(platform::WriteWholeFile(scratch / "damaged.pdf", pdf));
  std::string messages;
  // Exit code 0 even though the pages are damaged: the copy, not a failure, is the answer.
  EXPECT_EQ(RunProgram(PdfTool(), {"", "0", scratch / "damaged.pdf", "", "", scratch / "damaged_new.pdf", "75", "0"},
                       &messages),
            0);
  EXPECT_TRUE(messages.starts_with("PdfTool: 警告：")) << messages;
  std::string written;
  ASSERT_TRUE(platform::ReadWholeFile(scratch / "damaged_new.pdf", written));
  // The output must be the untouched source, and no other file may remain.
  EXPECT_EQ(written, pdf);
  EXPECT_EQ(NamesIn(scratch.path()), (std::vector<std::string>{"damaged.pdf", "damaged_new.pdf"}));
}

TEST(PdfTool, TellsGhostscriptsErrorsFromItsWarningsAndFromItsFailuresToWrite) {
  const struct {
    const char* messages;
    bool error;
    // writeError defaults to false, so most cases give only the document flag; the page-drawing
    // case followed by an ioerror sets both.
    bool writeError = false;
  } cases[] = {
      {"", false},
      {"   **** Warning: Outline has invalid link that was discarded.\n", false},
      {"   **** Warning: An error in the font was ignored.\n", false},
      {"Substituting font Helvetica for ArialMT.\n", false},
      {"   **** Error: Page drawing error occurred.\n               Output may be incorrect.\n", true},
      {"**** Error reading a content stream.  The page may be incomplete\n", true},
      // The closing note under Ghostscript's lists: the lists tell whether anything was lost.
      {"The following warnings were encountered at least once while processing this file:\n"
       "\txref entry not exactly 20 bytes\n\n   **** This file had errors that were repaired or ignored.\n",
       false},
      {"The following errors were encountered at least once while processing this file:\n"
       "\tobject lacks an endobj\n\tPDF file was repaired\n\n"
       "   **** This file had errors that were repaired or ignored.\n",
       true},
      {"The following warnings were encountered at least once while processing this file:\n"
       "\tcontent stream lacks endstream\n",
       true},
      // Warnings that say content was lost on the way.
      {"warning: ignoring zlib error: incorrect data check\n", true},
      {"The font 'Times-Roman' misses the glyph 'a' . Continue skipping the glyph.\n", true},
      {"   **** Warning: cannot process embedded stream for font object 12\n", true},
      {"**** ERROR Detected possible filter bomb (duplicate Filters).  Aborting processing\n", true},
      {"   **** Warning: font missing\n               Output may be incorrect.", true},
      // No room for its files: not the document's fault, though the pages it could not write show as undrawn.
      {"GPL Ghostscript 10.05.1: ERROR: ioerror (-12) on closing pdfwrite device.\n", false, true},
      {"   **** Error: Page drawing error occurred.\n"
       "               Could not draw this page at all, page will be missing in the output.\n"
       "GPL Ghostscript 10.00.0: Unrecoverable error, exit code 255\n"
       "GPL Ghostscript 10.00.0: ERROR: ioerror (-12) on closing pdfwrite device.\n",
       true, true},
      {"Error: /ioerror in --showpage--\nOperand stack:\n\nLast OS error: No space left on device\n", false, true},
      {"Error: /undefined in --runpdf--\n", true},
      {"GPL Ghostscript 10.0.0: Unrecoverable error, exit code 1\n", true},
      // Lines that repeat the document's text count for nothing, whatever words it holds: the fonts being loaded...
      {"Page 1\nLoading font ErrorSans-Bold (or substitute) from /usr/share/ghostscript/Resource/Font/NimbusSans\n"
       "Loading font Radioerror (or substitute) from /usr/share/ghostscript/Resource/Font/NimbusSans\n"
       "Loading font Error: /ioerror in --showpage-- (or substitute) from /usr/share/fonts/a.ttf\nPage 2\n",
       false},
      // ... and the producer of a file that was repaired, even over several lines; the list above it still counts.
      {"   **** This file had errors that were repaired or ignored.\n   **** The file was produced by: \n"
       "   **** >>>> AudioError Labs PDF writer (ioerror edition) <<<<\n"
       "   **** Please notify the author of the software that produced this\n",
       false},
      {"   **** The file was produced by: \n   **** >>>> Radio\n   **** Error: ioerror\nError: /ioerror in x <<<<\n",
       false},
      {"The following errors were encountered at least once while processing this file:\n"
       "\tobject lacks an endobj\n\n   **** The file was produced by: \n   **** >>>> ErrorSans ioerror <<<<\n",
       true},
      // A warning with a word of an error in it is a warning still.
      {"   **** Warning: Outline has invalid link to ErrorSans that was discarded.\n", false},
  };
  for (const auto& c : cases) {
    // Each text is judged on both counts: whether the document had an error, and whether any line
    // reports a failure to write.
    EXPECT_EQ(pdftool::ReportsDocumentError(c.messages), c.error) << c.messages;
    EXPECT_EQ(pdftool::WriteErrorLines(c.messages).empty(), !c.writeError) << c.messages;
  }
}

// A document of the given pages, each with a photo and a line of text in each of two fonts that the document names
// but does not embed, with the producer given.
std::string PdfWithFonts(int pages, const std::string& font1, const std::string& font2, const std::string& producer) {
  // Objects 1 to 6 are fixed: object 2 is empty until the page list is known, 3 and 4 are the
  // fonts, 5 is the photo and 6 is the document information that holds the producer.
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>", "",
      "<< /Type /Font /Subtype /Type1 /BaseFont /" + font1 + " >>",
      "<< /Type /Font /Subtype /TrueType /BaseFont /" + font2 + " >>", PhotoImage(600, 400),
      "<< /Producer (" + producer + ") /Title (" + font1 + " " + font2 + ") >>",
  };
  std::string kids;
  for (int page = 1; page <= pages; ++page) {
    // Each page adds its content stream and then its page object.
    objects.push_back(Stream("", "q 400 0 0 266 50 500 cm /Im0 Do Q BT /F1 14 Tf 50 400 Td (Page " +
                                     std::to_string(page) + " in the first font) Tj ET BT /F2 14 Tf 50 300 Td "
                                     "(and in the second font) Tj ET"));
    // objects.size() is read before this push, so it is the number of the stream just added: on
    // page 1 the stream is object 7 and the page is object 8.
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R /F2 "
                      "4 0 R >> /XObject << /Im0 5 0 R >> >> /Contents " + std::to_string(objects.size()) + " 0 R >>");
    // After the push, the size is the number of the page object itself.
    kids += std::to_string(objects.size()) + " 0 R ";
  }
  // The page tree is filled in only now, once every page's number is known.
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
  std::string pdf = AssemblePdf(objects);
  // The information dictionary is linked in from the trailer through /Info, placed just before
  // /Root.
  pdf.insert(pdf.find("/Root 1 0 R"), "/Info 6 0 R ");
  return pdf;
}

TEST(PdfTool, CompressesADocumentWhoseFontsAndProducerHoldTheWordsOfErrors) {
  ScratchFolder scratch;
  const std::string source = scratch / "fonts.pdf", output = scratch / "fonts_new.pdf";
  ASSERT_TRUE(platform::WriteWholeFile(source, PdfWithFonts(3, "ErrorSans-Bold", "Radioerror",
                                                            "AudioError Labs PDF writer ioerror")));
  std::string messages;
  EXPECT_EQ(RunPdfTool(source, output, &messages), 0) << messages;
  // The font names and the producer hold error words, so empty messages show that PdfTool did not
  // take them for errors.
  EXPECT_EQ(messages, "");
  // The photo on each page must shrink the file to under a quarter of its size.
  EXPECT_LT(platform::FileSize(output), platform::FileSize(source) / 4);
  EXPECT_EQ(PageCountOf(output), 3);
  const std::string text = TextOf(output);
  EXPECT_NE(text.find("Page 3 in the first font"), std::string::npos) << text;
  EXPECT_NE(text.find("and in the second font"), std::string::npos) << text;
}

TEST(PdfTool, ReplacesAnExistingOutputOnlyWhenItIsARegularFileOrALinkToOne) {
  ScratchFolder scratch;
  const std::string source = scratch / "a.pdf";
  ASSERT_TRUE(platform::WriteWholeFile(source, ImagePdf(60, 40)));
  ASSERT_TRUE(platform::WriteWholeFile(scratch / "target.pdf", "the link's target"));
  ASSERT_EQ(mkfifo((scratch / "fifo").c_str(), 0600), 0);
  ASSERT_EQ(symlink("fifo", (scratch / "link-to-fifo").c_str()), 0);
  // A node of the device that /dev/null is; making one takes an administrator's rights.
  const bool device = mknod((scratch / "device").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
  std::vector<std::string> names = {"a.pdf", "fifo", "link-to-fifo", "target.pdf"};
  // The device's name is inserted after "a.pdf" to keep the expected list in name order.
  if (device) names.insert(names.begin() + 1, "device");
  for (const char* refused : {"fifo", "device", "link-to-fifo"}) {
    if (std::string(refused) == "device" && !device) continue;
    std::string messages;
    // Each refusal exits with 1 and leaves the folder as it was.
    EXPECT_EQ(RunPdfTool(source, scratch / refused, &messages), 1) << refused << ": " << messages;
    EXPECT_TRUE(messages.starts_with("PdfTool: ")) << refused << ": " << messages;
    EXPECT_EQ(NamesIn(scratch.path()), names) << refused;
  }
  struct stat node {};
  // The fifo and the device must still be what they were, not replaced by a file.
  EXPECT_TRUE(lstat((scratch / "fifo").c_str(), &node) == 0 && S_ISFIFO(node.st_mode));
  if (device) {
    EXPECT_TRUE(lstat((scratch / "device").c_str(), &node) == 0 && S_ISCHR(node.st_mode));
  }

  // A link to a regular file is replaced by the output, and its target keeps its bytes.
  ASSERT_EQ(symlink("target.pdf", (scratch / "link.pdf").c_str()), 0);
  std::string messages, target;
  EXPECT_EQ(RunPdfTool(source, scratch / "link.pdf", &messages), 0) << messages;
  // lstat looks at the link itself: after the run it must be a regular file holding the one-page
  // output.
  EXPECT_TRUE(lstat((scratch / "link.pdf").c_str(), &node) == 0 && S_ISREG(node.st_mode));
  EXPECT_EQ(PageCountOf(scratch / "link.pdf"), 1);
  ASSERT_TRUE(platform::ReadWholeFile(scratch / "target.pdf", target));
  EXPECT_EQ(target, "the link's target");
}

TEST(PdfTool, RefusesBadInputWithAMessageAndLeavesNoOutput) {
  ScratchFolder scratch;
  const std::string pdf = ImagePdf(40, 30);
  ASSERT_TRUE(platform::WriteWholeFile(scratch / "good.pdf", pdf));
  ASSERT_TRUE(platform::WriteWholeFile(scratch / "picture.pdf", "\x89PNG\r\n\x1a\n not a pdf at all"));
  ASSERT_TRUE(platform::WriteWholeFile(scratch / "broken.pdf", "%PDF-1.4\n1 0 obj << /Type /Catalog"));
  const std::string good = scratch / "good.pdf";
  const std::string out = scratch / "out.pdf";
  struct Case {
    std::string what;
    std::vector<std::string> arguments;
  } cases[] = {
      {"missing source", {"", "0", scratch / "none.pdf", "", "", out, "75", "0"}},
      {"not a PDF", {"", "0", scratch / "picture.pdf", "", "", out, "75", "0"}},
      {"a broken PDF", {"", "0", scratch / "broken.pdf", "", "", out, "75", "0"}},
      {"a folder as source", {"", "0", scratch.path(), "", "", out, "75", "0"}},
      {"output folder missing", {"", "0", good, "", "", scratch / "no/out.pdf", "75", "0"}},
      {"output is a folder", {"", "0", good, "", "", scratch.path(), "75", "0"}},
      {"output is the source", {"", "0", good, "", "", good, "75", "0"}},
      {"too few arguments", {"", "0", good, "", "", out, "75"}},
      {"quality -1", {"", "0", good, "", "", out, "-1", "0"}},
      {"quality 101", {"", "0", good, "", "", out, "101", "0"}},
      {"quality not a number", {"", "0", good, "", "", out, "7x", "0"}},
  };
  for (const Case& c : cases) {
    std::string messages;
    EXPECT_NE(RunProgram(PdfTool(), c.arguments, &messages), 0) << c.what;
    EXPECT_TRUE(messages.starts_with("PdfTool: ")) << c.what << ": " << messages;
    EXPECT_EQ(NamesIn(scratch.path()), (std::vector<std::string>{"broken.pdf", "good.pdf", "picture.pdf"}))
        << c.what;
  }
  std::string after;
  ASSERT_TRUE(platform::ReadWholeFile(good, after));
  // Even when the output names the source itself, the source keeps its bytes.
  EXPECT_EQ(after, pdf);
}

}  // namespace
}  // namespace zuvola::testing
