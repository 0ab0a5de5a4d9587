// PdfTool's own count of what a document holds, its comparison of source and output, and its verdict end to end:
// an output that lost anything is the copy of the source with a warning naming what would have been lost.
#include <gtest/gtest.h>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAcroFormDocumentHelper.hh>
#include <qpdf/QPDFEmbeddedFileDocumentHelper.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <exception>
#include <functional>
#include <utility>

#include "pdftool/content_check.h"
#include "pdftool/detail/content_scan.h"
#include "pdftool_test_support.h"

namespace zuvola::testing {
namespace {

using pdftool::DocumentContent;
using pdftool::PageContent;

// Two A4 pages. Page 1 draws the photo /Im0 twice, an inline picture, and a form whose own resources draw the photo
// once more; its resources also hold a picture that it never draws. Its text is in a font with a Unicode map. It
// carries a link to page 2, a link to a web address, a link by a named destination, a link with no target, a file
// attachment annotation and a text field's widget whose appearance draws the field's value. Page 2 inherits a
// rotation of 90 degrees and has a crop box; its text is in four fonts, of which only one lets a reader tell its
// characters. The document has two bookmarks, the field and an attached file.
std::string RichPdf() {
  const std::string inlinePicture = "BI /W 2 /H 2 /CS /G /BPC 8 ID \x10\x80\xff\x40 EI\n";
  return AssemblePdf({
      // 1: catalogue
      "<< /Type /Catalog /Pages 2 0 R /Outlines 13 0 R /AcroForm << /Fields [11 0 R] >> "
      "/Names << /EmbeddedFiles << /Names [(contract.txt) 16 0 R] >> /Dests << /Names [(second) [4 0 R /Fit]] >> >> >>",
      // 2: page tree, with the rotation that page 2 inherits
      "<< /Type /Pages /Kids [3 0 R 20 0 R] /Count 2 >>",
      // 3: page 1
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 5 0 R >> "
      "/XObject << /Im0 6 0 R /Unused 6 0 R /Fm0 7 0 R >> >> /Contents 8 0 R "
      "/Annots [9 0 R 10 0 R 11 0 R 12 0 R 18 0 R 19 0 R] >>",
      // 4: page 2 (below its page tree node, which holds the rotation)
      "<< /Type /Page /Parent 20 0 R /MediaBox [0 0 595 842] /CropBox [10 10 410 310] "
      "/Resources << /Font << /F2 24 0 R /F3 25 0 R /F4 26 0 R >> >> /Contents 17 0 R >>",
      // 5: a font with a Unicode map
      "<< /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+Helvetica /ToUnicode 15 0 R >>",
      // 6: the photo
      PhotoImage(60, 40),
      // 7: a form drawing the photo
      Stream("/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Resources << /XObject << /P 6 0 R >> >>",
             "q 60 0 0 40 0 0 cm /P Do Q"),
      // 8: page 1's content: a string that merely reads like a drawing, the photo twice, the inline picture, the form
      Stream("", "BT /F1 12 Tf 50 800 Td (/Im0 Do BI) Tj ET q 60 0 0 40 50 600 cm /Im0 Do Q "
                 "q 60 0 0 40 150 600 cm /Im0 Do Q q 20 0 0 20 50 500 cm " +
                     inlinePicture + "Q q 1 0 0 1 300 300 cm /Fm0 Do Q % /Unused Do\n"),
      // 9 to 12: links to page 2, to a web address, by name, and one with no target
      "<< /Type /Annot /Subtype /Link /Rect [50 50 150 70] /Dest [4 0 R /Fit] >>",
      "<< /Type /Annot /Subtype /Link /Rect [50 80 150 100] /A << /S /URI /URI (https://example.org/) >> >>",
      // 11: the text field and its widget in one
      "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (FIELD-VALUE-42) /Rect [50 700 250 720] /P 3 0 R "
      "/DA (/F1 12 Tf 0 g) /AP << /N 14 0 R >> >>",
      "<< /Type /Annot /Subtype /Link /Rect [50 110 150 130] /A << /S /GoTo /D (second) >> >>",
      // 13: the outline, two items
      "<< /Type /Outlines /First 21 0 R /Last 22 0 R /Count 2 >>",
      // 14: the field's appearance
      Stream("/Type /XObject /Subtype /Form /BBox [0 0 200 20] /Resources << /Font << /F1 5 0 R >> >>",
             "/Tx BMC BT /F1 12 Tf 2 5 Td (FIELD-VALUE-42) Tj ET EMC"),
      // 15: the Unicode map
      Stream("", "/CIDInit /ProcSet findresource begin 12 dict begin begincmap 1 begincodespacerange <00> <FF> "
                 "endcodespacerange 1 beginbfrange <20> <7E> <0020> endbfrange endcmap CMapName currentdict "
                 "/CMap defineresource pop end end"),
      // 16: the attached file
      "<< /Type /Filespec /F (contract.txt) /UF (contract.txt) /EF << /F 23 0 R >> >>",
      // 17: page 2's content, in a font with no resource and in three more
      Stream("", "BT /F1 12 Tf 50 100 Td (Page two) Tj /F2 12 Tf (a) Tj /F3 12 Tf (b) Tj /F4 12 Tf <0001> Tj ET"),
      // 18: a link with no target, 19: a file attachment annotation
      "<< /Type /Annot /Subtype /Link /Rect [50 140 150 160] >>",
      "<< /Type /Annot /Subtype /FileAttachment /Rect [300 50 320 70] /FS 16 0 R >>",
      // 20: the page tree node of page 2
      "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R] /Count 1 /Rotate 90 >>",
      // 21, 22: the bookmarks
      "<< /Title (One) /Parent 13 0 R /Next 22 0 R /Dest [3 0 R /Fit] >>",
      "<< /Title (Two) /Parent 13 0 R /Prev 21 0 R /Dest [4 0 R /Fit] >>",
      // 23: the attached file's data
      Stream("/Type /EmbeddedFile", "the contract's text\n"),
      // 24 to 26: a font whose encoding names its glyphs, one whose glyph names are numbers, and one of two-byte
      // codes without a Unicode map
      "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding << /Differences [65 /A /fi /uni0416] >> >>",
      "<< /Type /Font /Subtype /TrueType /BaseFont /Numbered /Encoding << /Differences [1 /g12 /g13] >> >>",
      "<< /Type /Font /Subtype /Type0 /BaseFont /Mincho /Encoding /Identity-H /DescendantFonts [] >>",
  });
}

TEST(PdfToolContent, ScanFindsWhatTheContentDrawsAndSkipsWhatOnlyLooksLikeIt) {
  using pdftool::detail::ContentEvent;
  struct Case {
    std::string content;
    // each event as D (draw), F (font), I (inline picture), T (shown string), S (save) or R (restore) with its name
    // or bytes
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"/Im0 Do", "D:Im0 "},
      {"q 1 0 0 1 0 0 cm /Im#201 Do Q", "S: D:Im 1 R: "},
      {"BT /F1 12 Tf (x /Im0 Do \\) /Im1 Do) Tj ET", "F:F1 T:x /Im0 Do ) /Im1 Do "},
      {"(nested (/Im0 Do) still a string) Tj <2F496D3020446F> Tj", "T:nested (/Im0 Do) still a string T:/Im0 Do "},
      {"% /Im0 Do in a comment\n/Im1 Do", "D:Im1 "},
      {"BI /W 1 /H 1 /BPC 8 /CS /G ID \x01 EI /Im0 Do", "I: D:Im0 "},
      // Bytes in an inline picture's data that read as an operator are the picture's.
      {"BI /W 4 /H 1 /BPC 8 /CS /G ID /X Do EI Q", "I: R: "},
      {"/Im0 /Gs0 gs Do", ""},
      {"<< /MCID 3 >> BDC /Fm0 Do EMC", "D:Fm0 "},
      {"/Im0 Do /Im0 Do", "D:Im0 D:Im0 "},
      {"(unterminated /Im0 Do", ""},
      // Every way of showing text, the escapes of literal strings, and hexadecimal strings with white space and an
      // odd last digit; strings that are no text operator's operands show nothing.
      {"[(A) -120 (B)] TJ (C) ' 1 2 (D) \" (E) /P0 BDC", "T:A T:B T:C T:D "},
      {"(\\101\\12\\(\\\n) Tj <41 4 2 4> Tj", "T:A\n( T:AB@ "},
  };
  for (const Case& c : cases) {
    std::string events;
    pdftool::detail::ScanContent(c.content, [&](ContentEvent event, std::string_view name) {
      switch (event) {
        case ContentEvent::kDraw: events += "D:"; break;
        case ContentEvent::kFont: events += "F:"; break;
        case ContentEvent::kInlineImage: events += "I:"; break;
        case ContentEvent::kText: events += "T:"; break;
        case ContentEvent::kSave: events += "S:"; break;
        case ContentEvent::kRestore: events += "R:"; break;
      }
      events += std::string(name) + " ";
    });
    EXPECT_EQ(events, c.expected) << c.content;
  }
}

TEST(PdfToolContent, ReadsWhatEachPageDrawsAndWhatTheDocumentOffers) {
  ScratchFolder scratch;
  ASSERT_TRUE(platform::WriteWholeFile(scratch / "rich.pdf", RichPdf()));
  for (bool bounded : {false, true}) {
    const DocumentContent content = bounded ? pdftool::ReadDocumentContentBounded(scratch / "rich.pdf")
                                            : pdftool::ReadDocumentContent(scratch / "rich.pdf");
    ASSERT_TRUE(content.read) << content.message;
    ASSERT_EQ(content.pages.size(), 2u);
    const PageContent& first = content.pages[0];
    EXPECT_EQ(first.images, 4) << bounded;  // the photo twice, the inline picture, the form's photo
    EXPECT_EQ(first.maskedImages, 0);
    EXPECT_EQ(first.links, 3);  // the one with no target does not count
    EXPECT_EQ(first.unicodeFonts, 1);
    // The text that a search finds: its string in the font with a Unicode map, without the white space.
    EXPECT_EQ(first.characters, (std::map<char32_t, int>{
                                    {U'/', 1}, {U'0', 1}, {U'B', 1}, {U'D', 1}, {U'I', 2}, {U'm', 1}, {U'o', 1}}));
    EXPECT_EQ(first.width, 595);
    EXPECT_EQ(first.height, 842);
    EXPECT_EQ(first.annotations, (std::map<std::string, int>{{"FileAttachment", 1}, {"Link", 4}, {"Widget", 1}}));
    const PageContent& second = content.pages[1];
    EXPECT_EQ(second.images, 0);
    EXPECT_EQ(second.unicodeFonts, 1);  // only the font whose encoding names its glyphs
    EXPECT_EQ(second.width, 300);       // the crop box, turned
    EXPECT_EQ(second.height, 400);
    EXPECT_EQ(content.bookmarks, 2);
    EXPECT_EQ(content.fields, 1);
    EXPECT_EQ(content.attachments, 1);
    EXPECT_EQ(pdftool::ParseContent(pdftool::SerializeContent(content)).pages.size(), 2u);
  }
  const DocumentContent unreadable = pdftool::ReadDocumentContentBounded(scratch / "missing.pdf");
  EXPECT_FALSE(unreadable.read);
  EXPECT_NE(unreadable.message, "");
}

TEST(PdfToolContent, NamesWhatTheOutputLostAndNothingItKeptOrGained) {
  PageContent page;
  page.images = 3;
  page.maskedImages = 1;
  page.links = 2;
  page.unicodeFonts = 2;
  page.width = 595;
  page.height = 842;
  page.annotations = {{"Link", 2}, {"Widget", 1}};
  page.characters = {{U'a', 40}, {U'b', 3}, {U'\u27E8', 2}};
  DocumentContent source;
  source.read = true;
  source.pages = {page, page};
  source.bookmarks = 4;
  source.fields = 1;
  source.attachments = 1;

  struct Case {
    const char* what;
    std::function<void(DocumentContent&)> change;
    std::vector<std::string> lost;
  };
  const std::vector<Case> cases = {
      {"the same", [](DocumentContent&) {}, {}},
      {"more of everything, a box rounded",
       [](DocumentContent& d) {
         d.pages[0].images = 5;
         d.pages[1].width = 595.9;
         d.pages[1].annotations["Popup"] = 1;
         d.bookmarks = 9;
       },
       {}},
      {"a picture on each page", [](DocumentContent& d) { d.pages[0].images = d.pages[1].images = 2; },
       {"2 张图片（第 1、2 页）"}},
      {"every picture of page 2", [](DocumentContent& d) { d.pages[1].images = 0; }, {"3 张图片（第 2 页）"}},
      {"a soft mask", [](DocumentContent& d) { d.pages[1].maskedImages = 0; }, {"1 张图片的透明蒙版（第 2 页）"}},
      {"a link's target", [](DocumentContent& d) { d.pages[0].links = 1; }, {"1 个有目标的链接（第 1 页）"}},
      {"a Unicode map",
       [](DocumentContent& d) { d.pages[0].unicodeFonts = 0; },
       {"2 种字体的 Unicode 映射（文字将无法搜索和复制）（第 1 页）"}},
      {"characters read otherwise",
       [](DocumentContent& d) {
         d.pages[1].characters.erase(U'\u27E8');
         d.pages[1].characters[U'\u00EF'] = 2;
         d.pages[1].characters[U'b'] = 1;  // fewer, as where glyphs outside the page were left out
       },
       {"2 个字符（文字将无法正确搜索和复制）（第 2 页）"}},
      {"a page turned", [](DocumentContent& d) { std::swap(d.pages[1].width, d.pages[1].height); },
       {"1 页的页面尺寸或方向（第 2 页）"}},
      {"widgets", [](DocumentContent& d) { d.pages[0].annotations.erase("Widget"); }, {"1 个表单控件（第 1 页）"}},
      {"the form, bookmarks and attachment",
       [](DocumentContent& d) {
         d.fields = 0;
         d.bookmarks = 1;
         d.attachments = 0;
       },
       {"3 个书签", "1 个表单域", "1 个附件"}},
      {"a page", [](DocumentContent& d) { d.pages.pop_back(); }, {"1 页"}},
  };
  for (const Case& c : cases) {
    DocumentContent output = source;
    c.change(output);
    EXPECT_EQ(pdftool::LostContent(source, output), c.lost) << c.what;
  }
  // Losses on many pages name the first few.
  DocumentContent many = source, emptied = source;
  many.pages.assign(8, page);
  emptied.pages.assign(8, PageContent{0, 0, 2, 2, 595, 842, page.annotations, page.characters});
  EXPECT_EQ(pdftool::LostContent(many, emptied),
            (std::vector<std::string>{"24 张图片（第 1、2、3、4、5 页等）", "8 张图片的透明蒙版（第 1、2、3、4、5 页等）"}));
}

// The data of a JPEG photo as Ghostscript writes it, with one of its Huffman tables destroyed, so that no decoder can
// read the picture.
std::string DamagedJpegPhoto(const std::string& folder, int size) {
  std::string messages;
  const std::string written = folder + "/photo-jpeg.pdf";
  const std::string picture = PagesPdf({Stream("", "q 400 0 0 400 0 0 cm /Im0 Do Q")}, PhotoImage(size, size));
  if (!platform::WriteWholeFile(folder + "/photo.pdf", picture)) return {};
  if (RunProgram(FindProgramOnPath("gs"), {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite",
                                           "-dColorImageFilter=/DCTEncode", "-dAutoFilterColorImages=false",
                                           "-sOutputFile=" + written, folder + "/photo.pdf"},
                 &messages) != 0) {
    return {};
  }
  QPDF pdf;
  pdf.processFile(written.c_str());
  for (QPDFObjectHandle object : pdf.getAllObjects()) {
    if (!object.isStream() || !object.getDict().getKey("/Filter").isNameAndEquals("/DCTDecode")) continue;
    std::shared_ptr<Buffer> raw = object.getRawStreamData();
    std::string data(reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize());
    std::size_t table = data.find("\xFF\xC4");
    if (table == std::string::npos) return {};
    // The sixteen code-length counts that follow the table's class byte claim far more codes than there can be.
    for (std::size_t i = table + 5; i < table + 21 && i < data.size(); ++i) data[i] = '\xF0';
    return data;
  }
  return {};
}

// A document as the user's: a photo that compresses well, text, and what the case adds.
struct Fixture {
  const char* name;
  std::string pdf;
  const char* lostWord;                                  // what the warning calls it when it is not kept
  std::function<bool(const std::string& path)> present;  // whether a file holds it
};

bool Holds(const std::string& path, const std::function<bool(QPDF&)>& look) {
  try {
    QPDF pdf;
    pdf.processFile(path.c_str());
    return look(pdf);
  } catch (const std::exception&) {
    return false;
  }
}

// Two pages: page 1 with the photo, page 2 with text; `catalogue` and `pageOne` add entries to their dictionaries,
// and `extra` objects from number 9 on.
std::string UsersDocument(const std::string& catalogue, const std::string& pageOne,
                          const std::vector<std::string>& extra = {}) {
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R " + catalogue + " >>",
      "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 5 0 R >> "
      "/XObject << /Im0 6 0 R >> >> /Contents 7 0 R " + pageOne + " >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 5 0 R >> >> /Contents 8 0 R >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
      PhotoImage(600, 400),
      Stream("", "q 500 0 0 333 40 400 cm /Im0 Do Q BT /F1 14 Tf 50 300 Td (Contract and photo) Tj ET"),
      Stream("", "BT /F1 12 Tf 50 700 Td (The second page) Tj ET"),
  };
  objects.insert(objects.end(), extra.begin(), extra.end());
  return AssemblePdf(objects);
}

