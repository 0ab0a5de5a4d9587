// The updater program against a server that sends more than a machine holds, against a full disk, against names
// that another user took first, and with a program folder it cannot write.
#include <chrono>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>

#include "../support/mount_namespace.h"
#include "platform/paths.h"
#include "up_harness.h"
#include "updater/md5.h"

namespace zuvola::up_test {
namespace {

namespace fs = std::filesystem;

const std::string kKey = "0123456789abcdef0123456789abcdef";
const std::string kSelfKey = "fedcba9876543210fedcba9876543210";
const std::string kQuestion = "8196|温馨提示|发现新版本，是否更新？";
const std::string kSelfQuestion = "8196|信息：|更新程序自身有新版本，是否更新？\\r\\n点[否]则直接更新主程序";
const std::string kUnshare = "/usr/bin/unshare";
constexpr std::size_t kGiB = std::size_t{1} << 30;
// The piece in which the test server makes and sends a generated body.
constexpr std::size_t kPiece = 256 * 1024;

std::string Settings(const std::string& server) { return "update_server=" + server + "\n"; }
std::string Notice(const std::string& text) { return "8192|温馨提示|主程序： " + text; }
std::string UpdaterNotice(const std::string& text) { return "8192|温馨提示|更新程序： " + text; }
std::string FailureNotice(const std::string& about, const std::string& path) {
  return "8192|温馨提示|" + about + "以下文件被占用或其他原因导致更新失败，请结束主程序进程再检查更新\\r\\n" + path +
         "\\r\\n";
}

// The bytes of a generated body from offset on, as many as fit out: 64 KiB blocks of one pattern, each block
// beginning with its own number, so that no block is a copy of another. Made with whole copies, so that even a
// build that checks every byte the test touches makes a gibibyte quickly.
void FillBody(std::size_t offset, std::string& out) {
  constexpr std::size_t kBlock = 64 * 1024;
  static const std::string pattern = [] {
    std::string bytes(kBlock, '\0');
    std::uint32_t state = 12345;
    for (char& byte : bytes) {
      state = state * 1103515245 + 12345;
      byte = static_cast<char>(state >> 24);
    }
    return bytes;
  }();
  for (std::size_t done = 0; done < out.size();) {
    std::size_t at = offset + done;
    std::string block = pattern;
    std::uint64_t number = at / kBlock;
    std::memcpy(block.data(), &number, sizeof number);
    std::size_t n = std::min(kBlock - at % kBlock, out.size() - done);
    std::memcpy(out.data() + done, block.data() + at % kBlock, n);
    done += n;
  }
}

std::string DigestOfBody(std::size_t size) {
  Md5Stream digest;
  std::string piece(kPiece, '\0');
  for (std::size_t offset = 0; offset < size; offset += piece.size()) {
    piece.resize(std::min(kPiece, size - offset));
    FillBody(offset, piece);
    digest.Add(piece);
  }
  return digest.Finish();
}

// An update server on 127.0.0.1 that offers one file, "/big.bin", whose body it makes as it sends it: never held
// whole in memory nor written anywhere. It counts the body's bytes it has handed to the connection.
class GeneratingServer {
 public:
  GeneratingServer(std::size_t size, bool chunked, bool withDigest) : size_(size) {
    std::string digest = withDigest ? DigestOfBody(size) : Md5HexOfBytes("another body");
    server_.Routes().Post("/check", [this, digest](const httplib::Request&, httplib::Response& response) {
      response.set_content(R"({"state":1,"list":[{"pathName":"/big.bin","url":")" + server_.BaseUrl() +
                               R"(/big","md5":")" + digest + R"("}]})",
                           "application/json");
    });
    server_.Routes().Get("/big", [this, chunked](const httplib::Request&, httplib::Response& response) {
      auto send = [this](std::size_t offset, httplib::DataSink& sink) {
        std::string piece(std::min(kPiece, size_ - offset), '\0');
        FillBody(offset, piece);
        if (!sink.write(piece.data(), piece.size())) return false;
        served_ = std::max(served_.load(), offset + piece.size());
        return true;
      };
      if (chunked) {
        response.set_chunked_content_provider("application/octet-stream",
                                              [this, send](std::size_t offset, httplib::DataSink& sink) {
                                                if (offset < size_) return send(offset, sink);
                                                sink.done();
                                                return true;
                                              });
      } else {
        response.set_content_provider(size_, "application/octet-stream",
                                      [send](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                        return send(offset, sink);
                                      });
      }
    });
    server_.Start();
  }
  std::string BaseUrl() const { return server_.BaseUrl(); }
  std::size_t Served() const { return served_.load(); }
  std::size_t Checks() const {
    auto requests = server_.Requests();
    return static_cast<std::size_t>(
        std::count_if(requests.begin(), requests.end(), [](const auto& r) { return r.path == "/check"; }));
  }

 private:
  std::size_t size_;
  std::atomic<std::size_t> served_{0};
  testing::LocalHttpServer server_;
};

