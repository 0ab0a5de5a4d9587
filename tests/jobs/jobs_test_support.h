// Shared helpers of the jobs tests: a scratch folder, generated media and a recorder of progress reports.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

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

}  // namespace zuvola::testing
