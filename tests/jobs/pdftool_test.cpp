// PdfTool on PDF files written by the test: compression through the runner with the PDF line, and its refusals.
#include <gtest/gtest.h>

#include <cmath>

#include "jobs/tool_quoting.h"
#include "jobs/tool_runner.h"
#include "jobs_test_support.h"
#include "platform/files.h"

namespace zuvola::testing {
namespace {

std::string PdfTool() { return std::string(ZUVOLA_DIST_DIR) + "/PdfTool"; }

// A PDF file from numbered objects, with a correct cross-reference table.
std::string AssemblePdf(const std::vector<std::string>& objects) {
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

std::string Stream(const std::string& dictionary, const std::string& bytes) {
  return "<< " + dictionary + " /Length " + std::to_string(bytes.size()) + " >>\nstream\n" + bytes + "\nendstream";
}

// One page filled by an uncompressed photo-like picture: smooth colour waves with fine detail.
std::string ImagePdf(int width, int height) {
  std::string pixels;
  pixels.reserve(static_cast<std::size_t>(width * height * 3));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      pixels += static_cast<char>(127 + 120 * std::sin(x * 0.031 + y * 0.017));
      pixels += static_cast<char>(127 + 120 * std::cos(x * 0.011 - y * 0.043));
      pixels += static_cast<char>((x * 7 + y * 3 + (x * y) % 17) & 0xFF);
    }
  }
  std::string size = std::to_string(width) + " " + std::to_string(height);
  return AssemblePdf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + size + "] /Resources << /XObject << /Im0 4 0 R >> >> "
      "/Contents 5 0 R >>",
      Stream("/Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " +
                 std::to_string(height) + " /ColorSpace /DeviceRGB /BitsPerComponent 8",
             pixels),
      Stream("", "q " + std::to_string(width) + " 0 0 " + std::to_string(height) + " 0 0 cm /Im0 Do Q"),
  });
}

// A one-line text page; it is so small that Ghostscript's version of it is larger.
std::string TextPdf() {
  return AssemblePdf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Resources << /Font << /F1 4 0 R >> >> "
      "/Contents 5 0 R >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
      Stream("", "BT /F1 12 Tf 20 50 Td (Hello) Tj ET"),
  });
}

// The PDF line of the batch: an empty program name, 0, the source, two empty arguments, the output, quality, 0.
std::string PdfLine(const std::string& source, const std::string& output, const std::string& quality) {
  return " 0 " + QuoteConverterPath(Converter::PdfTool, source, PathRole::Input) + " \"\" \"\" " +
         QuoteConverterPath(Converter::PdfTool, output, PathRole::Output) + " " + quality + " 0";
}

std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const platform::FileEntry& entry : platform::ListFolder(folder, "*")) names.push_back(entry.name);
  return names;
}

TEST(PdfTool, CompressesAPictureThroughTheRunnerLeavingOnlyTheOutput) {
  ScratchFolder scratch;
  std::string source = scratch / "report \"final\" 50%.pdf";
  std::string output = scratch / "report \"final\" 50%_new.pdf";
  std::string pdf = ImagePdf(600, 400);
  ASSERT_TRUE(platform::WriteWholeFile(source, pdf));

  std::string log;
  RunToolWithPipe(PdfTool(), 1, PdfLine(source, output, "75"), nullptr, nullptr, &log);
  EXPECT_GT(platform::FileSize(output), 0) << log;
  EXPECT_LT(platform::FileSize(output), platform::FileSize(source) / 4) << log;
  std::string written;
  ASSERT_TRUE(platform::ReadWholeFile(output, written));
  EXPECT_TRUE(written.starts_with("%PDF-"));

  std::string sourceAfter;
  ASSERT_TRUE(platform::ReadWholeFile(source, sourceAfter));
  EXPECT_EQ(sourceAfter, pdf);
  EXPECT_EQ(NamesIn(scratch.path()), (std::vector<std::string>{"report \"final\" 50%.pdf", "report \"final\" 50%_new.pdf"}));
}

TEST(PdfTool, LowerQualityGivesASmallerFile) {
  ScratchFolder scratch;
  ASSERT_TRUE(platform::WriteWholeFile(scratch / "a.pdf", ImagePdf(600, 400)));
  std::string output;
  EXPECT_EQ(RunProgram(PdfTool(), {"", "0", scratch / "a.pdf", "", "", scratch / "low.pdf", "10", "0"}, &output), 0)
      << output;
  EXPECT_EQ(RunProgram(PdfTool(), {"", "0", scratch / "a.pdf", "", "", scratch / "high.pdf", "90", "0"}, &output), 0)
      << output;
  EXPECT_LT(platform::FileSize(scratch / "low.pdf"), platform::FileSize(scratch / "high.pdf"));
}

TEST(PdfTool, WritesAnOutputWhoseNameIsAsLongAsTheSystemAllows) {
  ScratchFolder scratch;
  ASSERT_TRUE(platform::WriteWholeFile(scratch / "a.pdf", ImagePdf(60, 40)));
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
  EXPECT_EQ(written, pdf);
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
      {"quality 0", {"", "0", good, "", "", out, "0", "0"}},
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
  EXPECT_EQ(after, pdf);
}

}  // namespace
}  // namespace zuvola::testing
