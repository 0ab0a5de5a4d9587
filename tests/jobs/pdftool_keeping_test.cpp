// PdfTool keeps what a document holds besides its drawing: attachments, form fields, bookmarks, links, and each
// page's size and orientation, checked in its result with the PDF library and a PDF reader's tools.
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAcroFormDocumentHelper.hh>
#include <qpdf/QPDFEmbeddedFileDocumentHelper.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFOutlineDocumentHelper.hh>

#include <cmath>
#include <cstdlib>
#include <regex>

#include "pdftool/content_check.h"
#include "pdftool/structure_keeping.h"
#include "pdftool_test_support.h"

namespace zuvola::testing {
namespace {

constexpr char kFieldValue[] = "FIELD-VALUE-42";

// The document of the report on lost content: one page with a photo-like picture and a line of text, a text field
// whose value has its appearance stream, one attached file and one bookmark to the page.
std::string FormWithAttachmentPdf(const std::string& attachmentName, const std::string& attachment,
                                  const std::string& attachmentType) {
  const std::string appearance = std::string("/Tx BMC q BT /Helv 12 Tf 0 g 2 6 Td (") + kFieldValue + ") Tj ET Q EMC";
  return AssemblePdf({
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [6 0 R] /DA (/Helv 0 Tf 0 g) "
      "/DR << /Font << /Helv 4 0 R >> >> >> /Names << /EmbeddedFiles << /Names [(" + attachmentName +
          ") 8 0 R] >> >> /Outlines 10 0 R /PageMode /UseOutlines >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /XObject << /Im0 5 0 R >> "
      "/Font << /F1 4 0 R >> >> /Contents 7 0 R /Annots [6 0 R] >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
      PhotoImage(600, 400),
      std::string("<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (") + kFieldValue +
          ") /DA (/Helv 12 Tf 0 g) /Rect [40 200 300 224] /P 3 0 R /F 4 /AP << /N 12 0 R >> >>",
      Stream("", "q 500 0 0 333 40 400 cm /Im0 Do Q BT /F1 12 Tf 40 300 Td (Contract page) Tj ET"),
      "<< /Type /Filespec /F (" + attachmentName + ") /UF (" + attachmentName + ") /EF << /F 9 0 R >> >>",
      Stream("/Type /EmbeddedFile /Subtype /" + attachmentType, attachment),
      "<< /Type /Outlines /First 11 0 R /Last 11 0 R /Count 1 >>",
      "<< /Title (Chapter one) /Parent 10 0 R /Dest [3 0 R /XYZ 0 842 0] >>",
      Stream("/Type /XObject /Subtype /Form /BBox [0 0 260 24] /Resources << /Font << /Helv 4 0 R >> >>", appearance),
  });
}

// Pages that Ghostscript would place otherwise than the source: a landscape page; a page turned by its own /Rotate,
// one turned by the /Rotate it inherits from its page tree, upside down and turned the other way; a media box whose
// origin is not at 0 0, with a crop box; a portrait page whose text runs sideways, which Ghostscript would turn by
// its direction. The first page holds the picture that makes the document worth compressing, and a link to page 2;
// the second a screen annotation, where a player shows media.
std::string PagesThatStandOtherwisePdf() {
  auto page = [](const std::string& boxes, int content) {
    return "<< /Type /Page /Parent 2 0 R " + boxes + " /Resources << /Font << /F1 3 0 R >> /XObject << /Im0 4 0 R >> "
           ">> /Contents " + std::to_string(content) + " 0 R >>";
  };
  auto text = [](const std::string& matrix, const std::string& words) {
    return Stream("", "BT /F1 14 Tf " + matrix + " Tm (" + words + ") Tj 0 -20 Td (second line of " + words +
                          ") Tj ET");
  };
  return AssemblePdf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [5 0 R 7 0 R 9 0 R 12 0 R 14 0 R 16 0 R 18 0 R] /Count 7 >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
      PhotoImage(600, 400),
      page("/MediaBox [0 0 595 842] /Annots [20 0 R]", 6),
      Stream("", "q 500 0 0 333 40 400 cm /Im0 Do Q BT /F1 14 Tf 40 300 Td (Portrait first page) Tj ET"),
      page("/MediaBox [0 0 842 595] /Annots [21 0 R]", 8),
      text("1 0 0 1 40 500", "Landscape wide page"),
      "<< /Type /Pages /Parent 2 0 R /Kids [10 0 R] /Count 1 /Rotate 90 >>",
      "<< /Type /Page /Parent 9 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R >> >> "
      "/Contents 11 0 R >>",
      text("0 1 -1 0 300 40", "Inherited quarter turn"),
      page("/MediaBox [0 0 595 842] /Rotate 180", 13),
      text("-1 0 0 -1 500 700", "Upside down page"),
      page("/MediaBox [0 0 595 842] /Rotate 270", 15),
      text("0 -1 1 0 300 800", "Quarter turn back"),
      page("/MediaBox [100 200 695 1042] /CropBox [120 220 600 900]", 17),
      text("1 0 0 1 150 500", "Origin moved away"),
      page("/MediaBox [0 0 595 842]", 19),
      text("0 1 -1 0 300 40", "Sideways text on portrait"),
      "<< /Type /Annot /Subtype /Link /Rect [40 100 200 120] /Border [0 0 0] /Dest [7 0 R /Fit] >>",
      "<< /Type /Annot /Subtype /Screen /Rect [400 100 700 400] /T (Clip) /P 7 0 R >>",
  });
}

