// Shared helpers of the jobs tests: a scratch folder, generated media and a recorder of progress reports.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "jobs/converters.h"
#include "jobs/tool_runner.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace zuvola::testing {

inline std::string ScriptedTool() { return std::string(ZUVOLA_TEST_BIN_DIR) + "/jobs_test_tool"; }

// Runs a program to its end with its output captured; returns its exit code.
inline int RunProgram(const std::string& executable, std::vector<std::string> arguments, std::string* output = nullptr,
                      const std::string& folder = {}) {
  platform::ProcessStart start{executable, std::move(arguments), folder, true};
  platform::StartedProcess started = platform::StartProcess(start);
  if (started.processId == 0) return -1000;
  std::string text;
  char buffer[4096];
  ssize_t got;
  while ((got = read(started.outputFd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(got));
  close(started.outputFd);
  if (output != nullptr) *output = text;
  return platform::WaitForExit(started.processId);
}

// A folder of its own, removed with everything in it at the end of the test.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = platform::TempFolder() + "zuvola-jobs-XXXXXX";
    path_ = mkdtemp(pattern.data());
  }
  ~ScratchFolder() { RunProgram("/bin/rm", {"rm", "-rf", path_}); }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// One progress report as the callback saw it.
struct Report {
  int itemIndex;
  std::string status, time, duration;
  bool operator==(const Report&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Report& r) {
  return out << "{" << r.itemIndex << ", " << r.status << ", " << r.time << ", " << r.duration << "}";
}

// A callback that records every report.
struct Recorder {
  std::vector<Report> reports;
  ToolProgressCallback Callback() {
    return [this](int index, const std::string& status, const std::string& time, const std::string& duration) {
      reports.push_back({index, status, time, duration});
    };
  }
};

// A clip of the given length made by ffmpeg from its test sources, with picture and sound.
inline bool MakeClip(const std::string& path, int seconds, const std::string& size = "640x480") {
  std::string length = std::to_string(seconds);
  return RunProgram(ConverterPath(Converter::Ffmpeg),
                    {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=duration=" + length + ":size=" + size +
                     ":rate=25", "-f", "lavfi", "-i", "sine=duration=" + length, "-c:v", "libx264", "-b:v", "2M",
                     "-pix_fmt", "yuv420p", "-shortest", path}) == 0;
}

// A picture with much detail, made by ImageMagick, as PNG.
inline bool MakePicture(const std::string& path, const std::string& size = "640x480") {
  return RunProgram(ConverterPath(Converter::Magick),
                    {"convert", "-seed", "7", "-size", size, "plasma:fractal", std::string("png:") + path}) == 0;
}

// A PDF of one page filled by an uncompressed picture of smooth colour waves: much for PdfTool to make smaller.
inline bool MakePhotoPdf(const std::string& path, int side = 400) {
  std::string pixels;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      pixels += static_cast<char>(128 + 127 * std::sin(x / 23.0));
      pixels += static_cast<char>(128 + 127 * std::sin(y / 17.0));
      pixels += static_cast<char>(128 + 127 * std::sin((x + y) / 31.0));
    }
  }
  std::string size = std::to_string(side);
  std::string content = "q " + size + " 0 0 " + size + " 0 0 cm /Im1 Do Q";
  const std::string objects[] = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + size + " " + size +
          "] /Resources << /XObject << /Im1 5 0 R >> >> /Contents 4 0 R >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
      "<< /Type /XObject /Subtype /Image /Width " + size + " /Height " + size +
          " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Length " + std::to_string(pixels.size()) + " >>\nstream\n" +
          pixels + "\nendstream",
  };
  std::string pdf = "%PDF-1.4\n";
  std::string table = "xref\n0 6\n0000000000 65535 f \n";
  for (std::size_t i = 0; i < std::size(objects); ++i) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", pdf.size());
    table += entry;
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  std::string tableOffset = std::to_string(pdf.size());
  pdf += table + "trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n" + tableOffset + "\n%%EOF\n";
  return platform::WriteWholeFile(path, pdf);
}

}  // namespace zuvola::testing