// Updates a fresh installation from a generating server; the peak resident memory of up in kB, or -1.
long long PeakOfAnUpdate(std::size_t size, bool chunked) {
  GeneratingServer server(size, chunked, true);
  UpProgramFolder folder(Settings(server.BaseUrl()));
  UpRun run(folder, {kKey + "||0|0"}, "6,1");
  // A gibibyte takes seconds on an idle machine and minutes on a loaded one, so up is waited for as long as the
  // download moves on; only a download that stands still for the generous time ends the wait.
  std::size_t served = server.Served();
  auto lastMove = std::chrono::steady_clock::now();
  bool ended = false;
  while (!(ended = run.WaitForEnd(5))) {
    if (server.Served() != served) {
      served = server.Served();
      lastMove = std::chrono::steady_clock::now();
    } else if (std::chrono::steady_clock::now() - lastMove > std::chrono::seconds(testing::kGenerousSeconds)) {
      break;
    }
  }
  EXPECT_TRUE(ended) << "the download stood still at " << served << " bytes";
  EXPECT_EQ(run.Values("dialog"), (std::vector<std::string>{kQuestion, Notice("更新完成!")})) << size;
  EXPECT_EQ(platform::FileSize(folder.Path() + "/big.bin"), static_cast<std::int64_t>(size));
  std::vector<std::string> peak = run.Values("peak_kb");
  return peak.size() == 1 && !peak.front().empty() ? std::stoll(peak.front()) : -1;
}

// The thread sanitizer checks every byte that up copies: a gibibyte takes longer there than a test may run. The
// memory is measured by the plain and the address-sanitizer builds, and the threads of a download are checked by
// the other download tests.
#if defined(__SANITIZE_THREAD__)
constexpr bool kGibibyteTooSlow = true;
#else
constexpr bool kGibibyteTooSlow = false;
#endif

TEST(UpHostile, AGibibyteDownloadOfGivenLengthIsCheckedAndInstalledInLittleMoreMemoryThanASmallOne) {
  if (kGibibyteTooSlow) GTEST_SKIP() << "a gibibyte is too slow under the thread sanitizer";
  long long small = PeakOfAnUpdate(1024 * 1024, false);
  long long large = PeakOfAnUpdate(kGiB, false);
  ASSERT_GT(small, 0);
  ASSERT_GT(large, 0);
  EXPECT_LT(large - small, 100 * 1024) << large << " kB against " << small << " kB";
}

TEST(UpHostile, AChunkedGibibyteDownloadIsCheckedAndInstalledInLittleMoreMemoryThanASmallOne) {
  if (kGibibyteTooSlow) GTEST_SKIP() << "a gibibyte is too slow under the thread sanitizer";
  long long small = PeakOfAnUpdate(1024 * 1024, true);
  long long large = PeakOfAnUpdate(kGiB, true);
  ASSERT_GT(small, 0);
  ASSERT_GT(large, 0);
  EXPECT_LT(large - small, 100 * 1024) << large << " kB against " << small << " kB";
}