std::string Compress(const ScratchFolder& folder, const std::string& pdf, std::string& messages) {
  const std::string source = folder / "source.pdf", output = folder / "source_new.pdf";
  if (!platform::WriteWholeFile(source, pdf)) return "(the source could not be written)";
  int exitCode = RunPdfTool(source, output, &messages);
  if (exitCode != 0) return "(PdfTool exit code " + std::to_string(exitCode) + ")";
  return output;
}

int Occurrences(const std::string& text, const std::string& word) {
  int count = 0;
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++count;
  return count;
}

// The words that a reader shows on each page, with where it shows them, in the page's displayed coordinates.
struct PlacedWord {
  std::string text;
  double left = 0, top = 0;
};

std::vector<PlacedWord> PlacedWordsOf(const std::string& path) {
  const std::string layout = ReaderOutput("pdftotext", {"-bbox", path, "-"});
  static const std::regex word(R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)"[^>]*>([^<]*)</word>)re");
  std::vector<PlacedWord> words;
  for (auto it = std::sregex_iterator(layout.begin(), layout.end(), word); it != std::sregex_iterator(); ++it) {
    words.push_back({(*it)[3], std::atof((*it)[1].str().c_str()), std::atof((*it)[2].str().c_str())});
  }
  return words;
}

// Each page's size and rotation as a reader reports them.
std::string PageSizesOf(const std::string& path) {
  const std::string info = ReaderOutput("pdfinfo", {"-f", "1", "-l", "100", path});
  static const std::regex line(R"(Page +[0-9]+ (size|rot): [^\n]*)");
  std::string sizes;
  for (auto it = std::sregex_iterator(info.begin(), info.end(), line); it != std::sregex_iterator(); ++it) {
    sizes += it->str() + "\n";
  }
  return sizes;
}

TEST(PdfToolKeeping, KeepsAttachmentFormFieldAndBookmarkOfAFormItMakesSmaller) {
  struct Case {
    const char* name;
    std::string attachmentName, attachment, attachmentType;
    bool encrypted;
  };
  const Case cases[] = {
      {"a contract", "contract.txt", "This contract binds both parties.\n", "text#2Fplain", false},
      {"an invoice's XML", "invoice.xml",
       "<?xml version=\"1.0\"?>\n<Invoice><ID>R-2026-0042</ID><Total>42.00</Total></Invoice>\n", "text#2Fxml", false},
      {"an encrypted contract", "contract.txt", "This contract binds both parties.\n", "text#2Fplain", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    std::string pdf = FormWithAttachmentPdf(c.attachmentName, c.attachment, c.attachmentType), messages;
    if (c.encrypted) pdf = EncryptedPdf(pdf);
    const std::string output = Compress(folder, pdf, messages);
    ASSERT_GT(platform::FileSize(output), 0) << output << messages;
    ASSERT_LT(platform::FileSize(output), static_cast<std::int64_t>(pdf.size()) / 4) << output << messages;

    // The field's value is on the page once: drawn by its own appearance, never also into the page's drawing.
    EXPECT_EQ(Occurrences(TextOf(output), kFieldValue), 1) << TextOf(output);
    QPDF result;
    result.processFile(output.c_str());
    EXPECT_EQ(result.isEncrypted(), c.encrypted);
    QPDFObjectHandle page = result.getAllPages().at(0);

    QPDFEmbeddedFileDocumentHelper attachments(result);
    std::shared_ptr<QPDFFileSpecObjectHelper> attached = attachments.getEmbeddedFile(c.attachmentName);
    ASSERT_TRUE(attached != nullptr);
    std::shared_ptr<Buffer> data = attached->getEmbeddedFileStream().getStreamData();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize()), c.attachment);

    QPDFAcroFormDocumentHelper form(result);
    std::vector<QPDFFormFieldObjectHelper> fields = form.getFormFields();
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0].getValueAsString(), kFieldValue);
    std::vector<QPDFAnnotationObjectHelper> widgets = form.getWidgetAnnotationsForPage(QPDFPageObjectHelper(page));
    ASSERT_EQ(widgets.size(), 1u);
    QPDFObjectHandle appearance = widgets[0].getAppearanceStream("/N");
    ASSERT_TRUE(appearance.isStream());
    std::shared_ptr<Buffer> drawn = appearance.getStreamData();
    EXPECT_NE(std::string(reinterpret_cast<const char*>(drawn->getBuffer()), drawn->getSize()).find(kFieldValue),
              std::string::npos);

    QPDFOutlineDocumentHelper outlines(result);
    std::vector<QPDFOutlineObjectHelper> bookmarks = outlines.getTopLevelOutlines();
    ASSERT_EQ(bookmarks.size(), 1u);
    EXPECT_EQ(bookmarks[0].getTitle(), "Chapter one");
    EXPECT_EQ(bookmarks[0].getDestPage().getObjGen(), page.getObjGen());
  }
}

