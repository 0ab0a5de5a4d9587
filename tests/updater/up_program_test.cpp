// The updater program itself, started from a program folder of its own against a real update server on
// 127.0.0.1, watched through the kit's automation by the driver that stands in for it under the name "up".
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <filesystem>

#include "platform/ascii.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "up_harness.h"
#include "updater/md5.h"
#include "../support/waiting.h"

namespace zuvola::up_test {
namespace {

namespace fs = std::filesystem;

const std::string kKey = "0123456789abcdef0123456789abcdef";
// Message box flags as the updater passes them: the buttons plus MB_TASKMODAL (0x2000).
const std::string kQuestion = "8196|温馨提示|发现新版本，是否更新？";
const std::string kRestartQuestion = "8196|温馨提示|更新完成，是否启动主程序？";

std::string Settings(const std::string& server, const std::string& extra = "") {
  return "update_server=" + server + "\n" + extra;
}

std::string Notice(const std::string& text) { return "8192|温馨提示|主程序： " + text; }

bool InOrder(const std::vector<std::string>& values, const std::vector<std::string>& wanted) {
  auto at = values.begin();
  for (const std::string& value : wanted) {
    at = std::find(at, values.end(), value);
    if (at == values.end()) return false;
  }
  return true;
}

TEST(UpProgram, ThreeFilesAreDownloadedCheckedAndInstalledWhileTheTotalBarMovesByThirds) {
  std::string big(300000, 'c');
  UpdateServer server({{"/a.txt", "new a"},
                       {"/sub/new/b.txt", "new b in a folder that does not exist yet"},
                       // A server that writes its digest in capitals still names these bytes.
                       {"/c.bin", big, platform::AsciiUpper(Md5HexOfBytes(big))}},
                      kKey);
  std::atomic<UpRun*> watched{nullptr};
  // File n is served only once the total bar has shown the files before it: the bar's reading between two files is
  // seen for certain, however busy the machine is.
  server.HoldBeforeFile([&](int index) {
    if (index > 0 && watched.load() != nullptr) watched.load()->WaitForLine("total=" + std::to_string(33 * index));
  });
  server.Start();
  UpProgramFolder folder(Settings(server.BaseUrl()));
  folder.WriteFile("/a.txt", "old a");
  chmod((folder.Path() + "/a.txt").c_str(), 0640);
  std::string picture = folder.Root() + "/window.png";

  UpRun run(folder, {kKey + "||0|0|" + folder.Path() + "/Zuvola"}, "6,7", {"UP_DRIVER_PICTURE=" + picture});
  watched = &run;
  ASSERT_TRUE(run.WaitForEnd());
  watched = nullptr;

  EXPECT_EQ(run.Values("dialog"), (std::vector<std::string>{kQuestion, kRestartQuestion}));
  EXPECT_TRUE(InOrder(run.Values("total"), {"33", "66", "100"})) << ::testing::PrintToString(run.Values("total"));
  EXPECT_EQ(run.Values("saved"), std::vector<std::string>{"1"});
  EXPECT_EQ(run.Values("ended"), std::vector<std::string>{"loop"});
  EXPECT_EQ(folder.ReadFile("/a.txt"), "new a");
  EXPECT_EQ(folder.ReadFile("/sub/new/b.txt"), "new b in a folder that does not exist yet");
  EXPECT_EQ(folder.ReadFile("/c.bin"), big);
  struct stat info{};
  stat((folder.Path() + "/a.txt").c_str(), &info);
  EXPECT_EQ(info.st_mode & 07777, 0640u);  // the replaced file keeps its permission bits
  EXPECT_TRUE(fs::is_empty(folder.DownloadFolder()));  // each download went once it was installed

  EXPECT_EQ(server.CheckBodies(), std::vector<std::string>{"key=" + kKey + "&list=[{}]"});
  auto requests = server.Requests();
  ASSERT_GE(requests.size(), 4u);
  EXPECT_EQ(requests[1].path, "/files/0");
  EXPECT_EQ(requests[1].Header("Referer"), "/");
  EXPECT_EQ(requests[1].Header("Accept"), "*/*");
}

TEST(UpProgram, AYesToTheRestartStartsTheMainProgramPathAsOneProgramWithoutAShell) {
  UpdateServer server({{"/a.txt", "a"}}, kKey);
  server.Start();
  UpProgramFolder folder(Settings(server.BaseUrl()));
  // The program folder's name holds a blank; a shell or a split would start something else or nothing.
  folder.WriteFile("/Zuvola", "#!/bin/sh\necho \"$#\" > \"$(dirname \"$0\")/restarted\"\n");
  chmod((folder.Path() + "/Zuvola").c_str(), 0755);
  UpRun run(folder, {kKey + "||0|0|" + folder.Path() + "/Zuvola"}, "6,6");
  ASSERT_TRUE(run.WaitForEnd());
  EXPECT_EQ(run.Values("dialog"), (std::vector<std::string>{kQuestion, kRestartQuestion}));
  EXPECT_EQ(run.Values("ended"), std::vector<std::string>{"program"});
  std::string restarted;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(testing::kGenerousSeconds);
  while (!(platform::ReadWholeFile(folder.Path() + "/restarted", restarted) && !restarted.empty()) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(restarted, "0\n");
}

TEST(UpProgram, PathsLeadingOutOfTheProgramFolderAndAWrongDigestAreRefusedAndReported) {
  UpdateServer server({{"/../escape.txt", "x"},
                       {"noslash.txt", "y"},
                       {"/link/x.txt", "z"},
                       {"/wrong.txt", "w", Md5HexOfBytes("something else")},
                       {"/good.txt", "g"}},
                      kKey);
  server.Start();
  UpProgramFolder folder(Settings(server.BaseUrl()));
  fs::create_directories(folder.Root() + "/outside");
  fs::create_directory_symlink(folder.Root() + "/outside", folder.Path() + "/link");

  UpRun run(folder, {kKey + "||0|0|" + folder.Path() + "/Zuvola"}, "6,1,1");
  ASSERT_TRUE(run.WaitForEnd());
  EXPECT_EQ(run.Values("dialog"),
            (std::vector<std::string>{
                kQuestion, Notice("下载的文件有误，可能未下载完整，可尝试重新更新！"),
                Notice("以下文件被占用或其他原因导致更新失败，请结束主程序进程再检查更新\\r\\n/../escape.txt\\r\\n"
                       "noslash.txt\\r\\n/link/x.txt\\r\\n/wrong.txt\\r\\n")}));
  EXPECT_EQ(run.ExitCode(), 0);
  EXPECT_EQ(folder.ReadFile("/good.txt"), "g");
  EXPECT_EQ(folder.ReadFile("/wrong.txt"), "<missing>");
  EXPECT_FALSE(fs::exists(folder.Root() + "/escape.txt"));
  EXPECT_FALSE(fs::exists(folder.Root() + "/outside/x.txt"));
  EXPECT_FALSE(fs::exists(folder.Path() + "noslash.txt"));
}

TEST(UpProgram, ABodyWithoutContentLengthIsSavedCheckedAndInstalled) {
  std::string bytes(50000, 's');
  UpdateServer server({{"/stream.bin", bytes, "", true}}, kKey);
  server.Start();
  UpProgramFolder folder(Settings(server.BaseUrl()));
  // Four fields: no program to start again, so the run ends with its notice.
  UpRun run(folder, {kKey + "||0|0"}, "6,1");
  ASSERT_TRUE(run.WaitForEnd());
  EXPECT_EQ(run.Values("dialog"), (std::vector<std::string>{kQuestion, Notice("更新完成!")}));
  EXPECT_EQ(folder.ReadFile("/stream.bin"), bytes);
}

TEST(UpProgram, AServerThatCannotBeReachedGivesItsNoticeAndTheWindowShowsWithNothingToDo) {
  UpProgramFolder folder(Settings("http://127.0.0.1:" + std::to_string(testing::ClosedPort())));
  UpRun run(folder, {kKey + "||0|0"}, "1");
  ASSERT_TRUE(run.WaitForLine("visible=1"));
  EXPECT_EQ(run.Values("dialog"), std::vector<std::string>{Notice("异常！   无数据返回")});
}

TEST(UpProgram, WhenEveryFileIsEqualTheNoticeSaysSoAndTheProgramEndsWithoutAQuestion) {
  UpdateServer server({{"/a.txt", "same"}, {"/sub/b.txt", "same too"}}, kKey);
  server.Start();
  UpProgramFolder folder(Settings(server.BaseUrl()));
  folder.WriteFile("/a.txt", "same");
  folder.WriteFile("/sub/b.txt", "same too");
  UpRun run(folder, {kKey + "||0|0"}, "1");
  ASSERT_TRUE(run.WaitForEnd());
  EXPECT_EQ(run.Values("dialog"), std::vector<std::string>{Notice("文件一致，无需更新")});
  EXPECT_EQ(run.Values("ended"), std::vector<std::string>{"program"});
}

TEST(UpProgram, ModeOneShowsNoNoticesRunsOneUpdateOnlyAndLeavesTheWindowHidden) {
  UpdateServer server({{"/good.txt", "g"}, {"/bad.txt", "b", Md5HexOfBytes("not b")}}, kKey);
  server.Start();
  UpProgramFolder folder(Settings(server.BaseUrl()));
  UpRun run(folder, {kKey + "||1|0"}, "6");
  ASSERT_TRUE(run.WaitForEnd());
  EXPECT_EQ(run.Values("dialog"), std::vector<std::string>{kQuestion});
  EXPECT_EQ(folder.ReadFile("/good.txt"), "g");
  auto requests = server.Requests();
  EXPECT_EQ(std::count_if(requests.begin(), requests.end(), [](const auto& r) { return r.path == "/files/0"; }), 1);
  // The yes to the question shows the window, and the mode hides it again a moment later: it is the state the
  // window is left in that counts, not what a watcher may catch in between.
  ASSERT_FALSE(run.Values("visible").empty());
  EXPECT_EQ(run.Values("visible").back(), "0");
}

TEST(UpProgram, ASecondUpEndsAtOnceShowingNothingAndLeavesTheFirstRunningWhateverItsXdgFolders) {
  UpdateServer server({{"/a.txt", "a"}}, kKey);
  server.Start();
  UpProgramFolder folder(Settings(server.BaseUrl()));
  // No answer is queued: the first one stays at its question.
  UpRun first(folder, {kKey + "||0|0"}, "");
  ASSERT_TRUE(first.WaitForLine("dialog=" + kQuestion));
  // Started from another session or a terminal: another runtime folder, or none and another cache folder. Or with
  // another home that shares a folder of the first one's: the runtime folder, or only the cache folder that holds
  // the downloads.
  std::string otherRuntime = folder.Root() + "/other runtime";
  fs::create_directories(otherRuntime);
  fs::permissions(otherRuntime, fs::perms::owner_all, fs::perm_options::replace);
  std::string otherHome = "HOME=" + folder.Root() + "/other home";
  const std::vector<std::string> environments[] = {
      {},
      {"XDG_RUNTIME_DIR=" + otherRuntime},
      {"XDG_RUNTIME_DIR=", "XDG_CACHE_HOME=" + folder.Root() + "/other cache"},
      {otherHome},
      {otherHome, "XDG_RUNTIME_DIR=" + otherRuntime},
      {otherHome, "XDG_RUNTIME_DIR="},
  };
  for (const std::vector<std::string>& environment : environments) {
    UpRun second(folder, {kKey + "||0|0"}, "1", environment);
    ASSERT_TRUE(second.WaitForEnd());
    EXPECT_EQ(second.ExitCode(), 0);
    EXPECT_TRUE(second.Values("dialog").empty()) << ::testing::PrintToString(environment);
  }
  EXPECT_EQ(server.CheckBodies().size(), 1u);
  EXPECT_TRUE(platform::ProcessIsRunning(first.ProcessId()));
}

TEST(UpProgram, WhenEveryDifferingEntryIsOneTheComparisonPassesOverNothingIsAskedOrDownloaded) {
  UpdateServer server({{"/same.txt", "same"}, {"/up", "a server's updater"}}, kKey);
  // Entries without a path, or with one that is no text, name no file at all.
  server.AddRawElements(R"({"url":"http://127.0.0.1:1/x","md5":"0"},{"pathName":7},0,"/x.txt")");
  server.Start();
  UpProgramFolder folder(Settings(server.BaseUrl()));
  folder.WriteFile("/same.txt", "same");
  UpRun run(folder, {kKey + "||0|0"}, "1");
  ASSERT_TRUE(run.WaitForEnd());
  EXPECT_EQ(run.Values("dialog"), std::vector<std::string>{Notice("文件一致，无需更新")});
  EXPECT_EQ(run.Values("ended"), std::vector<std::string>{"program"});
  auto requests = server.Requests();
  EXPECT_TRUE(std::none_of(requests.begin(), requests.end(), [](const auto& r) { return r.path != "/check"; }));
}

TEST(UpProgram, AServedDataTxtDoesNotChangeWhatTheNextStartWithoutArgumentsSends) {
  UpdateServer server({{"/data.txt", "fedcba9876543210fedcba9876543210|x|0|0"}}, kKey);
  server.Start();
  UpProgramFolder folder(Settings(server.BaseUrl()));
  // The argument line a self-update saved for the updater it restarts.
  fs::create_directories(folder.OwnFolder() + "Update");
  platform::WriteWholeFile(folder.OwnFolder() + "Update/data.txt", kKey + "||0|0");
  UpRun update(folder, {kKey + "||0|0"}, "6,1");
  ASSERT_TRUE(update.WaitForEnd());
  EXPECT_EQ(update.Values("dialog"), (std::vector<std::string>{kQuestion, Notice("更新完成!")}));
  EXPECT_EQ(folder.ReadFile("/data.txt"), "fedcba9876543210fedcba9876543210|x|0|0");

  UpRun restarted(folder, {}, "", {"UP_DRIVER_RESTART_ANSWERS=1"});
  ASSERT_TRUE(restarted.WaitForEnd());
  EXPECT_EQ(restarted.Values("dialog"), std::vector<std::string>{Notice("文件一致，无需更新")});
  EXPECT_EQ(server.CheckBodies(), std::vector<std::string>(2, "key=" + kKey + "&list=[{}]"));
}

TEST(UpProgram, ALockPlantedInTheSharedTemporaryFolderDoesNotStopUpAndALockThatCannotBeOpenedIsReported) {
  UpdateServer server({{"/a.txt", "a"}}, kKey);
  server.Start();
  UpProgramFolder folder(Settings(server.BaseUrl()));
  // Anyone can put a link at a name in the shared temporary folder.
  fs::create_symlink("/nonexistent/lock", folder.TempFolder() + ".veza565-" + std::to_string(getuid()) + ".lock");
  {
    UpRun run(folder, {kKey + "||0|0"}, "7");
    ASSERT_TRUE(run.WaitForEnd());
    EXPECT_EQ(run.Values("dialog"), std::vector<std::string>{kQuestion});
  }
  // In the updater's own folder only this user can put anything; a lock there that cannot be opened is no other
  // updater, and is said so.
  fs::remove(folder.LockFile());
  fs::create_directories(folder.LockFile());
  UpRun run(folder, {kKey + "||0|0"}, "7");
  ASSERT_TRUE(run.WaitForEnd());
  EXPECT_TRUE(run.Values("dialog").empty());
  auto lines = run.Lines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
    return line.starts_with("up: the single-instance lock cannot be taken (");
  })) << ::testing::PrintToString(lines);
}

TEST(UpProgram, EachServedPathIsInstalledAtItsPlainPlaceBelowTheProgramFolderAndANewProgramRuns) {
  UpProgramFolder folder(Settings("http://127.0.0.1:1"));
  std::string program, updater;
  ASSERT_TRUE(platform::ReadWholeFile("/bin/true", program));
  ASSERT_TRUE(platform::ReadWholeFile(folder.Path() + "/up", updater));
  // The program folder's own path recurs below it: only its leading occurrence makes the relative path.
  std::string recurring = folder.Path() + "/a.txt";
  folder.WriteFile(recurring, "old a");
  UpdateServer server({{recurring, "new a"},
                       {"/tools/newtool", program},
                       // The updater's own file, reached by a path that climbs back: skipped as "/up" is.
                       {"/sub/../up", "not an updater"}},
                      kKey);
  server.Start();
  folder.WriteFile("/settings.ini", Settings(server.BaseUrl()));

  UpRun run(folder, {kKey + "||0|0"}, "6,1");
  ASSERT_TRUE(run.WaitForEnd());
  EXPECT_EQ(run.Values("dialog"), (std::vector<std::string>{kQuestion, Notice("更新完成!")}));
  EXPECT_EQ(folder.ReadFile(recurring), "new a");
  EXPECT_TRUE(folder.ReadFile("/up") == updater);
  platform::ProcessStart start;
  start.executable = folder.Path() + "/tools/newtool";
  start.arguments = {start.executable};
  int id = platform::StartProcess(start).processId;
  ASSERT_NE(id, 0);
  EXPECT_EQ(platform::WaitForExit(id), 0);
}

TEST(UpProgram, OnlyTheZuvolaOfItsOwnProgramFolderIsEndedByTheIdOnTheArgumentLine) {
  UpdateServer server({}, kKey);
  server.Start();
  UpProgramFolder folder(Settings(server.BaseUrl()));
  fs::copy_file("/bin/sleep", folder.Path() + "/Zuvola");
  platform::ProcessStart zuvola;
  zuvola.executable = folder.Path() + "/Zuvola";
  zuvola.arguments = {zuvola.executable, "60"};
  int standIn = platform::StartProcess(zuvola).processId;
  platform::ProcessStart other;
  other.executable = "/bin/sleep";
  other.arguments = {"sleep", "60"};
  int unrelated = platform::StartProcess(other).processId;
  ASSERT_NE(standIn, 0);
  ASSERT_NE(unrelated, 0);

  // Mode "1": the failed check shows nothing and the empty run ends the program.
  for (int id : {unrelated, standIn}) {
    UpRun run(folder, {kKey + "||1|" + std::to_string(id)}, "");
    ASSERT_TRUE(run.WaitForEnd());
  }
  EXPECT_TRUE(platform::ProcessIsRunning(unrelated));
  EXPECT_EQ(platform::WaitForExit(standIn), 128 + 9);
  platform::EndProcess(unrelated);
  platform::WaitForExit(unrelated);
}

TEST(UpProgram, ANewerUpdaterIsDownloadedPutInPlaceByTheScriptAndCarriesOnFromDataTxt) {
  std::string current;
  ASSERT_TRUE(platform::ReadWholeFile(std::string(ZUVOLA_TEST_BIN_DIR) + "/up_driver", current));
  // The same program with bytes after its end: it runs as before, but its digest is a newer one's.
  std::string newer = current + "\na newer build\n";
  UpdateServer server({{"/after.txt", "installed by the new updater"}}, kKey);
  server.OfferSelf("fedcba9876543210fedcba9876543210", newer);
  server.Start();
  UpProgramFolder folder(Settings(server.BaseUrl(), "download_token=abcd\n"));

  UpRun run(folder, {kKey + "|fedcba9876543210fedcba9876543210|1|0"}, "6,1",
            {"UP_DRIVER_RESTART_ANSWERS=6"});
  ASSERT_TRUE(run.WaitForEnd(120));
  EXPECT_EQ(run.Values("started"), (std::vector<std::string>{"1", "0"}));
  EXPECT_EQ(run.Values("dialog"),
            (std::vector<std::string>{"8196|信息：|更新程序自身有新版本，是否更新？\\r\\n点[否]则直接更新主程序",
                                      "8256|信息：|更新完毕，点击确定后替换更新程序文件并重启！", kQuestion}));
  EXPECT_TRUE(folder.ReadFile("/up") == newer);
  EXPECT_EQ(folder.ReadFile("/after.txt"), "installed by the new updater");
  EXPECT_FALSE(fs::exists(folder.OwnFolder() + "Update/data.txt"));
  EXPECT_TRUE(fs::exists(folder.OwnFolder() + "replace.sh"));
  // Neither the new updater nor the file it installed stays in the download folder.
  EXPECT_TRUE(fs::is_empty(folder.DownloadFolder()));
  auto requests = server.Requests();
  auto self = std::find_if(requests.begin(), requests.end(), [](const auto& r) { return r.path == "/files/self"; });
  ASSERT_NE(self, requests.end());
  EXPECT_EQ(self->Header("token"), "abcd");
}

}  // namespace
}  // namespace zuvola::up_test
