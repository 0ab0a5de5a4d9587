// The updater's logic without windows: the argument line, the program folder scan and comparison, installation
// paths, the download's header lines and the replace script.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <thread>
#include <tuple>

#include "platform/ascii.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "test_servers.h"
#include "up/downloads.h"
#include "up/self_update.h"
#include "up/update_window.h"
#include "up/updater_startup.h"
#include "updater/md5.h"
#include "updater/web_request.h"

namespace zuvola {
namespace {

namespace fs = std::filesystem;

TEST(UpArgumentLine, SplitsIntoOneToFiveFieldsAndFillsTheGlobalsItCarries) {
  struct Case {
    std::string line;
    std::vector<std::string> fields;
  };
  const Case cases[] = {
      {"key||0|1234|/p/Zuvola", {"key", "", "0", "1234", "/p/Zuvola"}},
      {"key", {"key"}},
      {"a|b|", {"a", "b"}},
      {"", {}},
      {"||", {"", ""}},
      {"a|b|c|d|e|f", {"a", "b", "c", "d", "e", "f"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitArgumentFields(c.line), c.fields) << c.line;

  AppKey = SelfUpdateKey = UpdaterMode = MainProcessId = MainExePath = "";
  ASSERT_TRUE(ApplyArgumentFields({"k", "s", "1", "0"}));
  EXPECT_EQ(AppKey + "|" + SelfUpdateKey + "|" + UpdaterMode + "|" + MainProcessId + "|" + MainExePath, "k|s|1|0|");
  ASSERT_TRUE(ApplyArgumentFields({"k", "", "0", "1234", "/p/Zuvola"}));
  EXPECT_EQ(MainExePath, "/p/Zuvola");
  MainExePath = "";
  EXPECT_FALSE(ApplyArgumentFields({}));
  EXPECT_FALSE(ApplyArgumentFields({"a", "b", "c", "d", "e", "f"}));
  EXPECT_EQ(MainExePath, "");

  EXPECT_EQ(LeadingNumber("1234"), 1234);
  EXPECT_EQ(LeadingNumber("12ab"), 12);
  EXPECT_EQ(LeadingNumber("abc"), 0);
  EXPECT_EQ(LeadingNumber("99999999999"), 0);
}

TEST(UpArgumentLine, DataTxtIsReadOnlyWithoutASingleArgumentAndDeletedUnlessEmpty) {
  testing::TempFolder folder;
  std::string data = folder.Path() + "/data.txt";
  EXPECT_EQ(TakeArgumentLine({"only"}, data), "only");
  EXPECT_EQ(TakeArgumentLine({}, data), std::nullopt);  // no argument and no file

  platform::WriteWholeFile(data, "k||0|0");
  EXPECT_EQ(TakeArgumentLine({"one", "two"}, data), "k||0|0");
  EXPECT_FALSE(fs::exists(data));

  platform::WriteWholeFile(data, "");
  EXPECT_EQ(TakeArgumentLine({}, data), "");
  EXPECT_TRUE(fs::exists(data));  // an empty file stays
}

// Sets environment variables for the life of the object, then puts back what was there.
class ScopedEnvironment {
 public:
  void Set(const std::string& name, const std::optional<std::string>& value) {
    if (!saved_.contains(name)) {
      const char* old = std::getenv(name.c_str());
      saved_[name] = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
  ~ScopedEnvironment() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

TEST(UpOwnFolder, LiesUnderTheRuntimeFolderWhenItIsUsableElseUnderTheCacheFolderAndIsTheUsersAlone) {
  testing::TempFolder folder;
  const std::string& root = folder.Path();
  std::string runtime = root + "/runtime", cache = root + "/cache";
  fs::create_directories(runtime);
  chmod(runtime.c_str(), 0700);
  fs::create_directories(root + "/shared");
  chmod((root + "/shared").c_str(), 01777);
  fs::create_directories(root + "/home");
  ScopedEnvironment environment;
  environment.Set("TMPDIR", root + "/shared");
  environment.Set("HOME", root + "/home");

  struct Case {
    std::optional<std::string> runtime, cache;
    std::string own;
  };
  const Case cases[] = {
      {runtime, cache, runtime + "/zuvola-up/"},
      {std::nullopt, cache, cache + "/zuvola-up/"},
      {"", cache, cache + "/zuvola-up/"},
      {"runtime", cache, cache + "/zuvola-up/"},              // not an absolute path
      {root + "/shared", cache, cache + "/zuvola-up/"},       // others may write there
      {root + "/missing", root + "/new/cache", root + "/new/cache/zuvola-up/"},  // made with its parents
      {std::nullopt, std::nullopt, root + "/home/.cache/zuvola-up/"},
      {std::nullopt, "relative", root + "/home/.cache/zuvola-up/"},
  };
  for (const Case& c : cases) {
    environment.Set("XDG_RUNTIME_DIR", c.runtime);
    environment.Set("XDG_CACHE_HOME", c.cache);
    EXPECT_EQ(GetTempDirectory(), c.own) << c.runtime.value_or("(unset)") << " " << c.cache.value_or("(unset)");
    struct stat info{};
    ASSERT_EQ(lstat(c.own.c_str(), &info), 0) << c.own;
    EXPECT_EQ(info.st_mode & 0777, 0700u) << c.own;
  }

  // A link or a file in the folder's place is never used: the runtime folder's gives way to the cache folder, and
  // with the cache folder's too there is none.
  environment.Set("XDG_RUNTIME_DIR", runtime);
  environment.Set("XDG_CACHE_HOME", cache);
  fs::remove_all(runtime + "/zuvola-up");
  fs::create_directory_symlink(root + "/shared", runtime + "/zuvola-up");
  EXPECT_EQ(GetTempDirectory(), cache + "/zuvola-up/");
  fs::remove_all(cache + "/zuvola-up");
  platform::WriteWholeFile(cache + "/zuvola-up", "not a folder");
  EXPECT_EQ(GetTempDirectory(), "");
  fs::remove(cache + "/zuvola-up");
  fs::create_directory_symlink(root + "/shared", cache + "/zuvola-up");
  EXPECT_EQ(GetTempDirectory(), "");
  EXPECT_TRUE(fs::is_empty(root + "/shared"));
}

TEST(UpOwnFolder, DownloadsGoToAFolderOfTheirOwnInTheCacheFolderNeverUnderTheRuntimeFolder) {
  testing::TempFolder folder;
  const std::string& root = folder.Path();
  std::string runtime = root + "/runtime", cache = root + "/cache";
  fs::create_directories(runtime);
  chmod(runtime.c_str(), 0700);
  fs::create_directories(root + "/home");
  ScopedEnvironment environment;
  environment.Set("HOME", root + "/home");
  environment.Set("XDG_RUNTIME_DIR", runtime);
  for (const auto& [cacheHome, downloads] : {std::pair<std::optional<std::string>, std::string>{cache, cache},
                                             {std::nullopt, root + "/home/.cache"}}) {
    environment.Set("XDG_CACHE_HOME", cacheHome);
    EXPECT_EQ(GetDownloadDirectory(), downloads + "/zuvola-up-downloads");
    struct stat info{};
    ASSERT_EQ(lstat((downloads + "/zuvola-up-downloads").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // Nothing of the updater's own shares it: they lie in the runtime folder.
    EXPECT_EQ(GetTempDirectory(), runtime + "/zuvola-up/");
  }
  // A link in its place is not used.
  environment.Set("XDG_CACHE_HOME", cache);
  fs::remove_all(cache + "/zuvola-up-downloads");
  fs::create_directory_symlink(runtime, cache + "/zuvola-up-downloads");
  EXPECT_EQ(GetDownloadDirectory(), "");
}

TEST(UpOwnFolder, NoFolderOfTheUpdatersIsMadeInACacheFolderThatAnotherUserOwnsOrMayWriteTo) {
  testing::TempFolder folder;
  const std::string& root = folder.Path();
  std::string cache = root + "/cache";
  fs::create_directories(cache);
  fs::create_directories(root + "/home");
  ScopedEnvironment environment;
  environment.Set("HOME", root + "/home");
  environment.Set("XDG_RUNTIME_DIR", std::nullopt);
  environment.Set("XDG_CACHE_HOME", cache);
  struct Case {
    uid_t owner;
    mode_t mode;
    bool usable;
  };
  // Another user's folder (made first under /tmp, say) can only be had when the test may give a folder away.
  const uid_t other = geteuid() == 0 ? 65534 : getuid();
  const Case cases[] = {{getuid(), 0700, true}, {getuid(), 0755, true},  {getuid(), 0777, false},
                        {getuid(), 0770, false}, {getuid(), 01777, false}, {other, 0700, other == getuid()},
                        {other, 0777, false}};
  for (const Case& c : cases) {
    fs::remove_all(cache);
    fs::create_directories(cache);
    ASSERT_EQ(chown(cache.c_str(), c.owner, static_cast<gid_t>(-1)), 0);
    ASSERT_EQ(chmod(cache.c_str(), c.mode), 0);
    std::string what = std::to_string(c.owner) + " " + std::to_string(c.mode);
    EXPECT_EQ(GetTempDirectory(), c.usable ? cache + "/zuvola-up/" : "") << what;
    EXPECT_EQ(GetDownloadDirectory(), c.usable ? cache + "/zuvola-up-downloads" : "") << what;
    if (!c.usable) {
      EXPECT_TRUE(fs::is_empty(cache)) << what;
    }
  }
}

TEST(UpLocalFiles, TheScanListsEveryFileButTheUpdatersOwnAndDoesNotFollowFolderLinks) {
  testing::TempFolder folder;
  const std::string& root = folder.Path();
  fs::create_directories(root + "/sub/deeper");
  for (const char* file : {"/a.txt", "/.hidden", "/up", "/sub/up", "/sub/deeper/b.dll", "/sub/Up"}) {
    platform::WriteWholeFile(root + file, "x");
  }
  fs::create_directory_symlink(root, root + "/sub/loop");
  std::vector<std::string> files = ListLocalFiles(root, "up");
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"/.hidden", "/a.txt", "/sub/Up", "/sub/deeper/b.dll"}));
}

TEST(UpLocalFiles, TheComparisonAddsDifferingAndMissingFilesAndSkipsOnesThatExistUnlisted) {
  testing::TempFolder folder;
  const std::string& root = folder.Path();
  platform::WriteWholeFile(root + "/same.txt", "same");
  platform::WriteWholeFile(root + "/old.txt", "old");
  platform::WriteWholeFile(root + "/up", "updater");
  std::vector<std::string> local = ListLocalFiles(root, "up");
  std::vector<ServerFileEntry> entries = {
      {"/same.txt", "u0", platform::AsciiUpper(Md5HexOfBytes("same"))},  // capitals name the same digest
      {"/old.txt", "u1", Md5HexOfBytes("new")},
      {"/missing.txt", "u2", Md5HexOfBytes("m")},
      {"/up", "u3", Md5HexOfBytes("newer updater")},    // the updater's own file: neither added nor counted
      {"nolead.txt", "u5", Md5HexOfBytes("n")},          // never equal to a local path, and missing
  };
  Comparison comparison = CompareWithLocalFiles(entries, local, root);
  EXPECT_EQ(comparison.same, 1);
  std::vector<std::string> added;
  for (const UpdateItem& item : comparison.updates) added.push_back(item.pathName);
  EXPECT_EQ(added, (std::vector<std::string>{"/old.txt", "/missing.txt", "nolead.txt"}));
  EXPECT_EQ(comparison.updates[0].localMd5, Md5HexOfBytes("old"));

  // No local file at all: every entry is added.
  EXPECT_EQ(CompareWithLocalFiles(entries, {}, root).updates.size(), entries.size());
}

TEST(UpLocalFiles, OnlyALeadingProgramFolderIsTakenOffAPath) {
  const std::tuple<std::string, std::string, std::string> cases[] = {
      {"/app/资源文件/apple.png", "/app", "/资源文件/apple.png"},
      {"/u/up", "/u", "/up"},
      {"/APP/a.txt", "/app", "/a.txt"},
      {"/p/x/p/x/a.txt", "/p/x", "/p/x/a.txt"},
      {"/other/app/a.txt", "/app", "/other/app/a.txt"},
      {"/apple/a.txt", "/app", "/apple/a.txt"},
  };
  for (const auto& [path, folder, relative] : cases) EXPECT_EQ(PathBelowFolder(path, folder), relative) << path;

  // The scan gives the same relative paths where the folder's name recurs below it.
  testing::TempFolder scratch;
  std::string root = scratch.Path() + "/app";
  fs::create_directories(root + "/资源文件");
  platform::WriteWholeFile(root + "/资源文件/apple.png", "x");
  EXPECT_EQ(ListLocalFiles(root, "up"), std::vector<std::string>{"/资源文件/apple.png"});
}

TEST(UpLocalFiles, EveryEntryIsComparedInThePlainFormThatInstallingWrites) {
  testing::TempFolder folder;
  const std::string& root = folder.Path();
  platform::WriteWholeFile(root + "/up", "updater");
  platform::WriteWholeFile(root + "/a.txt", "a");
  std::vector<std::string> local = ListLocalFiles(root, "up");
  std::vector<ServerFileEntry> entries = {
      {"/sub/../up", "u0", Md5HexOfBytes("replacement")},  // the updater's own file, climbed back to
      {"//./up", "u1", Md5HexOfBytes("replacement")},
      {"/sub/../a.txt", "u2", Md5HexOfBytes("a")},         // the same bytes as the local file
      {"/x/./new.txt", "u3", Md5HexOfBytes("new")},
      {"/../escape.txt", "u4", Md5HexOfBytes("e")},        // no plain form: kept as it is, and refused later
  };
  Comparison comparison = CompareWithLocalFiles(entries, local, root);
  EXPECT_EQ(comparison.same, 1);
  std::vector<std::string> added;
  for (const UpdateItem& item : comparison.updates) added.push_back(item.pathName);
  EXPECT_EQ(added, (std::vector<std::string>{"/x/new.txt", "/../escape.txt"}));
}

TEST(UpInstall, PathsResolveInsideTheProgramFolderOrAreRefused) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"/sub/new.dll", "/sub/new.dll"},     {"/x.dll.bak/x.dll", "/x.dll.bak/x.dll"},
      {"/sub/../x.dll", "/x.dll"},          {"/./a//b.txt", "/a/b.txt"},
      {"/../x.dll", std::nullopt},          {"/sub/../../x.dll", std::nullopt},
      {"x.dll", std::nullopt},              {"", std::nullopt},
      {"/sub/", std::nullopt},              {"/sub/..", std::nullopt},
  };
  for (const auto& [path, resolved] : cases) EXPECT_EQ(ResolveInstallPath(path), resolved) << path;
}

TEST(UpInstall, AFileGoesInThroughATemporaryNameKeepsThePermissionsItReplacesAndNeverLeavesTheFolder) {
  testing::TempFolder folder;
  std::string program = folder.Path() + "/program";
  std::string outside = folder.Path() + "/outside";
  fs::create_directories(program);
  fs::create_directories(outside);
  std::string source = folder.Path() + "/download";
  platform::WriteWholeFile(source, "new bytes");
  chmod(source.c_str(), 0644);

  platform::WriteWholeFile(program + "/tool", "old bytes");
  chmod((program + "/tool").c_str(), 0755);
  ASSERT_TRUE(InstallFileInto(source, program, "/tool"));
  std::string bytes;
  platform::ReadWholeFile(program + "/tool", bytes);
  EXPECT_EQ(bytes, "new bytes");
  struct stat info{};
  stat((program + "/tool").c_str(), &info);
  EXPECT_EQ(info.st_mode & 07777, 0755u);

  ASSERT_TRUE(InstallFileInto(source, program, "/sub/new/file.dll"));
  EXPECT_TRUE(fs::exists(program + "/sub/new/file.dll"));

  fs::create_directory_symlink(outside, program + "/link");
  EXPECT_FALSE(InstallFileInto(source, program, "/link/x.dll"));
  EXPECT_FALSE(InstallFileInto(source, program, "/link/deeper/x.dll"));
  EXPECT_FALSE(InstallFileInto(source, program, "/../x.dll"));
  EXPECT_TRUE(fs::is_empty(outside));
  EXPECT_FALSE(fs::exists(folder.Path() + "/x.dll"));

  // A folder in the target's place, and a missing download: nothing is installed, no temporary file is left.
  fs::create_directories(program + "/taken");
  EXPECT_FALSE(InstallFileInto(source, program, "/taken"));
  EXPECT_FALSE(InstallFileInto(folder.Path() + "/none", program, "/fresh.txt"));
  for (const auto& entry : fs::recursive_directory_iterator(program)) {
    EXPECT_EQ(entry.path().filename().string().find(".up-install"), std::string::npos) << entry.path();
  }
}

TEST(UpInstall, ANewFileIsExecutableWhenItIsAProgramAndAReplacedOneKeepsItsBits) {
  testing::TempFolder folder;
  std::string program = folder.Path() + "/program";
  fs::create_directories(program);
  mode_t mask = umask(022);
  umask(mask);
  const std::pair<std::string, mode_t> cases[] = {
      {std::string("\x7f" "ELF\x02\x01\x01", 7), 0755},
      {"#!/bin/sh\necho hi\n", 0755},
      {"plain text", 0644},
      {"", 0644},
      {" #!/bin/sh", 0644},
  };
  int n = 0;
  for (const auto& [bytes, mode] : cases) {
    std::string source = folder.Path() + "/download";
    platform::WriteWholeFile(source, bytes);
    chmod(source.c_str(), 0600);  // the download's own bits do not count
    std::string name = "/new" + std::to_string(++n);
    ASSERT_TRUE(InstallFileInto(source, program, name));
    struct stat info{};
    ASSERT_EQ(stat((program + name).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode & ~mask) << name;
  }
  // A program that replaces a file that was not executable stays as that file was.
  chmod((program + "/new3").c_str(), 0640);
  platform::WriteWholeFile(folder.Path() + "/download", "#!/bin/sh\n");
  ASSERT_TRUE(InstallFileInto(folder.Path() + "/download", program, "/new3"));
  struct stat info{};
  stat((program + "/new3").c_str(), &info);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST(UpInstall, ALinkIsReplacedAsANewFileAndNoInstalledFileIsSetId) {
  testing::TempFolder folder;
  std::string program = folder.Path() + "/program";
  fs::create_directories(program);
  mode_t mask = umask(022);
  umask(mask);
  // A set-user-id program elsewhere on the system, which links in the program folder point to.
  std::string privileged = folder.Path() + "/passwd";
  platform::WriteWholeFile(privileged, "privileged");
  chmod(privileged.c_str(), 04755);
  fs::create_symlink(privileged, program + "/text-link");
  fs::create_symlink(privileged, program + "/program-link");
  platform::WriteWholeFile(program + "/set-id", "old");
  chmod((program + "/set-id").c_str(), 04755);
  platform::WriteWholeFile(program + "/sticky", "old");
  chmod((program + "/sticky").c_str(), 01640);

  const std::tuple<std::string, std::string, mode_t> cases[] = {
      {"/text-link", "served text", 0644 & ~mask},
      {"/program-link", "#!/bin/sh\n", 0755 & ~mask},
      {"/set-id", "served", 0755},
      {"/sticky", "served", 0640},
  };
  std::string source = folder.Path() + "/download";
  for (const auto& [name, bytes, mode] : cases) {
    platform::WriteWholeFile(source, bytes);
    ASSERT_TRUE(InstallFileInto(source, program, name)) << name;
    struct stat info{};
    ASSERT_EQ(lstat((program + name).c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode)) << name;
    EXPECT_EQ(info.st_mode & 07777, mode) << name;
  }
  std::string bytes;
  platform::ReadWholeFile(privileged, bytes);
  EXPECT_EQ(bytes, "privileged");
}

TEST(UpInstall, TheFirstInstallIntoAFolderRemovesTheStaleTemporaryFilesOfAnInterruptedOneAndNothingElse) {
  testing::TempFolder folder;
  std::string program = folder.Path() + "/program";
  fs::create_directories(program + "/sub/.up-install-folder");
  std::string outside = folder.Path() + "/outside";
  platform::WriteWholeFile(outside, "outside");
  platform::WriteWholeFile(program + "/sub/.up-install-x", std::string(100000, 'x'));
  platform::WriteWholeFile(program + "/sub/.up-install-1a2b3c4d", "left by a killed install");
  fs::create_symlink(outside, program + "/sub/.up-install-link");
  fs::create_symlink(folder.Path() + "/gone", program + "/sub/.up-install-dangling");
  for (const char* kept : {"/sub/.up-installer", "/sub/up-install-x", "/sub/.UP-INSTALL-x", "/sub/old.txt",
                           "/.up-install-y", "/sub/.up-install-busy", "/sub/.up-install-other"}) {
    platform::WriteWholeFile(program + kept, "kept");
  }
  // A file that another updater is writing right now holds its lock; one of another user's is not this user's
  // updater's to judge.
  int busy = open((program + "/sub/.up-install-busy").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(busy, 0);
  ASSERT_EQ(flock(busy, LOCK_EX), 0);
  bool otherUser = geteuid() == 0 && lchown((program + "/sub/.up-install-other").c_str(), 65534, 65534) == 0;
  std::string source = folder.Path() + "/download";
  platform::WriteWholeFile(source, "new");
  ASSERT_TRUE(InstallFileInto(source, program, "/sub/new.txt"));
  close(busy);

  std::vector<std::string> left;
  for (const auto& entry : fs::recursive_directory_iterator(program)) left.push_back(entry.path().string().substr(program.size()));
  std::sort(left.begin(), left.end());
  std::vector<std::string> kept = {"/.up-install-y", "/sub", "/sub/.UP-INSTALL-x", "/sub/.up-install-busy",
                                   "/sub/.up-install-dangling", "/sub/.up-install-folder", "/sub/.up-install-link",
                                   "/sub/.up-install-other", "/sub/.up-installer", "/sub/new.txt", "/sub/old.txt",
                                   "/sub/up-install-x"};
  if (!otherUser) kept.erase(std::find(kept.begin(), kept.end(), "/sub/.up-install-other"));
  EXPECT_EQ(left, kept);
  std::string bytes;
  platform::ReadWholeFile(outside, bytes);
  EXPECT_EQ(bytes, "outside");
}

TEST(UpInstall, TheTemporaryFileIsLockedWhileItIsWrittenSoThatNoSweepTakesItAway) {
  testing::TempFolder folder;
  std::string program = folder.Path() + "/program";
  fs::create_directories(program);
  // The test is told of every name made in the folder the moment it is made, as a sweep may find it then.
  int watch = inotify_init1(IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, program.c_str(), IN_CREATE), 0);
  // The installer shares this thread's processor: woken by the name, this thread is run at once, mostly before the
  // installer takes another step, so a file that had its name before its lock is likely to be seen unlocked.
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(sched_getcpu(), &one);
  cpu_set_t before;
  pthread_getaffinity_np(pthread_self(), sizeof before, &before);
  pthread_setaffinity_np(pthread_self(), sizeof one, &one);
  // The download is a pipe: once its first mebibyte is in, installing makes its temporary file and waits in its
  // read for the rest, until the test writes it.
  std::string source = folder.Path() + "/download";
  ASSERT_EQ(mkfifo(source.c_str(), 0600), 0);
  bool installed = false;
  std::thread installer([&] {
    pthread_setaffinity_np(pthread_self(), sizeof one, &one);
    installed = InstallFileInto(source, program, "/x.dll");
  });
  int writer = open(source.c_str(), O_WRONLY);  // returns once installing has opened the pipe
  const std::string first(1024 * 1024, 'f');
  EXPECT_TRUE(platform::WriteAll(writer, first.data(), first.size()));
  // The first name made; sixty seconds only end a hung installer.
  std::string temporary;
  alignas(inotify_event) char events[4096];
  pollfd ready{watch, POLLIN, 0};
  if (poll(&ready, 1, 60000) == 1) {
    ssize_t got = read(watch, events, sizeof events);
    if (got >= static_cast<ssize_t>(sizeof(inotify_event))) {
      temporary = program + "/" + reinterpret_cast<const inotify_event*>(events)->name;
    }
  }
  EXPECT_NE(temporary.find("/.up-install-"), std::string::npos) << temporary;
  int probe = open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_GE(probe, 0);
  EXPECT_NE(flock(probe, LOCK_EX | LOCK_NB), 0);  // what a sweep finds: a lock that another holds
  close(probe);
  pthread_setaffinity_np(pthread_self(), sizeof before, &before);
  EXPECT_TRUE(platform::WriteAll(writer, "last", 4));
  close(writer);
  installer.join();
  close(watch);
  EXPECT_TRUE(installed);
  std::string bytes;
  platform::ReadWholeFile(program + "/x.dll", bytes);
  EXPECT_EQ(bytes, first + "last");
}

TEST(UpInstall, AFolderSwappedForALinkWhileTheFileIsReadCarriesNothingOutside) {
  testing::TempFolder folder;
  std::string program = folder.Path() + "/program";
  std::string outside = folder.Path() + "/outside";
  fs::create_directories(program + "/sub");
  fs::create_directories(outside);
  // The download is a pipe: installing waits in its read until this test has swapped a folder of the target's path
  // for a link out of the program folder. Whatever installing looked at before, the file must not land outside.
  std::string source = folder.Path() + "/download";
  ASSERT_EQ(mkfifo(source.c_str(), 0600), 0);
  std::thread installer([&] { InstallFileInto(source, program, "/sub/x.dll"); });
  int writer = open(source.c_str(), O_WRONLY);  // returns once installing has opened the pipe
  ASSERT_GE(writer, 0);
  fs::rename(program + "/sub", program + "/sub.old");
  fs::create_directory_symlink(outside, program + "/sub");
  ASSERT_EQ(write(writer, "bytes", 5), 5);
  close(writer);
  installer.join();
  EXPECT_TRUE(fs::is_empty(outside));
}

TEST(UpDownload, HeaderLinesGetTheirDefaultsAndNameValueLinesBecomeHeaders) {
  EXPECT_EQ(AddDefaultRequestHeaders("Referer=/"),
            "Referer=/\r\nAccept:*/*\r\nContent-Type:application/x-www-form-urlencoded\r\n"
            "User-Agent:Mozilla/5.0 (Windows NT 6.1; WOW64; rv:23.0) Gecko/20100101 Firefox/23.0\r\n");
  EXPECT_EQ(AddDefaultRequestHeaders("accept:x\r\nUser-Agent:me\r\n"),
            "accept:x\r\nUser-Agent:me\r\nAccept:*/*\r\nContent-Type:application/x-www-form-urlencoded\r\n");

  const std::pair<std::string, std::pair<std::string, std::string>> lines[] = {
      {"Referer=/", {"Referer", "/"}},
      {"token=abcd", {"token", "abcd"}},
      {"Accept:*/*", {"Accept", "*/*"}},
      {"User-Agent:a (b; rv:23.0) c", {"User-Agent", "a (b; rv:23.0) c"}},
      {"Referer=http://x/", {"Referer=http", "//x/"}},
      {"plain", {"plain", ""}},
  };
  for (const auto& [line, parts] : lines) EXPECT_EQ(HeaderLineParts(line), parts) << line;

  std::vector<std::string> parts;
  SplitTextLimited("a:b:c", ":", parts, 2);
  EXPECT_EQ(parts, (std::vector<std::string>{"a", "b:c"}));
  SplitTextLimited("a", ":", parts, 3);
  EXPECT_EQ(parts, (std::vector<std::string>{"a", "", ""}));
  SplitTextLimited("a,b,c", "", parts, 0);
  EXPECT_EQ(parts, (std::vector<std::string>{"a", "b", "c"}));

  EXPECT_TRUE(IsWebAddress("HTTP://host/x"));
  EXPECT_TRUE(IsWebAddress("https://host/x"));
  EXPECT_FALSE(IsWebAddress("http-x://host"));
  EXPECT_FALSE(IsWebAddress("file:///etc/passwd"));
}

TEST(UpDownload, AWebRequestSendsANameValueLineAsAHeader) {
  testing::LocalHttpServer server;
  server.Routes().Get("/", [](const httplib::Request&, httplib::Response& response) { response.set_content("ok", "text/plain"); });
  server.Start();
  WebRequestArguments request;
  request.url = server.BaseUrl() + "/";
  request.headers = "token=abcd\r\nX-Plain: 1";
  EXPECT_EQ(SendWebRequest(request), "ok");
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].Header("Token"), "abcd");
  EXPECT_EQ(server.Requests()[0].Header("X-Plain"), "1");
}

TEST(UpSelfUpdate, TheVersionListCarriesTheEncodedPathAndTheDigest) {
  EXPECT_EQ(SelfVersionList("/my up", "0123"), "[{\"pathName\": \"/my%20up\",\"md5\": \"0123\"}]");
}

TEST(UpSelfUpdate, TheReplaceScriptCopiesOverTheTargetAndStartsItWhateverThePathsHold) {
  testing::TempFolder folder;
  std::string odd = folder.Path() + "/it's a \"$HOME\" `x` folder";
  fs::create_directories(odd);
  std::string source = odd + "/new up";
  std::string target = odd + "/up";
  std::string started = odd + "/started";
  const std::string newUp = "#!/bin/sh\necho ran \"$@\" > \"$(dirname \"$0\")/started\"\n";
  platform::WriteWholeFile(source, newUp);
  platform::WriteWholeFile(target, "old");
  chmod(target.c_str(), 0755);

  std::string script = BuildReplaceScript(source, target, "#-q", "", 0, "");
  EXPECT_EQ(script.find("kill"), std::string::npos);  // no process name: no line that ends a process
  platform::WriteWholeFile(folder.Path() + "/replace.sh", script);
  platform::ProcessStart start;
  start.executable = "/bin/sh";
  start.arguments = {"/bin/sh", folder.Path() + "/replace.sh"};
  int id = platform::StartProcess(start).processId;
  ASSERT_EQ(platform::WaitForExit(id), 0);
  std::string bytes;
  platform::ReadWholeFile(started, bytes);
  EXPECT_EQ(bytes, "ran -q\n");
  struct stat info{};
  stat(target.c_str(), &info);
  EXPECT_EQ(info.st_mode & 0777, 0755u);
  EXPECT_FALSE(fs::exists(fs::path(folder.Path()) / "HOME"));
  EXPECT_FALSE(fs::exists(source));  // the downloaded updater does not stay once it has replaced the old one

  // The updater's file a link to a set-user-id program: the link is replaced by a program of its own, whose bits
  // are not read through the link; a set-user-id updater's file loses the bit.
  std::string privileged = folder.Path() + "/passwd";
  platform::WriteWholeFile(privileged, "privileged");
  chmod(privileged.c_str(), 04755);
  for (bool link : {true, false}) {
    fs::remove(target);
    if (link) {
      fs::create_symlink(privileged, target);
    } else {
      platform::WriteWholeFile(target, "old");
      chmod(target.c_str(), 04750);
    }
    platform::WriteWholeFile(source, newUp);
    platform::WriteWholeFile(folder.Path() + "/replace.sh", script);
    ASSERT_EQ(platform::WaitForExit(platform::StartProcess(start).processId), 0);
    ASSERT_EQ(lstat(target.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, link ? 0755u : 0750u);
  }
  std::string kept;
  platform::ReadWholeFile(privileged, kept);
  EXPECT_EQ(kept, "privileged");
  EXPECT_EQ(std::distance(fs::directory_iterator(odd), fs::directory_iterator()), 2);  // no temporary file is left

  // With a process name, only the given id is ended, and only while it runs the given executable.
  std::string withName = BuildReplaceScript(source, target, "#", "UP.exe", 4242, "/p/up");
  EXPECT_NE(withName.find("if [ \"$(readlink /proc/4242/exe)\" = '/p/up' ]; then kill -9 4242"), std::string::npos);
}

}  // namespace
}  // namespace zuvola