// Runs up through a shell in a mount namespace of its own in which the shell script first mounts what it needs;
// the script exits 200 when the machine allows no such mount, and reports what it finds after up has ended.
std::vector<std::string> InANamespace(const std::string& script, const std::vector<std::string>& arguments) {
  std::vector<std::string> wrapper = {kUnshare, "-m", "sh", "-c", script, "sh"};
  wrapper.insert(wrapper.end(), arguments.begin(), arguments.end());
  return wrapper;
}

TEST(UpHostile, ADownloadFolderThatFillsUpEndsTheDownloadAtOnceAsFailedAndKeepsNothingOfIt) {
  if (std::string missing = testing::MountNamespaceUnavailable(kUnshare); !missing.empty()) GTEST_SKIP() << missing;
  for (bool chunked : {false, true}) {
    GeneratingServer server(kGiB, chunked, false);
    UpProgramFolder folder(Settings(server.BaseUrl()));
    // The download folder lies on a file system of 8 MB, far less than the 1 GiB body.
    const char* script = R"sh(mount -t tmpfs -o size=8m,mode=0700 tmpfs "$1" || exit 200
      cache=$1; shift
      "$@"; code=$?
      echo "left=$(ls -A "$cache/zuvola-up-downloads")"
      exit $code)sh";
    UpRun run(folder, {kKey + "||0|0"}, "6,1,1", {}, InANamespace(script, {folder.CacheFolder()}));
    ASSERT_TRUE(run.WaitForEnd(240));
    if (run.ExitCode() == 200) GTEST_SKIP() << "no mount namespace on this machine";
    EXPECT_EQ(run.Values("dialog"),
              (std::vector<std::string>{kQuestion, Notice("下载的文件有误，可能未下载完整，可尝试重新更新！"),
                                        FailureNotice("主程序： ", "/big.bin")}));
    EXPECT_EQ(run.Values("left"), std::vector<std::string>{""});
    EXPECT_LT(server.Served(), kGiB / 8) << (chunked ? "chunked" : "length given");
    EXPECT_FALSE(fs::exists(folder.Path() + "/big.bin"));
  }
}

TEST(UpHostile, AnUpdateLargerThanTheRuntimeFolderIsDownloadedToDiskInstalledAndNotKept) {
  if (std::string missing = testing::MountNamespaceUnavailable(kUnshare); !missing.empty()) GTEST_SKIP() << missing;
  constexpr std::size_t kSize = 64u * 1024 * 1024;
  GeneratingServer server(kSize, false, true);
  UpProgramFolder folder(Settings(server.BaseUrl()));
  // The runtime folder is a memory file system of 16 MB, as a small machine's may be: a quarter of the update.
  const char* script = R"sh(mount -t tmpfs -o size=16m,mode=0700 tmpfs "$1" || exit 200
      shift; exec "$@")sh";
  UpRun run(folder, {kKey + "||0|0"}, "6,1", {}, InANamespace(script, {folder.RuntimeFolder()}));
  ASSERT_TRUE(run.WaitForEnd(240));
  if (run.ExitCode() == 200) GTEST_SKIP() << "no mount namespace on this machine";
  EXPECT_EQ(run.Values("dialog"), (std::vector<std::string>{kQuestion, Notice("更新完成!")}));
  EXPECT_EQ(platform::FileSize(folder.Path() + "/big.bin"), static_cast<std::int64_t>(kSize));
  EXPECT_TRUE(fs::is_empty(folder.DownloadFolder()));
}

