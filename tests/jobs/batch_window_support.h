// What the tests of batches from the real main window share: stand-ins for the converters, the figures a finished
// row must show, and a fixture that presses start and waits for the batch's end.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/text_helpers.h"
#include "jobs/batch_workers.h"
#include "jobs_test_support.h"
#include "main_window_fixture.h"
#include "platform/files.h"
#include "tasks/item_making.h"

namespace zuvola::tasks_test {

using testing::MakeClip;
using testing::MakePicture;
using testing::ScratchFolder;

inline constexpr int kStartButton = 27;
inline constexpr int kChooseFolderButton = 29;
inline constexpr int kSameFolderCheck = 31;
inline constexpr int kOutputFolderRadio = 32;
inline constexpr int kOutputFolderEdit = 33;
inline constexpr const char* kBusyMessage = "正在工作中，请稍后o(*￣︶￣*)o";
inline constexpr const char* kDoneMessage = "压缩完成！";

template <typename Condition>
bool WaitUntil(Condition condition, int seconds = 120) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

template <typename Item>
Item NewItem(const std::string& path, Item (*make)(const std::string&, const MeasuredFile&, const std::string&)) {
  return make(path, MeasureFile(path, Measurement::FileSize, nullptr), "");
}

// The names of the files in a folder.
inline std::set<std::string> NamesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const platform::FileEntry& entry : platform::ListFolder(folder)) names.insert(entry.name);
  return names;
}

inline std::string Contents(const std::string& path) {
  std::string bytes;
  platform::ReadWholeFile(path, bytes);
  return bytes;
}

// Stand-ins for ffmpeg and ImageMagick, found first on PATH while the object lives. In the modes "good", "fail" and
// "hang" each writes into the file that its line names last, then "good" ends well (with ffmpeg's end cue), "fail"
// ends with 1, and "hang" runs until it is ended from outside. "gate" writes as "good" does, then waits until
// Release() before it ends as "good" does. "count" first notes how many hidden temporary outputs
// (".zv-*") lie beside that file as it starts (TemporaryOutputCounts), then fails every third run as "fail" does
// and ends the others as "good" does. SetSteps instead has the scripted tool run the steps given, with the file
// that the line names last as its last argument (for its step "writelast:").
class StandInConverters {
 public:
  StandInConverters() : savedPath_(std::getenv("PATH")) {
    std::string script =
        "#!/bin/sh\nfor last; do :; done\nread mode < '" + tools_ / "mode" + "'\ncase \"$mode\" in\n"
        "good) printf 'a new result' > \"$last\"; printf 'time=00:00:01.00 \\nglobal headers:0kB muxing\\n'; exit 0;;\n"
        "fail) printf half > \"$last\"; exit 1;;\n"
        "count) PATH=/usr/bin:/bin; ls -A \"${last%/*}\" | grep -c '^\\.zv-' >> '" + tools_ / "counts" + "'\n"
        "  if [ $(($(wc -l < '" + tools_ / "counts" + "') % 3)) = 0 ]; then printf half > \"$last\"; exit 1; fi\n"
        "  printf 'a new result' > \"$last\"; printf 'time=00:00:01.00 \\nglobal headers:0kB muxing\\n'; exit 0;;\n"
        "hang) printf half > \"$last\"; : > '" + tools_ / "written" + "'; printf 'time=00:00:01.00 \\r'; "
        "exec /bin/sleep 120;;\n"
        "gate) printf 'a new result' > \"$last\"; : > '" + tools_ / "written" + "'; "
        "while [ ! -e '" + tools_ / "go" + "' ]; do /bin/sleep 0.01; done; "
        "printf 'time=00:00:01.00 \\nglobal headers:0kB muxing\\n'; exit 0;;\n"
        "steps) set --; { read mode; while IFS= read -r step; do set -- \"$@\" \"$step\"; done; } < '" + tools_ / "mode" +
        "'; exec '" + testing::ScriptedTool() + "' \"$@\" \"$last\";;\n"
        "esac\n";
    for (const char* name : {"ffmpeg", "magick"}) {
      EXPECT_TRUE(platform::WriteWholeFile(tools_ / name, script));
      EXPECT_EQ(chmod((tools_ / name).c_str(), 0755), 0);
    }
    setenv("PATH", tools_.path().c_str(), 1);
  }
  ~StandInConverters() { setenv("PATH", savedPath_.c_str(), 1); }
  void SetMode(const std::string& mode) { EXPECT_TRUE(platform::WriteWholeFile(tools_ / "mode", mode)); }
  // The scripted tool's steps, one argument each; none may hold a line end (write it "\\n").
  void SetSteps(const std::vector<std::string>& steps) {
    std::string mode = "steps";
    for (const std::string& step : steps) mode += "\n" + step;
    SetMode(mode + "\n");
  }
  // What the converters in the mode "count" found as they started, one line each.
  std::string TemporaryOutputCounts() const { return Contents(tools_ / "counts"); }
  // True once a converter in the mode "hang" or "gate" has written its file.
  bool HasWritten() const { return platform::PathExists(tools_ / "written"); }
  // Lets the converters in the mode "gate" end.
  void Release() { EXPECT_TRUE(platform::WriteWholeFile(tools_ / "go", "")); }

