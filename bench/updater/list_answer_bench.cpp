// What the update check costs for the largest file list answer the client takes (32 MB): from the answer's arrival
// to the first question, as CheckForUpdates does it (the answer read from a loopback server, the program folder
// scanned, every entry compared, the files to update put into UpdateList and the list let go), each check in a
// process of its own as the updater makes it. Three answers: sixteen million elements that name no file, ten
// million empty objects under "param" (a member the check reads as a text only), and about 180,000 real entries
// (path, address, digest) of files that are all missing, so that every one of them is to be updated. Reports each check's median time in seconds and its process's peak resident memory in MB (the goal: under
// 400 MB and within a few seconds).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "list_check.h"
#include "up/updater_globals.h"
#include "updater/md5.h"

namespace {

using namespace zuvola;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kAnswerBytes = 32u * 1024 * 1024;
constexpr int kLocalFiles = 2000;
constexpr const char* kChildFlag = "--check-in-this-process";

std::string JunkAnswer() {
  const std::string head = R"({"state":1,"list":[0)";
  std::string junk(((kAnswerBytes - head.size() - 2) / 2) * 2, '0');
  for (std::size_t i = 0; i < junk.size(); i += 2) junk[i] = ',';
  return head + junk + "]}";
}

// Empty objects under "param" until the answer is full.
std::string ParamAnswer() {
  std::string answer = R"({"state":1,"param":[{})";
  answer.reserve(kAnswerBytes);
  while (answer.size() + 3 + 2 <= kAnswerBytes) answer += ",{}";
  return answer + "]}";
}

// Entries as a server that lists a program folder sends them, until the answer is full.
std::string RealAnswer() {
  std::string answer = R"({"state":1,"list":[)";
  for (int i = 0;; ++i) {
    std::string name = std::to_string(i);
    std::string entry = R"({"pathName":"/资源文件/pictures)" + std::to_string(i % 40) + "/picture" + name +
                        R"(.png","url":"https://updates.example.com/files/zuvola/2.0.0.0/)" + name +
                        R"(","md5":")" + Md5HexOfBytes(name) + R"("})";
    if (answer.size() + entry.size() + 3 > kAnswerBytes) break;
    if (i > 0) answer += ",";
    answer += entry;
  }
  return answer + "]}";
}

// The child's part: the check up to its question, in this process; prints the seconds and the number of files to
// update.
int CheckInThisProcess(const std::string& baseUrl, const std::string& programFolder) {
  auto start = Clock::now();
  auto updates = bench::CheckUpToTheQuestion(baseUrl, programFolder);
  if (!updates) return 1;
  UpdateList = std::move(*updates);
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("%f %zu\n", seconds, UpdateList.size());
  return 0;
}

struct ChildResult {
  double seconds = -1;
  std::size_t updates = 0;
  long peakKb = 0;
};

// Runs the check in a fresh process of this program, which has held no list before; its time, the number of files
// it found to update and its peak resident memory.
ChildResult CheckInAChild(const std::string& baseUrl, const std::string& programFolder) {
  ChildResult result;
  int channel[2];
  if (pipe(channel) != 0) return result;
  pid_t child = fork();
  if (child == 0) {
    dup2(channel[1], STDOUT_FILENO);
    close(channel[0]);
    close(channel[1]);
    execl("/proc/self/exe", "up_list_answer_bench", kChildFlag, baseUrl.c_str(), programFolder.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(channel[1]);
  std::string output;
  char buffer[256];
  for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;) output.append(buffer, got);
  close(channel[0]);
  int status = 0;
  rusage usage{};
  if (child > 0 && wait4(child, &status, 0, &usage) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
      std::sscanf(output.c_str(), "%lf %zu", &result.seconds, &result.updates) == 2) {
    result.peakKb = usage.ru_maxrss;
  } else {
    result.seconds = -1;
  }
  return result;
}

void MeasureCheck(benchmark::State& state, const char* kind, bool junk) {
  bench::AnswerServer server({{"junk", JunkAnswer()}, {"param", ParamAnswer()}, {"real", RealAnswer()}});
  bench::ProgramFolder folder("up-answer-bench", kLocalFiles,
                              [](int i) { return "/d" + std::to_string(i % 40) + "/f" + std::to_string(i); });
  std::vector<double> times;
  long peakKb = 0;
  std::size_t updates = 0;
  for (auto _ : state) {
    ChildResult result = CheckInAChild(server.BaseUrl(kind), folder.root);
    if (result.seconds < 0 || (junk && result.updates != 0) || (!junk && result.updates == 0)) {
      state.SkipWithError("the check did not end at its question as it should");
      return;
    }
    state.SetIterationTime(result.seconds);
    times.push_back(result.seconds);
    peakKb = std::max(peakKb, result.peakKb);
    updates = result.updates;
  }
  state.counters["s"] = bench::MedianOf(times);
  state.counters["peak_MB"] = static_cast<double>(peakKb) / 1024;
  state.counters["updates"] = static_cast<double>(updates);
}

void BM_JunkAnswerToTheFirstBox(benchmark::State& state) { MeasureCheck(state, "junk", true); }
void BM_ParamAnswerToTheFirstBox(benchmark::State& state) { MeasureCheck(state, "param", true); }
void BM_RealAnswerToTheFirstBox(benchmark::State& state) { MeasureCheck(state, "real", false); }
BENCHMARK(BM_JunkAnswerToTheFirstBox)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParamAnswerToTheFirstBox)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RealAnswerToTheFirstBox)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], kChildFlag) == 0) return CheckInThisProcess(argv[2], argv[3]);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