TEST(PdfToolContent, AnOutputIsTakenOnlyWhenItKeepsWhatTheSourceHolds) {
  ScratchFolder scratch;
  const std::string damagedJpeg = DamagedJpegPhoto(scratch.path(), 400);
  ASSERT_FALSE(damagedJpeg.empty());
  const std::vector<Fixture> fixtures = {
      {"damaged JPEG", PagesPdf({Stream("", "q 400 0 0 400 0 0 cm /Im0 Do Q BT /F1 12 Tf 50 50 Td (Photo) Tj ET")},
                                Stream("/Type /XObject /Subtype /Image /Width 400 /Height 400 /ColorSpace /DeviceRGB "
                                       "/BitsPerComponent 8 /Filter /DCTDecode", damagedJpeg)),
       "张图片",
       [](const std::string& path) {
         return Holds(path, [](QPDF& pdf) {
           for (QPDFObjectHandle object : pdf.getAllObjects()) {
             if (object.isStream() && object.getDict().getKey("/Subtype").isNameAndEquals("/Image")) return true;
           }
           return false;
         });
       }},
      {"attachment",
       UsersDocument("/Names << /EmbeddedFiles << /Names [(invoice.xml) 9 0 R] >> >>", "",
                     {"<< /Type /Filespec /F (invoice.xml) /UF (invoice.xml) /EF << /F 10 0 R >> >>",
                      Stream("/Type /EmbeddedFile /Subtype /text#2Fxml", "<Invoice><Total>42</Total></Invoice>\n")}),
       "个附件",
       [](const std::string& path) {
         return Holds(path, [](QPDF& pdf) {
           return QPDFEmbeddedFileDocumentHelper(pdf).getEmbeddedFile("invoice.xml") != nullptr;
         });
       }},
      {"text field",
       UsersDocument("/AcroForm << /Fields [9 0 R] /DA (/Helv 0 Tf 0 g) >>", "/Annots [9 0 R]",
                     {"<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (FIELD-VALUE-42) /Rect [50 200 250 220] "
                      "/P 3 0 R /DA (/F1 12 Tf 0 g) /AP << /N 10 0 R >> >>",
                      Stream("/Type /XObject /Subtype /Form /BBox [0 0 200 20] /Resources << /Font << /F1 5 0 R >> >>",
                             "/Tx BMC BT /F1 12 Tf 2 5 Td (FIELD-VALUE-42) Tj ET EMC")}),
       "个表单域",
       [](const std::string& path) {
         return TextOf(path).find("FIELD-VALUE-42") != std::string::npos &&
                Holds(path, [](QPDF& pdf) { return QPDFAcroFormDocumentHelper(pdf).getFormFields().size() == 1; });
       }},
      {"bookmark",
       UsersDocument("/Outlines 9 0 R", "",
                     {"<< /Type /Outlines /First 10 0 R /Last 10 0 R /Count 1 >>",
                      "<< /Title (Second page) /Parent 9 0 R /Dest [4 0 R /Fit] >>"}),
       "个书签",
       [](const std::string& path) {
         return Holds(path, [](QPDF& pdf) {
           QPDFObjectHandle outlines = pdf.getRoot().getKey("/Outlines");
           return outlines.isDictionary() && outlines.getKey("/First").getKey("/Title").isString();
         });
       }},
      {"link",
       UsersDocument("", "/Annots [9 0 R]",
                     {"<< /Type /Annot /Subtype /Link /Rect [50 280 300 320] /Border [0 0 0] "
                      "/A << /S /GoTo /D [4 0 R /Fit] >> >>"}),
       "个有目标的链接",
       [](const std::string& path) {
         return Holds(path, [](QPDF& pdf) {
           std::vector<QPDFObjectHandle> pages = pdf.getAllPages();
           QPDFObjectHandle annotations = pages.at(0).getKey("/Annots");
           if (!annotations.isArray() || annotations.getArrayNItems() != 1) return false;
           QPDFObjectHandle link = annotations.getArrayItem(0);
           QPDFObjectHandle target = link.getKey("/A").isDictionary() ? link.getKey("/A").getKey("/D")
                                                                      : link.getKey("/Dest");
           return target.isArray() && target.getArrayItem(0).getObjGen() == pages.at(1).getObjGen();
         });
       }},
  };
  for (const Fixture& fixture : fixtures) {
    SCOPED_TRACE(fixture.name);
    const std::string source = scratch / (std::string(fixture.name) + ".pdf");
    const std::string output = scratch / (std::string(fixture.name) + "_new.pdf");
    ASSERT_TRUE(platform::WriteWholeFile(source, fixture.pdf));
    ASSERT_TRUE(fixture.present(source));
    std::string messages, written;
    ASSERT_EQ(RunPdfTool(source, output, &messages), 0) << messages;
    ASSERT_TRUE(platform::ReadWholeFile(output, written));
    // Nothing is lost: either the output keeps it, or it is the source itself with a warning naming it, or naming
    // the error that Ghostscript reported on its way (a picture that it cannot decode draws one).
    if (written == fixture.pdf) {
      EXPECT_TRUE(messages.starts_with("PdfTool: 警告：")) << messages;
      EXPECT_TRUE(messages.find(fixture.lostWord) != std::string::npos ||
                  messages.find("Ghostscript 报告了文档中的错误") != std::string::npos)
          << messages;
    } else {
      EXPECT_TRUE(fixture.present(output)) << "lost with exit 0; messages: " << messages;
      EXPECT_LT(written.size(), fixture.pdf.size());
    }
  }
}