TEST(PdfToolKeeping, KeepsEveryPagesOrientationTheDrawingsPlaceALinksTargetAndAScreen) {
  ScratchFolder folder;
  const std::string pdf = PagesThatStandOtherwisePdf();
  const std::string sourcePath = folder / "source.pdf";
  std::string messages;
  const std::string output = Compress(folder, pdf, messages);
  ASSERT_GT(platform::FileSize(output), 0) << output << messages;
  ASSERT_LT(platform::FileSize(output), static_cast<std::int64_t>(pdf.size()) / 4) << output << messages;

  EXPECT_EQ(PageSizesOf(output), PageSizesOf(sourcePath));
  const std::vector<PlacedWord> before = PlacedWordsOf(sourcePath), after = PlacedWordsOf(output);
  ASSERT_EQ(after.size(), before.size());
  ASSERT_GT(before.size(), 20u);
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(after[i].text, before[i].text);
    EXPECT_NEAR(after[i].left, before[i].left, 1.0) << before[i].text;
    EXPECT_NEAR(after[i].top, before[i].top, 1.0) << before[i].text;
  }

  QPDF result;
  result.processFile(output.c_str());
  std::vector<QPDFObjectHandle> pages = result.getAllPages();
  ASSERT_EQ(pages.size(), 7u);
  QPDFObjectHandle link = pages[0].getKey("/Annots").getArrayItem(0);
  ASSERT_TRUE(link.isDictionary());
  EXPECT_EQ(link.getKey("/Dest").getArrayItem(0).getObjGen(), pages[1].getObjGen());
  QPDFObjectHandle screen = pages[1].getKey("/Annots").getArrayItem(0);
  ASSERT_TRUE(screen.isDictionary());
  EXPECT_TRUE(screen.getKey("/Subtype").isNameAndEquals("/Screen"));
}

// A one-page document of the given page boxes and content, with a link on the page.
std::string OnePagePdf(const std::string& boxes, const std::string& content) {
  return AssemblePdf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R " + boxes + " /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R "
      "/Annots [6 0 R] >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
      Stream("", "BT /F1 12 Tf 20 50 Td (" + content + ") Tj ET"),
      "<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /A << /S /URI /URI (https://example.org/) >> >>",
  });
}

