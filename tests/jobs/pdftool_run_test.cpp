// PdfTool's reading of Ghostscript's messages as they come, its images that Ghostscript could not decode, and its
// files: the source it opens, the limits it gives its children, and the output it puts in place.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <future>
#include <regex>

#include "pdftool/bounded_process.h"
#include "pdftool/ghostscript_messages.h"
#include "pdftool/pdf_compression.h"
#include "pdftool_test_support.h"

namespace zuvola::testing {
namespace {

// The summary that Ghostscript writes at the end of a document that it had to repair, with the entries given under
// its warnings' heading, as Ghostscript 10.0 wrote it for the small documents below.
std::string WarningsSummary(const std::vector<std::string>& entries) {
  std::string summary = "Page 1\nLoading font Helvetica (or substitute) from /usr/share/ghostscript/10.00.0/Resource/"
                        "Font/NimbusSans-Regular\n\nThe following warnings were encountered at least once while "
                        "processing this file:\n";
  for (const std::string& entry : entries) summary += "\t" + entry + "\n";
  return summary + "\n   **** This file had errors that were repaired or ignored.\n   **** The file was produced by: "
                   "\n   **** >>>> p <<<<\n   **** Please notify the author of the software that produced this\n"
                   "   **** file of the errors above.\n";
}

TEST(PdfToolMessages, AWarningEntryMeansPossibleLossUnlessItIsKnownToBeHarmless) {
  const struct {
    std::string messages;
    bool loss;
  } cases[] = {
      // Entries of Ghostscript 10.0 for an image that it could not decode (damaged JPEG, junk DCT, JBIG2 and JPX data)
      // and for an image whose soft mask it left out.
      {WarningsSummary({"recoverable image error"}), true},
      {WarningsSummary({"recoverable error in image dictionary"}), true},
      {"jbig2dec FATAL ERROR decoding image: page has no image, cannot be completed \n" +
           WarningsSummary({"recoverable image error"}),
       true},
      {"jbig2dec FATAL ERROR decoding image: page has no image, cannot be completed \n", true},
      // Entries that later versions add, or whose loss shows only in what the page keeps.
      {WarningsSummary({"bad trailer dictionary"}), true},
      {WarningsSummary({"error in pattern"}), true},
      {WarningsSummary({"AcroForm field 'Btn' with no AP not implemented"}), true},
      {WarningsSummary({"text operator outside text block"}), true},
      {WarningsSummary({"error in annotation Appearance"}), true},
      {WarningsSummary({"incorrect xref size", "some entry of a version to come"}), true},
      // A repaired cross-reference table and unbalanced graphics states lose nothing.
      {WarningsSummary({"incorrect xref size", "xref entry not valid format", "xref entry not exactly 20 bytes"}),
       false},
      {WarningsSummary({"encountered more Q than q", "encountered more q than Q"}), false},
      // Ghostscript 10.05 on a document encrypted with AES, which it reads whole.
      {WarningsSummary({"/Length present in Encryption dictionary and /V is neither 2 nor 3"}), false},
      {WarningsSummary({}), false},
      // An entry under another heading than the warnings' is no warning entry.
      {"Page 1\n\ttext operator outside text block\n", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pdftool::ReportsDocumentError(c.messages), c.loss) << c.messages;
    // Read in parts of any size, as they come from the pipe, the messages give the same verdict.
    for (std::size_t part : {std::size_t{1}, std::size_t{7}}) {
      pdftool::GhostscriptMessages read;
      for (std::size_t at = 0; at < c.messages.size(); at += part) {
        read.Add(std::string_view(c.messages).substr(at, part));
      }
      read.Finish();
      EXPECT_EQ(read.DocumentErrors(), pdftool::DocumentErrorLines(c.messages)) << part << ": " << c.messages;
    }
  }
}

TEST(PdfToolMessages, KeepsOnlyABoundedPartOfAFloodWithEachClassifiedLineOnce) {
  pdftool::GhostscriptMessages read;
  const std::string font = "Loading font Helvetica (or substitute) from /usr/share/fonts/NimbusSans-Regular\n";
  const std::string error = "   **** Error: Page drawing error occurred.\n";
  const std::string longLine(1 << 20, 'x');
  for (int i = 0; i < 100000; ++i) {
    read.Add(font);
    if (i % 1000 == 0) read.Add(error);
    if (i % 10000 == 0) read.Add(longLine + "\n");
  }
  read.Add("Page 2\nthe last line");
  read.Finish();
  EXPECT_EQ(read.DocumentErrors(), "   **** Error: Page drawing error occurred.");
  const std::string excerpt = read.Excerpt();
  EXPECT_LT(excerpt.size(), 32u * 1024);
  EXPECT_TRUE(excerpt.starts_with(font)) << excerpt.substr(0, 200);
  EXPECT_TRUE(excerpt.ends_with("Page 2\nthe last line")) << excerpt.substr(excerpt.size() - 200);
}

// A one-page document that draws the image given (a stream object) and a line of text.
std::string PdfDrawing(const std::string& image) {
  return PagesPdf({Stream("", "q 200 0 0 200 50 500 cm /Im0 Do Q BT /F1 14 Tf 50 400 Td (Text) Tj ET")}, image);
}

std::string ImageStream(const std::string& filter, const std::string& data, const std::string& colour = "/DeviceRGB",
                        int bits = 8, int size = 64) {
  return Stream("/Type /XObject /Subtype /Image /Width " + std::to_string(size) + " /Height " + std::to_string(size) +
                    " /ColorSpace " + colour + " /BitsPerComponent " + std::to_string(bits) + " /Filter /" + filter,
                data);
}

std::string Junk(std::size_t size) {
  std::string junk;
  for (std::size_t i = 0; i < size; ++i) junk += static_cast<char>((i * 37 + 11) & 0xFF);
  return junk;
}

// A real JPEG photo of 200 by 200 pixels, drawn by Ghostscript, whose first Huffman table is damaged; "" when it
// cannot be made.
std::string JpegWithADamagedHuffmanTable(const ScratchFolder& scratch) {
  const std::string program = "%!PS\n<< /PageSize [200 200] >> setpagedevice\n0 1 199 { dup 200 div dup 1 exch sub "
                              "0.5 setrgbcolor 0 exch 200 1 rectfill } for\n1 0 0 setrgbcolor 100 100 60 0 360 arc "
                              "fill showpage\n";
  std::string jpeg;
  if (!platform::WriteWholeFile(scratch / "photo.ps", program) ||
      RunProgram(FindProgramOnPath("gs"), {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=jpeg", "-r72",
                                           "-sOutputFile=" + scratch / "photo.jpg", scratch / "photo.ps"}) != 0 ||
      !platform::ReadWholeFile(scratch / "photo.jpg", jpeg)) {
    return {};
  }
  std::size_t table = jpeg.find("\xFF\xC4");
  if (table == std::string::npos) return {};
  // The counts of codes of each length, which no longer describe a table.
  for (std::size_t at = table + 5; at < table + 21; ++at) jpeg[at] = '\xFF';
  return jpeg;
}

TEST(PdfToolMessages, ADocumentWithAnImageThatGhostscriptCannotDecodeIsCopiedWithAWarning) {
  ScratchFolder scratch;
  const std::string jpeg = JpegWithADamagedHuffmanTable(scratch);
  ASSERT_FALSE(jpeg.empty());
  const struct {
    const char* what;
    std::string image;
  } cases[] = {
      {"a JPEG photo with a damaged Huffman table",
       ImageStream("DCTDecode", jpeg, "/DeviceRGB", 8, 200)},
      {"junk DCT data", ImageStream("DCTDecode", "\xFF\xD8\xFF\xE0" + Junk(3000))},
      {"junk JBIG2 data", ImageStream("JBIG2Decode", Junk(3000), "/DeviceGray", 1)},
      {"junk JPX data", ImageStream("JPXDecode", std::string("\0\0\0\x0cjP  \r\n\x87\n", 12) + Junk(3000))},
  };
  for (const auto& c : cases) {
    const std::string pdf = PdfDrawing(c.image);
    const std::string source = scratch / "image.pdf", output = scratch / "image_new.pdf";
    ASSERT_TRUE(platform::WriteWholeFile(source, pdf));
    std::string messages, written;
    EXPECT_EQ(RunPdfTool(source, output, &messages), 0) << c.what << ": " << messages;
    EXPECT_TRUE(messages.starts_with("PdfTool: 警告：")) << c.what << ": " << messages;
    ASSERT_TRUE(platform::ReadWholeFile(output, written)) << c.what;
    EXPECT_TRUE(written == pdf) << c.what;
    unlink(output.c_str());
  }
}

// A two-page document with a photo on each page and a line of text in the font of the given name (as the PDF writes
// it, with its escapes), whose producer is the given PDF string; page 2's content is damaged when asked.
std::string PdfWithFontAndProducer(const std::string& font, const std::string& producer, bool damaged) {
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [5 0 R 7 0 R] /Count 2 >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /" + font + " >>",
      PhotoImage(600, 400),
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R >> /XObject << /Im0 "
      "4 0 R >> >> /Contents 6 0 R >>",
      Stream("", "q 400 0 0 266 50 500 cm /Im0 Do Q BT /F1 14 Tf 50 400 Td (Page one) Tj ET"),
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R >> /XObject << /Im0 "
      "4 0 R >> >> /Contents 8 0 R >>",
      damaged ? Stream("/Filter /FlateDecode", "xxxxjunkjunk")
              : Stream("", "q 400 0 0 266 50 500 cm /Im0 Do Q BT /F1 14 Tf 50 400 Td (Page two) Tj ET"),
      "<< /Producer " + producer + " >>",
  };
  std::string pdf = AssemblePdf(objects);
  pdf.insert(pdf.find("/Root 1 0 R"), "/Info 9 0 R ");
  return pdf;
}

TEST(PdfToolMessages, TextOfTheDocumentNeverStandsForGhostscriptsOwnLines) {
  ScratchFolder scratch;
  const std::string source = scratch / "twin.pdf", output = scratch / "twin_new.pdf";
  struct Outcome {
    int exitCode;
    bool warned, copied;
    bool operator==(const Outcome&) const = default;
  };
  auto outcome = [&](const std::string& font, const std::string& producer, bool damaged, std::string& messages) {
    const std::string pdf = PdfWithFontAndProducer(font, producer, damaged);
    std::string written;
    unlink(output.c_str());
    if (!platform::WriteWholeFile(source, pdf)) return Outcome{-1, false, false};
    const int exitCode = RunPdfTool(source, output, &messages);
    const bool copied = platform::ReadWholeFile(output, written) && written == pdf;
    return Outcome{exitCode, messages.starts_with("PdfTool: 警告："), copied};
  };
  const struct {
    const char* what;
    std::string font, producer;
  } twins[] = {
      {"a font name that opens a producer's block", "Helvetica#0A#3E#3E#3E#3E#20x", "(p)"},
      {"a font name with a failure to write", "Fake#0AERROR:#20ioerror#20#28-12#29#20on#20closing#20pdfwrite#20device.",
       "(p)"},
      {"a font name with an error", "Fake#0AError:#20nothing#20wrong", "(p)"},
      {"a font name with the program's name",
       "GPL#20Ghostscript#2010.00.0:#20ERROR:#20ioerror#20#28-12#29#20on#20closing#20pdfwrite#20device.", "(p)"},
      {"a forged producer",
       "Helvetica", "(p <<<<\\nGPL Ghostscript 10.00.0: ERROR: ioerror \\(-12\\) on closing pdfwrite device.\\n"
                    "   **** >>>> q)"},
  };
  for (bool damaged : {false, true}) {
    std::string plainMessages;
    const Outcome plain = outcome("Helvetica", "(p)", damaged, plainMessages);
    // The sound document is made smaller; the damaged one is copied with a warning.
    EXPECT_EQ(plain, (Outcome{0, damaged, damaged})) << plainMessages;
    for (const auto& twin : twins) {
      std::string messages;
      EXPECT_EQ(outcome(twin.font, twin.producer, damaged, messages), plain)
          << twin.what << (damaged ? ", damaged: " : ", sound: ") << messages;
    }
  }
}

TEST(PdfToolFiles, AFileMadeAtTheOutputPathDuringARunIsNeverReplaced) {
  ScratchFolder scratch;
  const std::string source = scratch / "big400.pdf", output = scratch / "big400_new.pdf";
  ASSERT_TRUE(platform::WriteWholeFile(source, ImagePdf(600, 400)));
  pdftool::CompressionRequest request{source, output, 75, {}};
  request.afterCheck = [&] { ASSERT_TRUE(platform::WriteWholeFile(output, "notes")); };
  const pdftool::CompressionResult result = pdftool::CompressPdf(request);
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.message.find(output), std::string::npos) << result.message;
  std::string notes;
  ASSERT_TRUE(platform::ReadWholeFile(output, notes));
  EXPECT_EQ(notes, "notes");
  EXPECT_EQ(NamesIn(scratch.path()), (std::vector<std::string>{"big400.pdf", "big400_new.pdf"}));
}