TEST(UpHostile, NothingPlantedAtTheOldSharedNameStopsUpAndWithoutAFolderOfItsOwnTheUserIsTold) {
  GeneratingServer server(1000, false, true);
  UpProgramFolder folder(Settings(server.BaseUrl()));
  // Another user may take any name in the shared temporary folder, the updater's old one included.
  const std::string oldName = folder.TempFolder() + "zuvola-up-" + std::to_string(getuid());
  const std::pair<const char*, std::function<void()>> plants[] = {
      {"folder", [&] { fs::create_directory(oldName); }},
      {"file", [&] { platform::WriteWholeFile(oldName, "taken"); }},
      {"link", [&] { fs::create_directory_symlink(folder.Root() + "/work", oldName); }},
  };
  for (const auto& [kind, plant] : plants) {
    fs::remove_all(oldName);
    plant();
    if (geteuid() == 0) lchown(oldName.c_str(), 65534, 65534);
    UpRun run(folder, {kKey + "||0|0"}, "7");
    ASSERT_TRUE(run.WaitForEnd());
    EXPECT_EQ(run.Values("dialog"), std::vector<std::string>{kQuestion}) << kind;
  }
  EXPECT_EQ(server.Checks(), 3u);

  // No runtime folder, and the cache folder's place for it taken by a file: there is no folder to be had.
  platform::WriteWholeFile(folder.Root() + "/cache/zuvola-up", "taken");
  UpRun run(folder, {kKey + "||0|0"}, "1", {"XDG_RUNTIME_DIR="});
  ASSERT_TRUE(run.WaitForEnd());
  EXPECT_EQ(run.Values("dialog"), std::vector<std::string>{UpdaterNotice("无法创建更新程序的专用文件夹，无法更新！")});
  EXPECT_EQ(server.Checks(), 3u);
}

TEST(UpHostile, ASelfUpdateThatCannotReplaceTheUpdaterSaysSoOnceAndDoesNotComeRoundAgain) {
  UpdateServer server({{"/same.txt", "same"}}, kKey);
  server.OfferSelf(kSelfKey, "a newer updater");
  server.Start();
  UpProgramFolder folder(Settings(server.BaseUrl()));
  folder.WriteFile("/same.txt", "same");
  std::vector<std::string> wrapper;
  if (geteuid() == 0) {
    // The administrator may write anywhere: the program folder is made a read-only mount for this run.
    if (std::string missing = testing::MountNamespaceUnavailable(kUnshare); !missing.empty()) GTEST_SKIP() << missing;
    wrapper = InANamespace(R"sh(mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" "$1" || exit 200
      shift; exec "$@")sh",
                           {folder.Path()});
  } else {
    chmod(folder.Path().c_str(), 0555);
  }
  // Were the offer to come round again, the restarted updater would decline it and find the files the same.
  UpRun run(folder, {kKey + "|" + kSelfKey + "|0|0"}, "6,1", {"UP_DRIVER_RESTART_ANSWERS=7,1"}, wrapper);
  ASSERT_TRUE(run.WaitForEnd(120));
  chmod(folder.Path().c_str(), 0755);
  if (run.ExitCode() == 200) GTEST_SKIP() << "no mount namespace on this machine";
  EXPECT_EQ(run.Values("dialog"), (std::vector<std::string>{kSelfQuestion, FailureNotice("更新程序： ", "/up")}));
  EXPECT_EQ(server.CheckBodies().size(), 1u);
  auto requests = server.Requests();
  EXPECT_TRUE(std::none_of(requests.begin(), requests.end(), [](const auto& r) { return r.path == "/files/self"; }));

  // An updater that the replace script started again and that is still offered a newer one was not replaced: it
  // says so instead of offering the same again.
  UpProgramFolder restarted(Settings(server.BaseUrl()));
  fs::create_directories(restarted.OwnFolder() + "Update");
  platform::WriteWholeFile(restarted.OwnFolder() + "Update/data.txt", kKey + "|" + kSelfKey + "|0|0");
  UpRun again(restarted, {}, "", {"UP_DRIVER_RESTART_ANSWERS=6,1,7,1"});
  ASSERT_TRUE(again.WaitForEnd(120));
  EXPECT_EQ(again.Values("dialog"), std::vector<std::string>{FailureNotice("更新程序： ", "/up")});
  EXPECT_EQ(server.CheckBodies().size(), 2u);
}