 private:
  ScratchFolder tools_;
  std::string savedPath_;
};

// The figures a finished item must show for its two files.
inline std::string SavedOf(const std::string& source, const std::string& output) {
  std::int64_t in = FileSizeInKiB(source) * 1024, out = FileSizeInKiB(output) * 1024;
  return std::to_string(in == 0 ? 0 : (in - out) * 100 / in) + "%";
}
inline std::string SizeOf(const std::string& output) {
  return FormatSizeText(static_cast<double>(FileSizeInKiB(output) * 1024));
}

class BatchWindowTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    ShowMain();
  }

  void TearDown() override {
    EXPECT_TRUE(WaitUntil([] { return RunningBatchWorkers() == 0; })) << "a worker did not end";
    MainWindowFixture::TearDown();
  }

  // Presses start with the end message's answer queued.
  void PressStart() {
    XAuto_QueueMessageBoxAnswer(XC_MB_OK);
    XAuto_Click(Element(kStartButton));
    WaitIdle();
  }

  // Waits until every worker has ended, after its end message, and the window has caught up.
  void WaitForBatchEnd() {
    ASSERT_TRUE(WaitUntil([] { return RunningBatchWorkers() == 0; })) << "the batch did not end";
    WaitIdle();
  }

  // Sends results where each item's own output folder says: neither the same-folder check nor the edit gives one.
  void UseItemsOwnFolders() {
    XAuto_SetCheck(Element(kOutputFolderRadio), TRUE);
    XAuto_TypeText(Element(kOutputFolderEdit), u"");
    WaitIdle();
  }

  // The four cells a batch writes, and the bar, of the row of the item at position (1-based).
  template <typename Item>
  void ExpectRow(const ListFamily<Item>& family, int position, const std::string& pos, const std::string& state,
                 const std::string& zip, const std::string& outsize) {
    SCOPED_TRACE("row " + std::to_string(position));
    std::optional<Item> item = family.list.ItemAt(position);
    ASSERT_TRUE(item);
    int row = item->common.treeItemId;
    EXPECT_EQ(Cell(family.adapter, row, u"pos"), pos);
    EXPECT_EQ(Cell(family.adapter, row, u"state"), state);
    EXPECT_EQ(Cell(family.adapter, row, u"zip"), zip);
    EXPECT_EQ(Cell(family.adapter, row, u"outsize"), outsize);
    EXPECT_EQ(XAuto_GetPos(static_cast<HELE>(RowObject(Tree(family.treeId), row, kRowProgressBar))), std::stoi(pos));
    EXPECT_EQ(item->common.statusText, state);
    EXPECT_EQ(item->common.progress, std::stod(pos));
    EXPECT_EQ(item->common.savedPercentText, zip);
    EXPECT_EQ(item->common.outputSizeText, outsize);
  }

  // The row of a finished item: 100, the status, and the figures of the item's own source and output.
  template <typename Item>
  void ExpectFinishedRow(const ListFamily<Item>& family, int position, const std::string& status) {
    std::optional<Item> item = family.list.ItemAt(position);
    ASSERT_TRUE(item);
    const std::string& output = item->settings.outputPath;
    EXPECT_GT(platform::FileSize(output), 0) << output;
    ExpectRow(family, position, "100", status, SavedOf(item->settings.sourcePath, output), SizeOf(output));
  }

  ScratchFolder scratch;
};

}  // namespace zuvola::tasks_test
