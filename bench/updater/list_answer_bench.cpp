// What the update check costs for the largest file list answer the client takes (32 MB): from the answer's arrival
// to the first question, as CheckForUpdates does it (the answer read from a loopback server, the program folder
// scanned, every entry compared, the files to update put into UpdateList and the list let go), each check in a
// process of its own as the updater makes it. Two answers: sixteen million elements that name no file, and about
// 180,000 real entries (path, address, digest) of files that are all missing, so that every one of them is to be
// updated. Reports each check's median time in seconds and its process's peak resident memory in MB (the goal: under
// 400 MB and within a few seconds).
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/paths.h"
#include "up/update_window.h"
#include "up/updater_globals.h"
#include "updater/md5.h"
#include "updater/update_server_client.h"

namespace {

using namespace zuvola;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr std::size_t kAnswerBytes = 32u * 1024 * 1024;
constexpr int kLocalFiles = 2000;
constexpr const char* kChildFlag = "--check-in-this-process";

std::string JunkAnswer() {
  const std::string head = R"({"state":1,"list":[0)";
  std::string junk(((kAnswerBytes - head.size() - 2) / 2) * 2, '0');
  for (std::size_t i = 0; i < junk.size(); i += 2) junk[i] = ',';
  return head + junk + "]}";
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

// An update server on 127.0.0.1 whose "/junk/check" and "/real/check" answer with the two lists.
class ListServer {
 public:
  ListServer() : junk_(JunkAnswer()), real_(RealAnswer()) {
    server_.Post("/junk/check", [this](const httplib::Request&, httplib::Response& response) {
      response.set_content(junk_, "application/json");
    });
    server_.Post("/real/check", [this](const httplib::Request&, httplib::Response& response) {
      response.set_content(real_, "application/json");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~ListServer() {
    server_.stop();
    thread_.join();
  }
  std::string BaseUrl(const char* kind) const { return "http://127.0.0.1:" + std::to_string(port_) + "/" + kind; }

 private:
  std::string junk_;
  std::string real_;
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

struct ProgramFolder {
  std::string root = platform::TempFolder() + "up-answer-bench-" + std::to_string(getpid());
  ProgramFolder() {
    for (int i = 0; i < kLocalFiles; ++i) {
      std::string path = root + "/d" + std::to_string(i % 40) + "/f" + std::to_string(i);
      fs::create_directories(fs::path(path).parent_path());
      platform::WriteWholeFile(path, "local " + std::to_string(i));
    }
  }
  ~ProgramFolder() { fs::remove_all(root); }
};

// The child's part: the check up to its question, in this process; prints the seconds and the number of files to
// update.
int CheckInThisProcess(const std::string& baseUrl, const std::string& programFolder) {
  auto start = Clock::now();
  UpdateServerClient client;
  client.baseUrl = baseUrl;
  client.key = "0123456789abcdef0123456789abcdef";
  std::vector<ServerFileEntry> entries;
  std::string param, message;
  int flush = 0, tip = 0;
  if (UpdateServerClientCheck(client, std::nullopt, entries, param, flush, tip, message) != 1) return 1;
  Comparison comparison = CompareWithLocalFiles(entries, ListLocalFiles(programFolder, "up"), programFolder);
  UpdateList = std::move(comparison.updates);
  std::vector<ServerFileEntry>().swap(entries);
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

double MedianOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void MeasureCheck(benchmark::State& state, const char* kind, bool junk) {
  ListServer server;
  ProgramFolder folder;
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
  state.counters["s"] = MedianOf(times);
  state.counters["peak_MB"] = static_cast<double>(peakKb) / 1024;
  state.counters["updates"] = static_cast<double>(updates);
}

void BM_JunkAnswerToTheFirstBox(benchmark::State& state) { MeasureCheck(state, "junk", true); }
void BM_RealAnswerToTheFirstBox(benchmark::State& state) { MeasureCheck(state, "real", false); }
BENCHMARK(BM_JunkAnswerToTheFirstBox)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RealAnswerToTheFirstBox)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], kChildFlag) == 0) return CheckInThisProcess(argv[2], argv[3]);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
