// The updater against the usual command-line tools, side by side in one run: the program folder scan with a digest
// of every file (as the update check does it) against md5sum over the same 2,000 files, and a 200 MB download from
// a loopback server through the download worker against the curl program. Each benchmark reports the reference's
// time and throughput_ratio = the reference's time / ours (the goal is at least 0.9 for both); the download also
// reports the median of its ten interleaved runs' ratios (the goal is at least 0.97) and their lowest and highest.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/paths.h"
#include "platform/process.h"
#include "up/downloads.h"
#include "up/self_update.h"
#include "up/update_window.h"
#include "updater/md5.h"
#include "loopback_server.h"

namespace {

using namespace zuvola;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int kFileCount = 2000;
constexpr std::size_t kScanFileSize = 32 * 1024;
constexpr std::size_t kDownloadSize = 200 * 1024 * 1024;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs a program to its end with its output read and dropped; its running time in seconds.
double TimeProgram(const std::vector<std::string>& arguments) {
  auto start = Clock::now();
  platform::ProcessStart run;
  run.executable = arguments.front();
  run.arguments = arguments;
  run.captureOutput = true;
  run.noInput = true;
  platform::StartedProcess started = platform::StartProcess(run);
  char buffer[65536];
  while (read(started.outputFd, buffer, sizeof buffer) > 0) {
  }
  close(started.outputFd);
  platform::WaitForExit(started.processId);
  return SecondsSince(start);
}

struct ScanFolder {
  std::string root = platform::TempFolder() + "up-scan-bench-" + std::to_string(getpid());
  std::vector<std::string> files;
  ScanFolder() {
    std::string bytes(kScanFileSize, 'x');
    for (int i = 0; i < kFileCount; ++i) {
      std::string relative = "/folder" + std::to_string(i % 40) + "/file" + std::to_string(i) + ".bin";
      fs::create_directories(fs::path(root + relative).parent_path());
      bytes[0] = static_cast<char>(i);
      platform::WriteWholeFile(root + relative, bytes);
      files.push_back(root + relative);
    }
  }
  ~ScanFolder() { fs::remove_all(root); }
};

void BM_ScanWithDigestsAgainstMd5sum(benchmark::State& state) {
  ScanFolder folder;
  std::vector<ServerFileEntry> entries;
  for (const std::string& file : folder.files) entries.push_back({file.substr(folder.root.size()), "", "0"});
  std::vector<std::string> md5sum = {"/usr/bin/md5sum"};
  md5sum.insert(md5sum.end(), folder.files.begin(), folder.files.end());
  TimeProgram(md5sum);  // both start from a warm cache
  double reference = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    Comparison comparison = CompareWithLocalFiles(entries, ListLocalFiles(folder.root, "up"), folder.root);
    benchmark::DoNotOptimize(comparison);
    state.SetIterationTime(SecondsSince(start));
    reference += TimeProgram(md5sum);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileCount * kScanFileSize));
  state.counters["reference_s"] = benchmark::Counter(reference, benchmark::Counter::kAvgIterations);
}

// The middle value of a set of ratios (the mean of the two middle ones for an even count).
// values must not be empty.
double MedianOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Each iteration downloads once through the worker and once with curl, one right after the other, so that both
// meet the machine in the same state; the ratio of each pair is kept, and their median and spread are reported.
void BM_DownloadAgainstCurl(benchmark::State& state) {
  bench::LoopbackServer server(kDownloadSize, 'd');
  std::string folder = platform::TempFolder();
  std::string name = "up-download-bench-" + std::to_string(getpid());
  std::string curlTarget = folder + name + ".curl";
  double reference = 0;
  std::vector<double> ratios;
  for (auto _ : state) {
    auto start = Clock::now();
    // The download worker exactly as a run uses it, on this thread.
    int position = 0;
    {
      std::lock_guard<std::mutex> lock(DownloadTasksMutex);
      DownloadTasks.push_back({folder, name, server.Url(), IgnoreProgress, AddDefaultRequestHeaders("Referer=/"), 1, 0});
      position = static_cast<int>(DownloadTasks.size());
    }
    DownloadWorker(position);
    double ours = SecondsSince(start);
    state.SetIterationTime(ours);
    if (platform::FileSize(folder + name) != static_cast<std::int64_t>(kDownloadSize)) {
      state.SkipWithError("the download is incomplete");
      break;
    }
    double curl = TimeProgram({"/usr/bin/curl", "-s", "-o", curlTarget, server.Url()});
    reference += curl;
    ratios.push_back(curl / ours);
  }
  unlink((folder + name).c_str());
  unlink(curlTarget.c_str());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kDownloadSize));
  state.counters["reference_s"] = benchmark::Counter(reference, benchmark::Counter::kAvgIterations);
  if (!ratios.empty()) {
    state.counters["median_ratio"] = MedianOf(ratios);
    state.counters["lowest_ratio"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["highest_ratio"] = *std::max_element(ratios.begin(), ratios.end());
  }
}

// The ratio of the two times, computed once each benchmark's times are in.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> withRatio = runs;
    for (Run& run : withRatio) {
      double ours = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      auto reference = run.counters.find("reference_s");
      if (reference != run.counters.end() && ours > 0) {
        run.counters["throughput_ratio"] = reference->second.value / ours;
      }
    }
    ConsoleReporter::ReportRuns(withRatio);
  }
};

BENCHMARK(BM_ScanWithDigestsAgainstMd5sum)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DownloadAgainstCurl)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