TEST(PdfToolKeeping, KeepsStructureOnlyWhereTheDrawingLiesOnTheSourcePage) {
  struct Case {
    const char* name;
    std::string sourceBoxes, drawnPdf;
    bool kept;
  };
  const Case cases[] = {
      {"the same page", "/MediaBox [0 0 200 100]", OnePagePdf("/MediaBox [0 0 200 100]", "Drawn anew"), true},
      {"a quarter turn", "/MediaBox [0 0 200 100] /Rotate 90", OnePagePdf("/MediaBox [0 0 100 200]", "Drawn anew"),
       true},
      {"another size", "/MediaBox [0 0 200 100]", OnePagePdf("/MediaBox [0 0 210 100]", "Drawn anew"), false},
      {"a turn that is no quarter", "/MediaBox [0 0 200 100] /Rotate 45",
       OnePagePdf("/MediaBox [0 0 200 100]", "Drawn anew"), false},
      {"another number of pages", "/MediaBox [0 0 200 100]", PagesPdf({Stream("", ""), Stream("", "")}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    const std::string source = folder / "source.pdf", drawn = folder / "drawn.pdf", output = folder / "kept.pdf";
    ASSERT_TRUE(platform::WriteWholeFile(source, OnePagePdf(c.sourceBoxes, "Source drawing")));
    ASSERT_TRUE(platform::WriteWholeFile(drawn, c.drawnPdf));
    ASSERT_TRUE(platform::WriteWholeFile(output, ""));
    pdftool::PackingResult result = pdftool::KeepStructure(source, drawn, output);
    EXPECT_EQ(result.ok, c.kept) << result.message;
    if (!c.kept) continue;
    const std::string text = TextOf(output);
    EXPECT_NE(text.find("Drawn anew"), std::string::npos) << text;
    EXPECT_EQ(text.find("Source drawing"), std::string::npos) << text;
    QPDF kept;
    kept.processFile(output.c_str());
    QPDFObjectHandle page = kept.getAllPages().at(0);
    EXPECT_TRUE(page.getKey("/Annots").getArrayItem(0).getKey("/A").getKey("/URI").isString());
  }
}


// A document as TeX writes many: a document information dictionary, and a bookmark that leads to its section by a
// named destination. Ghostscript, asked to write the bookmarks itself, trips on it ("bad trailer dictionary"), a
// warning that would leave the document uncompressed; the kept file has the source's own bookmarks.
TEST(PdfToolKeeping, MakesSmallerADocumentWhoseBookmarkLeadsByNameWithTheBookmark) {
  std::string pdf = AssemblePdf({
      "<< /Type /Catalog /Pages 2 0 R /Outlines 5 0 R /Names << /Dests 7 0 R >> >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R >> "
      "/XObject << /Im0 11 0 R >> >> /Contents 8 0 R >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
      "<< /Count 1 /First 6 0 R /Last 6 0 R >>",
      "<< /Title (Section one) /Parent 5 0 R /A << /S /GoTo /D (section.1) >> >>",
      "<< /Names [(section.1) 10 0 R] >>",
      Stream("", "BT /F1 12 Tf 20 700 Td (Section one) Tj ET q 400 0 0 400 100 200 cm /Im0 Do Q"),
      "<< /Producer (a TeX program) >>",
      "[3 0 R /XYZ 20 720 null]",
      PhotoImage(400, 400),
  });
  pdf.replace(pdf.rfind("/Root 1 0 R"), 11, "/Root 1 0 R /Info 9 0 R");
  ScratchFolder folder;
  std::string messages;
  const std::string output = Compress(folder, pdf, messages);
  ASSERT_GT(platform::FileSize(output), 0) << output << messages;
  EXPECT_LT(platform::FileSize(output), static_cast<std::int64_t>(pdf.size()) / 2) << messages;
  EXPECT_EQ(messages, "");
  QPDF result;
  result.processFile(output.c_str());
  QPDFOutlineDocumentHelper outlines(result);  // the bookmarks read their destinations through it
  std::vector<QPDFOutlineObjectHelper> bookmarks = outlines.getTopLevelOutlines();
  ASSERT_EQ(bookmarks.size(), 1u);
  EXPECT_EQ(bookmarks[0].getTitle(), "Section one");
  EXPECT_EQ(bookmarks[0].getDestPage().getObjGen(), result.getAllPages().at(0).getObjGen());
}

// A page in two fonts as a TeX document and Ghostscript write them: the symbol font's angle brackets (codes 68 and 69)
// and a text font. fonts holds the page's font resources after /F1 (the symbol font) and /F2, maps the Unicode map
// streams that they name, from object 6 on.
std::string TwoFontPagePdf(const std::string& symbolFont, const std::string& textFont,
                           const std::vector<std::string>& maps, const std::string& more = "") {
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Resources << /Font << /F1 4 0 R /F2 5 0 R " + more +
          " >> >> /Contents " + std::to_string(6 + maps.size()) + " 0 R >>",
      symbolFont,
      textFont,
  };
  for (const std::string& map : maps) objects.push_back(map);
  objects.push_back(Stream("", "BT /F1 10 Tf 10 50 Td <68> Tj /F2 10 Tf (key) Tj /F1 10 Tf <69> Tj ET"));
  return AssemblePdf(objects);
}

std::string UnicodeMapStream(const std::string& ranges) {
  return Stream("", "/CIDInit /ProcSet findresource begin 12 dict begin begincmap 1 begincodespacerange <00> <FF> "
                    "endcodespacerange " + ranges + " endcmap CMapName currentdict /CMap defineresource pop end end");
}

TEST(PdfToolKeeping, GivesADrawnFontThatReadsOtherwiseTheUnicodeMapOfTheSourcesFontOfItsName) {
  const std::string sourceSymbol = "<< /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+CMSY9 /ToUnicode 6 0 R >>";
  const std::string sourceText = "<< /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+CMR9 /ToUnicode 7 0 R >>";
  const std::string sourceMaps[] = {UnicodeMapStream("1 beginbfrange <68> <69> <27E8> endbfrange"),
                                    UnicodeMapStream("1 beginbfrange <20> <7E> <0020> endbfrange")};
  // Ghostscript's symbol font names the glyphs right but maps them to "ï" and "ð"; its text font reads alike.
  const std::string drawn = TwoFontPagePdf(
      "<< /Type /Font /Subtype /Type1 /BaseFont /GHIJKL+CMSY9 /FirstChar 104 /LastChar 105 /Widths [389 389] "
      "/Encoding << /BaseEncoding /WinAnsiEncoding /Differences [104 /angbracketleft /angbracketright] >> "
      "/ToUnicode 6 0 R >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /MNOPQR+CMR9 /FirstChar 101 /LastChar 121 "
      "/Widths [444 0 0 0 0 0 0 528 0 0 0 0 0 0 0 0 0 0 0 0 528] /Encoding /WinAnsiEncoding >>",
      {UnicodeMapStream("2 beginbfchar <68> <00EF> <69> <00F0> endbfchar")});

  struct Case {
    const char* name;
    std::string source;
    bool carried;
  };
  const Case cases[] = {
      {"one symbol font", TwoFontPagePdf(sourceSymbol, sourceText, {sourceMaps[0], sourceMaps[1]}), true},
      // Two fonts of the name with maps of their own: which one Ghostscript's font stands for is not known.
      {"two symbol fonts of the name",
       TwoFontPagePdf(sourceSymbol, sourceText, {sourceMaps[0], sourceMaps[1]},
                      "/F3 << /Type /Font /Subtype /Type1 /BaseFont /XYZABC+CMSY9 /ToUnicode 7 0 R >>"),
       false},
      // A second font of the name without a map, read by its encoding: the map of the one would give the other's text
      // wrong letters.
      {"a symbol font of the name without a map",
       TwoFontPagePdf(sourceSymbol, sourceText, {sourceMaps[0], sourceMaps[1]},
                      "/F3 << /Type /Font /Subtype /Type1 /BaseFont /XYZABC+CMSY9 /Encoding /WinAnsiEncoding >>"),
       false},
      // The one font under two names of the page is still one font.
      {"one symbol font drawn twice",
       TwoFontPagePdf(sourceSymbol, sourceText, {sourceMaps[0], sourceMaps[1]}, "/F3 4 0 R"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    const std::string source = folder / "source.pdf", drawnPath = folder / "drawn.pdf", output = folder / "kept.pdf";
    ASSERT_TRUE(platform::WriteWholeFile(source, c.source));
    ASSERT_TRUE(platform::WriteWholeFile(drawnPath, drawn));
    ASSERT_TRUE(platform::WriteWholeFile(output, ""));
    pdftool::PackingResult result = pdftool::KeepStructure(source, drawnPath, output);
    ASSERT_TRUE(result.ok) << result.message;
    const std::string text = TextOf(output);
    EXPECT_EQ(text.find("\u27E8key\u27E9") != std::string::npos, c.carried) << text;
    // The content check reads the text as the reader does: the same as the source's, or the brackets lost.
    const std::string warning = pdftool::ContentLossWarning(source, output, true);
    EXPECT_EQ(warning, c.carried ? "" : "压缩后的文件会丢失：2 个字符（文字将无法正确搜索和复制）（第 1 页）");
    QPDF kept;
    kept.processFile(output.c_str());
    // The text font, which reads alike, keeps Ghostscript's smaller form without a map.
    QPDFObjectHandle page = kept.getAllPages().at(0);
    EXPECT_FALSE(page.getKey("/Resources").getKey("/Font").getKey("/F2").hasKey("/ToUnicode"));
  }
}

}  // namespace
}  // namespace zuvola::testing