TEST(PdfToolFiles, ASourceSwappedForAFifoIsRefusedWithoutWaiting) {
  ScratchFolder scratch;
  const std::string fifo = scratch / "source.pdf";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  auto run = std::async(std::launch::async, [&] {
    return pdftool::CompressPdf({fifo, scratch / "source_new.pdf", 75, {}});
  });
  const bool ended = run.wait_for(std::chrono::minutes(2)) == std::future_status::ready;
  if (!ended) {
    // Only a hung run gets here: a writer lets its open end, so that the test can end.
    int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) close(writer);
  }
  const pdftool::CompressionResult result = run.get();
  EXPECT_TRUE(ended);
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.message.starts_with("源文件无法读取")) << result.message;
  EXPECT_EQ(NamesIn(scratch.path()), (std::vector<std::string>{"source.pdf"}));
}

TEST(PdfToolFiles, CompressesASoundDocumentWhenStartedWithAStandardDescriptorClosed) {
  ScratchFolder scratch;
  const std::string source = scratch / "a.pdf", output = scratch / "a_new.pdf";
  ASSERT_TRUE(platform::WriteWholeFile(source, ImagePdf(600, 400)));
  for (const char* closing : {"<&-", ">&-"}) {
    std::string messages;
    // The time-out only ends a run that would otherwise wait for ever.
    const int exitCode = RunProgram("/bin/sh",
                                    {"sh", "-c", std::string("exec timeout -s KILL 600 \"$0\" \"$@\" ") + closing,
                                     PdfTool(), "0", source, "", "", output, "75", "0"},
                                    &messages);
    EXPECT_EQ(exitCode, 0) << closing << ": " << messages;
    EXPECT_EQ(messages, "") << closing;
    EXPECT_EQ(PageCountOf(output), 1) << closing;
    EXPECT_LT(platform::FileSize(output), platform::FileSize(source)) << closing;
    unlink(output.c_str());
  }
}

