// How the update check's time grows with the length of the server's file list: from the answer's arrival to the
// question, as CheckForUpdates does it (the answer read from a loopback server and parsed into entries, the program
// folder scanned, every entry compared), for 100,000 and 800,000 entries side by side in each iteration, each check
// in a process of its own as the updater makes it. The entries are as short as an answer within the 32 MiB cap can
// hold 800,000 of; the program folder holds 2,000 files, the first 1,000 entries name local files of other bytes
// and the rest name missing ones. Reports each size's median time and growth = the median of the iterations'
// ratios (800,000 / 100,000); time in proportion to the entries gives 8, and the goal is at most 9.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "list_check.h"

namespace {

using namespace zuvola;
using Clock = std::chrono::steady_clock;

constexpr int kSmallList = 100000;
constexpr int kLargeList = 800000;
constexpr int kLocalFiles = 2000;
constexpr int kLocalEntries = 1000;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The relative path of entry i: local files and missing ones alike sit in 40 folders.
std::string EntryPath(int i) { return "/d" + std::to_string(i % 40) + "/f" + std::to_string(i); }

std::string Answer(int entries) {
  std::string answer = R"({"state":1,"list":[)";
  for (int i = 0; i < entries; ++i) {
    if (i > 0) answer += ",";
    answer += R"({"pathName":")" + EntryPath(i) + R"(","md5":"0"})";
  }
  return answer + "]}";
}

// Runs the check up to its question in a child process, as the updater runs it once in a process of its own: each
// size meets a heap that has held no list before, rather than one that an earlier iteration has already grown for
// the smaller list. The child's time in seconds; -1 when it did not list every entry.
double TimedCheckInAChild(const std::string& baseUrl, const std::string& programFolder, std::size_t expected) {
  int channel[2];
  if (pipe(channel) != 0) return -1;
  pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    auto start = Clock::now();
    auto updates = bench::CheckUpToTheQuestion(baseUrl, programFolder);
    double seconds = updates && updates->size() == expected ? SecondsSince(start) : -1;
    ssize_t written = write(channel[1], &seconds, sizeof seconds);
    _exit(written == sizeof seconds ? 0 : 1);
  }
  close(channel[1]);
  double seconds = -1;
  if (child < 0 || read(channel[0], &seconds, sizeof seconds) != sizeof seconds) seconds = -1;
  close(channel[0]);
  if (child > 0) waitpid(child, nullptr, 0);
  return seconds;
}

void BM_CheckGrowthWithTheListLength(benchmark::State& state) {
  bench::AnswerServer server({{"small", Answer(kSmallList)}, {"large", Answer(kLargeList)}});
  // The first 1,000 entries name local files; the other local files are named by no entry.
  bench::ProgramFolder folder("up-list-bench", kLocalFiles,
                              [](int i) { return EntryPath(i < kLocalEntries ? i : kLargeList + i); });
  if (server.AnswerBytes("large") > 32u * 1024 * 1024) {
    state.SkipWithError("the large answer does not fit the answer cap");
    return;
  }
  TimedCheckInAChild(server.BaseUrl("large"), folder.root, kLargeList);  // the file system's caches warm for both
  std::vector<double> small, large, ratios;
  for (auto _ : state) {
    small.push_back(TimedCheckInAChild(server.BaseUrl("small"), folder.root, kSmallList));
    large.push_back(TimedCheckInAChild(server.BaseUrl("large"), folder.root, kLargeList));
    if (small.back() <= 0 || large.back() <= 0) {
      state.SkipWithError("the check did not list every entry");
      return;
    }
    state.SetIterationTime(small.back() + large.back());
    ratios.push_back(large.back() / small.back());
  }
  state.counters["s_100k"] = bench::MedianOf(small);
  state.counters["s_800k"] = bench::MedianOf(large);
  state.counters["growth"] = bench::MedianOf(ratios);
}
BENCHMARK(BM_CheckGrowthWithTheListLength)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