TEST(UpHostile, ADownloadFolderSwappedForALinkDuringTheDownloadCarriesNothingOutsideAndTheServedBytesAreInstalled) {
  const std::string script = "#!/bin/sh\necho served\n";
  // Whoever swaps the folder puts at the served file's name a link to a file of the user's (his ~/.bashrc), or a
  // pipe through which he would hand the check one content and the install another.
  const std::pair<const char*, std::function<void(const std::string&, const std::string&)>> plants[] = {
      {"link", [](const std::string& at, const std::string& victim) { fs::create_symlink(victim, at); }},
      {"pipe", [](const std::string& at, const std::string&) { ASSERT_EQ(mkfifo(at.c_str(), 0666), 0); }},
  };
  for (const auto& [kind, plant] : plants) {
    // The paths are known once the folder is made, after the server has started; its thread reads them under the
    // lock. They outlive the server, whose threads end first.
    std::string downloads, outside, victim;
    std::mutex paths;
    UpdateServer server({{"/tool.sh", script}}, kKey);
    // The swap is made once up has asked its question and its download has begun, before the body comes.
    server.HoldBeforeFile([&](int) {
      std::lock_guard<std::mutex> lock(paths);
      fs::rename(downloads, downloads + " away");
      fs::create_directory_symlink(outside, downloads);
    });
    server.Start();
    UpProgramFolder folder(Settings(server.BaseUrl()));
    {
      std::lock_guard<std::mutex> lock(paths);
      downloads = folder.CacheFolder() + "/zuvola-up-downloads";
      outside = folder.Root() + "/outside";
      victim = folder.Root() + "/home/.bashrc";
    }
    fs::create_directories(outside);
    platform::WriteWholeFile(victim, "the user's own");
    plant(outside + "/tool.sh", victim);
    UpRun run(folder, {kKey + "||0|0"}, "6,1");
    ASSERT_TRUE(run.WaitForEnd()) << kind;
    EXPECT_EQ(run.Values("dialog"), (std::vector<std::string>{kQuestion, Notice("更新完成!")})) << kind;
    EXPECT_EQ(folder.ReadFile("/tool.sh"), script) << kind;
    std::string bytes;
    platform::ReadWholeFile(victim, bytes);
    EXPECT_EQ(bytes, "the user's own") << kind;
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(outside)) left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"tool.sh"}) << kind;
    EXPECT_TRUE(fs::is_empty(downloads + " away")) << kind;
  }
}

TEST(UpHostile, ASelfUpdateWhoseScriptCannotBeWrittenLeavesNoNewUpdaterInTheDownloadFolder) {
  UpdateServer server({{"/same.txt", "same"}}, kKey);
  server.OfferSelf(kSelfKey, "a newer updater");
  server.Start();
  UpProgramFolder folder(Settings(server.BaseUrl()));
  folder.WriteFile("/same.txt", "same");
  // A folder at the script's name: the script cannot be written.
  fs::create_directories(folder.OwnFolder() + "replace.sh");
  UpRun run(folder, {kKey + "|" + kSelfKey + "|0|0"}, "6,1,1");
  ASSERT_TRUE(run.WaitForEnd());
  EXPECT_EQ(run.Values("dialog"),
            (std::vector<std::string>{kSelfQuestion, "8256|信息：|更新完毕，点击确定后替换更新程序文件并重启！",
                                      FailureNotice("更新程序： ", "/up")}));
  auto requests = server.Requests();
  EXPECT_TRUE(std::any_of(requests.begin(), requests.end(), [](const auto& r) { return r.path == "/files/self"; }));
  EXPECT_TRUE(fs::is_empty(folder.DownloadFolder()));
}

}  // namespace
}  // namespace zuvola::up_test