TEST(PdfToolContent, ADocumentThatKeepsEverythingIsStillMadeSmaller) {
  // Ghostscript merges the photo drawn twice and the form's photo into one object, may write the small inline
  // picture as an object and leaves out the picture that nothing draws: none of that is a loss.
  ScratchFolder scratch;
  const std::string source = scratch / "plain.pdf", output = scratch / "plain_new.pdf";
  const std::string pdf = AssemblePdf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R >> "
      "/XObject << /Im0 5 0 R /Im1 5 0 R /Unused 9 0 R /Fm0 6 0 R >> >> /Contents 7 0 R /Annots [8 0 R] >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
      PhotoImage(600, 400),
      Stream("/Type /XObject /Subtype /Form /BBox [0 0 300 200] /Resources << /XObject << /P 5 0 R >> >>",
             "q 300 0 0 200 0 0 cm /P Do Q"),
      Stream("", "q 250 0 0 166 40 600 cm /Im0 Do Q q 250 0 0 166 300 600 cm /Im1 Do Q "
                 "q 20 0 0 20 50 500 cm BI /W 2 /H 2 /CS /G /BPC 8 ID \x10\x80\xff\x40 EI Q "
                 "q 1 0 0 1 40 250 cm /Fm0 Do Q BT /F1 14 Tf 50 200 Td (Photos) Tj ET"),
      "<< /Type /Annot /Subtype /Link /Rect [50 80 150 100] /A << /S /URI /URI (https://example.org/) >> >>",
      PhotoImage(60, 40),
  });
  ASSERT_TRUE(platform::WriteWholeFile(source, pdf));
  std::string messages;
  ASSERT_EQ(RunPdfTool(source, output, &messages), 0) << messages;
  EXPECT_EQ(messages, "");
  EXPECT_LT(platform::FileSize(output), platform::FileSize(source) / 4);
  EXPECT_EQ(pdftool::ReadDocumentContent(output).pages.at(0).images, 4);
}

}  // namespace
}  // namespace zuvola::testing
