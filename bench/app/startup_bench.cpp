// Start-up times of the shell: from the start of the process to the splash on the screen, and to the main window
// built and running its loop. Each iteration starts the shell (the driver program, which runs the program's own
// entry) in a program folder of its own, offscreen. Goal: 0.3 s each.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "platform/process.h"
#include "shell_harness.h"

namespace {

using Clock = std::chrono::steady_clock;

// Seconds from the start until the driver writes the line; negative when it never does.
double SecondsUntilLine(const std::string& folder, const std::string& wanted) {
  platform::ProcessStart start;
  start.executable = folder + "/shell_driver";
  start.arguments = {start.executable, "timing"};
  start.workingFolder = folder;
  start.captureOutput = true;
  auto started = Clock::now();
  platform::StartedProcess process = platform::StartProcess(start);
  double seconds = -1;
  std::string pending;
  while (seconds < 0 && Clock::now() - started < std::chrono::seconds(30)) {
    pollfd watch{process.outputFd, POLLIN, 0};
    if (poll(&watch, 1, 100) <= 0) continue;
    char buffer[1024];
    ssize_t got = read(process.outputFd, buffer, sizeof buffer);
    if (got <= 0) break;
    pending.append(buffer, static_cast<std::size_t>(got));
    if (pending.find(wanted + "\n") != std::string::npos) {
      seconds = std::chrono::duration<double>(Clock::now() - started).count();
    }
  }
  close(process.outputFd);
  platform::EndProcess(process.processId);
  platform::WaitForExit(process.processId);
  return seconds;
}

void Measure(benchmark::State& state, const char* line) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  zuvola::shell_test::ProgramFolder folder("");
  for (auto _ : state) {
    double seconds = SecondsUntilLine(folder.Path(), line);
    if (seconds < 0) {
      state.SkipWithError("the shell did not report");
      break;
    }
    state.SetIterationTime(seconds);
  }
}

void BM_StartToSplashOnScreen(benchmark::State& state) { Measure(state, "splash_painted"); }
void BM_StartToMainWindowBuilt(benchmark::State& state) { Measure(state, "main_built"); }

BENCHMARK(BM_StartToSplashOnScreen)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartToMainWindowBuilt)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