// The soft limit of the resource in the contents of /proc/<id>/limits ("Max cpu time  100  105  seconds"); -1 when
// it is not there, and 0 for "unlimited".
long long SoftLimit(const std::string& limits, const std::string& name) {
  std::smatch found;
  if (!std::regex_search(limits, found, std::regex(name + R"(\s+(\S+))"))) return -1;
  return found[1] == "unlimited" ? 0 : std::stoll(found[1]);
}

TEST(PdfToolFiles, NeverRaisesALimitThatTheUserSetLower) {
  // A sanitizer's runtime reserves more address space than any such limit leaves.
  if (!pdftool::kCallsAreBounded) GTEST_SKIP() << "a sanitizer's runtime allows no bound on address space";
  ScratchFolder scratch;
  const std::string source = scratch / "a.pdf", output = scratch / "a_new.pdf";
  ASSERT_TRUE(platform::WriteWholeFile(source, ImagePdf(600, 400)));
  // A gs that records the limits it was started with, then runs the real one.
  ASSERT_EQ(mkdir((scratch / "bin").c_str(), 0700), 0);
  ASSERT_TRUE(platform::WriteWholeFile(scratch / "bin/gs", "#!/bin/sh\ncat /proc/self/limits > \"" +
                                                              scratch / "limits" + "\"\nexec " +
                                                              FindProgramOnPath("gs") + " \"$@\"\n"));
  ASSERT_EQ(chmod((scratch / "bin/gs").c_str(), 0700), 0);
  std::string messages, limits;
  // Both lower than PdfTool's own: 100 s of processor time and 900,000 KB of address space.
  const int exitCode = RunProgram(
      "/usr/bin/env",
      {"env", "PATH=" + scratch / "bin" + ":/usr/bin:/bin", "/bin/sh", "-c",
       "ulimit -S -t 100 && ulimit -S -v 900000 && exec \"$0\" \"$@\"", PdfTool(), "0", source, "", "", output, "75",
       "0"},
      &messages);
  EXPECT_EQ(exitCode, 0) << messages;
  ASSERT_TRUE(platform::ReadWholeFile(scratch / "limits", limits)) << messages;
  EXPECT_EQ(SoftLimit(limits, "Max cpu time"), 100) << limits;
  EXPECT_EQ(SoftLimit(limits, "Max address space"), 900000LL * 1024) << limits;
}

}  // namespace
}  // namespace zuvola::testing
