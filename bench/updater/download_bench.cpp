// How fast a download moves through the HTTP client (5120-byte reads into a file, progress thread running) and
// through the web request (whole body in memory), against a local server; and how fast answers are parsed.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/paths.h"
#include "updater/http_client.h"
#include "updater/json_object.h"
#include "updater/web_request.h"
#include "loopback_server.h"

namespace {

using namespace zuvola;

constexpr std::size_t kFileSize = 32 * 1024 * 1024;

// Created on the first call and then shared by both download benchmarks, so the loopback server
// starts once for the whole run.
bench::LoopbackServer& Server() {
  static bench::LoopbackServer server(kFileSize, 'z');
  return server;
}

// Progress callback that throws away every value it gets, so the timing covers only the transfer
// and the file writes.
void IgnoreProgress(int, const std::int64_t*, const std::int64_t*, const std::int64_t*) {}

void BM_HttpClientDownloadToFile(benchmark::State& state) {
  std::string folder = platform::TempFolder();
  // The process id in the name keeps two runs at the same time from writing to the same temporary
  // file.
  std::string name = "updater-bench-" + std::to_string(::getpid()) + ".bin";
  for (auto _ : state) {
    HttpClient client;
    HttpClientOpen(client, "GET", Server().Url());
    HttpClientSend(client, "");
    std::string target = folder;
    HttpClientSaveBodyToFile(client, target, name, &IgnoreProgress, 0);
  }
  ::unlink((folder + name).c_str());
  // Each iteration counts as kFileSize bytes, so the reported throughput is iterations × 32 MiB
  // over the total timed time.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}
BENCHMARK(BM_HttpClientDownloadToFile)->Unit(benchmark::kMillisecond);

void BM_WebRequestIntoMemory(benchmark::State& state) {
  for (auto _ : state) {
    WebRequestArguments request;
    request.url = Server().Url();
    benchmark::DoNotOptimize(SendWebRequest(request));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}
BENCHMARK(BM_WebRequestIntoMemory)->Unit(benchmark::kMillisecond);

void BM_ParseFileList(benchmark::State& state) {
  std::string answer = R"({"state":1,"list":[)";
  // Builds the answer once, before timing, with range(0) entries; for Arg(100) that is 100 objects
  // joined by 99 commas.
  for (int i = 0; i < state.range(0); ++i) {
    if (i > 0) answer += ",";
    answer += R"({"pathName":"sub/file)" + std::to_string(i) +
              R"(.dll","url":"http://h/f","md5":"0123456789abcdef0123456789abcdef"})";
  }
  answer += "]}";
  for (auto _ : state) {
    JsonObject json;
    JsonObjectParse(json, answer);
    int n = JsonObjectGetCount(json, "list");
    // Each md5 is looked up by a path text such as "list[7].md5", so the time includes building
    // and resolving that path.
    for (int k = 0; k < n; ++k) benchmark::DoNotOptimize(JsonObjectGetText(json, "list[" + std::to_string(k) + "].md5"));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParseFileList)->Arg(100)->Arg(2000);

}  // namespace

BENCHMARK_MAIN();
