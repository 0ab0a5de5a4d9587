// Runs the updater exactly as the program does (UpdaterEntry on the first thread) while a second thread watches it
// through the kit's automation and reports what a user would see, one "key=value" line at a time on standard
// output: each message box as it opens, the total bar's positions as they change and the window's visibility.
//
// When the program ends from one of its threads, its peak resident memory is reported too ("peak_kb").
//
// Tests copy this program into a program folder of their own under the name "up". Message box answers are queued
// before anything runs, from UP_DRIVER_ANSWERS (a comma-separated list of results); a copy started without
// arguments (the one a replace script starts) takes UP_DRIVER_RESTART_ANSWERS instead. With UP_DRIVER_PICTURE set,
// the window is saved there once the run has asked its last question, and then closed.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "common/wide_text.h"
#include "up/updater_globals.h"
#include "up/updater_startup.h"
#include "xcgui.h"
#include "xcgui_automation.h"
#include "../support/waiting.h"

namespace {

void Report(const std::string& key, const std::string& value) {
  // One write per line, so that lines of the two threads never mix.
  std::string line = key + "=" + value + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

std::string Escaped(std::string text) {
  std::string result;
  for (char c : text) {
    if (c == '\r') {
      result += "\\r";
    } else if (c == '\n') {
      result += "\\n";
    } else {
      result += c;
    }
  }
  return result;
}

std::string DialogText(int index, int field) {
  char16_t buffer[1024] = {};
  XAuto_GetDialogText(index, field, buffer, 1024);
  return zuvola::WideToAnsi(buffer);
}

void QueueAnswers(const char* list) {
  if (list == nullptr) return;
  std::stringstream answers(list);
  for (std::string answer; std::getline(answers, answer, ',');) {
    if (!answer.empty()) XAuto_QueueMessageBoxAnswer(std::atoi(answer.c_str()));
  }
}

std::mutex reportMutex;
int dialogs = 0;
int total = -1;
int visible = -1;

// Reports the message boxes opened since the last call; reportMutex is held.
void ReportNewDialogsLocked() {
  for (int count = XAuto_GetDialogCount(); dialogs < count; ++dialogs) {
    Report("dialog", std::to_string(XAuto_GetDialogValue(dialogs, XAUTO_FIELD_FLAGS)) + "|" +
                         DialogText(dialogs, XAUTO_FIELD_CAPTION) + "|" + Escaped(DialogText(dialogs, XAUTO_FIELD_TEXT)));
  }
}

void ReportNewDialogs() {
  std::lock_guard<std::mutex> lock(reportMutex);
  ReportNewDialogsLocked();
}

// Reports the new message boxes, then the total bar and the window's visibility where they changed.
void ReportChanges() {
  std::lock_guard<std::mutex> lock(reportMutex);
  HWINDOW window = zuvola::UpdateWindow.load();
  HELE bar = zuvola::TotalProgressBar.load();
  int now = bar != nullptr ? XAuto_GetPos(bar) : total;
  int shown = bar != nullptr ? (XAuto_IsVisible(window) ? 1 : 0) : visible;
  // The boxes are reported after the window was read and before what was read: a box that opened before the bar
  // moved or the window showed is then always reported ahead of that change, however the threads interleave.
  ReportNewDialogsLocked();
  if (now != total) Report("total", std::to_string(total = now));
  if (shown != visible) Report("visible", std::to_string(visible = shown));
}

// The most memory the process has held so far (its peak resident set), in kB; "" when it cannot be read.
std::string PeakResidentKb() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return "";
  char line[256];
  std::string peak;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::strncmp(line, "VmHWM:", 6) == 0) peak = std::to_string(std::atoll(line + 6));
  }
  std::fclose(status);
  return peak;
}

// The program ends from one of its threads: the window's last state is reported before the end, so that a state
// the watcher had no time to see is not lost, and so is the memory the run took.
void ReportEnd() {
  ReportChanges();
  Report("peak_kb", PeakResidentKb());
  Report("ended", "program");
}

void Watch() {
  const char* picture = std::getenv("UP_DRIVER_PICTURE");
  bool saved = false;
  while (true) {
    ReportChanges();
    HWINDOW window = zuvola::UpdateWindow.load();
    int count = XAuto_GetDialogCount();
    if (picture != nullptr && !saved && window != nullptr && XAuto_GetPos(zuvola::TotalProgressBar.load()) == 100 &&
        count > 0 && DialogText(count - 1, XAUTO_FIELD_TEXT) == "更新完成，是否启动主程序？") {
      // The question that the picture waited for is reported before the window closes and the kit goes down.
      ReportNewDialogs();
      XAuto_WaitIdle(window, zuvola::testing::kGenerousMilliseconds);
      saved = true;
      Report("saved", XAuto_SaveWindowPng(window, zuvola::AnsiToWide(picture).c_str()) ? "1" : "0");
      XAuto_CloseWindow(window);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace

int main(int argc, char** argv) {
  Report("started", std::to_string(argc - 1));
  QueueAnswers(std::getenv(argc == 1 ? "UP_DRIVER_RESTART_ANSWERS" : "UP_DRIVER_ANSWERS"));
  zuvola::SetEndObserver(ReportEnd);
  std::thread(Watch).detach();
  int result = zuvola::UpdaterEntry(argc, argv);
  ReportNewDialogs();
  Report("ended", "loop");
  return result;
}

// Under the sanitizer build: fontconfig and D-Bus keep data they never free; that is the system libraries', not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }
