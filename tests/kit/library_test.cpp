// The kit's library file: written into the current folder when missing, bound by name at the first call.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/paths.h"
#include "platform/process.h"

namespace zuvola {
namespace {

struct Outcome {
  int exitCode;
  std::string output;
};

Outcome RunProgram(const std::string& executable, const std::string& argument, const char* libraryFolder,
                   const std::string& workingFolder = "") {
  platform::ProcessStart start;
  start.executable = executable;
  start.arguments = {start.executable, argument};
  start.workingFolder = workingFolder;
  start.captureOutput = true;
  if (libraryFolder != nullptr) setenv("LD_LIBRARY_PATH", libraryFolder, 1);
  platform::StartedProcess child = platform::StartProcess(start);
  if (libraryFolder != nullptr) unsetenv("LD_LIBRARY_PATH");
  std::string output;
  char buffer[512];
  ssize_t got;
  while ((got = read(child.outputFd, buffer, sizeof buffer)) > 0) output.append(buffer, static_cast<size_t>(got));
  close(child.outputFd);
  return {platform::WaitForExit(child.processId), output};
}

// The binding child started in a folder of its own, as a program is started from wherever its user stands.
Outcome RunChildIn(const std::filesystem::path& currentFolder, const std::string& call,
                   const char* libraryFolder = "/nonexistent") {
  return RunProgram(ZUVOLA_TEST_BIN_DIR "/kit_binding_child", call, libraryFolder, currentFolder.string());
}

// A fresh folder under the temporary folder, removed again when the test ends.
class TestFolder {
 public:
  explicit TestFolder(const std::string& name)
      : path_(std::filesystem::temp_directory_path() / (name + "_" + std::to_string(getpid()))) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TestFolder() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A program folder holding a copy of the binding child alone and a current folder to start it from, both empty
// otherwise.
struct StartFolders {
  explicit StartFolders(const std::filesystem::path& root) : program(root / "program"), current(root / "current") {
    for (const auto& folder : {program, current}) {
      std::filesystem::remove_all(folder);
      std::filesystem::create_directories(folder);
    }
    std::filesystem::copy_file(ZUVOLA_TEST_BIN_DIR "/kit_binding_child", program / "kit_binding_child");
  }
  Outcome Run(const std::string& call, const char* libraryFolder) const {
    return RunProgram((program / "kit_binding_child").string(), call, libraryFolder, current.string());
  }

  std::filesystem::path program;
  std::filesystem::path current;
};

std::string ContentOf(const std::filesystem::path& file) {
  std::string content;
  EXPECT_TRUE(platform::ReadWholeFile(file.string(), content)) << file;
  return content;
}

TEST(KitLibraryFile, IsWrittenOnlyWhenMissingAsANewFileOfTheCarriedBytes) {
  TestFolder folder("kit_library");
  const std::filesystem::path file = folder.path() / "XCGUI.so";
  ASSERT_EQ(RunChildIn(folder.path(), "write").exitCode, 0);
  // The carried copy is the built library without its debugging information; the current folder's copy alone
  // serves a program (KitBinding below binds it).
  const std::string written = ContentOf(file);
  const std::string carried = ContentOf(ZUVOLA_CARRIED_KIT_FILE);
  EXPECT_EQ(written.size(), carried.size());
  EXPECT_TRUE(written == carried);
  EXPECT_LT(written.size(), platform::FileSize(ZUVOLA_DIST_DIR "/XCGUI.so"));
  // Readable by everyone, written by its owner alone, run by nobody.
  struct stat status {};
  ASSERT_EQ(lstat(file.c_str(), &status), 0);
  EXPECT_TRUE(S_ISREG(status.st_mode));
  EXPECT_EQ(status.st_mode & 0133, 0u) << std::oct << status.st_mode;

  std::ofstream(file, std::ios::trunc) << "another file";
  ASSERT_EQ(RunChildIn(folder.path(), "write").exitCode, 0);
  EXPECT_EQ(ContentOf(file), "another file");
}

// Started from a folder that another user can write to, the program writes nothing through a link that user put
// there under the library's name: neither a new file where a dangling link points nor into the file another one
// names. The links themselves stay as they were.
TEST(KitLibraryFile, AnEntryOfThatNameIsLeftAloneEvenALinkAndNothingIsWrittenThroughIt) {
  namespace fs = std::filesystem;
  TestFolder folder("kit_library_links");
  const fs::path shared = folder.path() / "shared";
  const fs::path elsewhere = folder.path() / "elsewhere";
  fs::create_directories(shared);
  fs::create_directories(elsewhere);
  const fs::path missingTarget = elsewhere / "chosen-by-another";
  const fs::path existingTarget = elsewhere / "victim";
  std::ofstream(existingTarget) << "the victim's own file";
  for (const fs::path& target : {missingTarget, existingTarget}) {
    SCOPED_TRACE(target.filename().string());
    const fs::path link = shared / "XCGUI.so";
    fs::remove(link);
    fs::create_symlink(target, link);
    ASSERT_EQ(RunChildIn(shared, "write").exitCode, 0);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), target);
  }
  EXPECT_FALSE(fs::exists(fs::symlink_status(missingTarget)));
  EXPECT_EQ(ContentOf(existingTarget), "the victim's own file");
  EXPECT_EQ(fs::file_size(existingTarget), std::string("the victim's own file").size());
}

TEST(KitLibraryFile, AFileThatCannotBeWrittenInFullIsRemoved) {
  TestFolder folder("kit_library_full");
  ASSERT_EQ(RunChildIn(folder.path(), "write-limited").exitCode, 0);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(folder.path() / "XCGUI.so")));
}

TEST(KitBinding, AMissingLibraryOrFunctionEndsTheProgramWithAMessageAndMinusOne) {
  const std::string here = ZUVOLA_TEST_BIN_DIR;
  // A library that lacks XC_LoadLayout: the message names the library and the function.
  Outcome missingFunction = RunChildIn(here, "layout", ZUVOLA_TEST_BIN_DIR "/partial_kit");
  EXPECT_EQ(missingFunction.exitCode, 255);
  EXPECT_NE(missingFunction.output.find("XCGUI.so"), std::string::npos) << missingFunction.output;
  EXPECT_NE(missingFunction.output.find("XC_LoadLayout"), std::string::npos) << missingFunction.output;
  // The functions it has are bound and answer.
  Outcome present = RunChildIn(here, "init", ZUVOLA_TEST_BIN_DIR "/partial_kit");
  EXPECT_EQ(present.exitCode, 7) << present.output;
  // No library at all.
  Outcome noLibrary = RunChildIn(here, "init");
  EXPECT_EQ(noLibrary.exitCode, 255);
  EXPECT_NE(noLibrary.output.find("XInitXCGUI"), std::string::npos) << noLibrary.output;
}

TEST(KitBinding, TheKitIsBoundFromTheProgramFolderThenTheCopyThisProcessWroteThenTheSystemsSearch) {
  // The stand-in kit's XInitXCGUI gives 7, the real one 1: the child's exit code names the copy it bound.
  namespace fs = std::filesystem;
  TestFolder root("kit_search");
  const fs::path partial = ZUVOLA_TEST_BIN_DIR "/partial_kit/XCGUI.so";
  const fs::path real = ZUVOLA_DIST_DIR "/XCGUI.so";
  struct Case {
    const char* name;
    const char* call;                 // "write-init" writes the library file first, as the programs do
    const fs::path* inProgramFolder;  // nullptr: none there
    const fs::path* inCurrentFolder;  // there before the program starts
    const char* systemFolder;
    int expected;
  } cases[] = {
      {"program folder before anything else", "write-init", &partial, nullptr, ZUVOLA_DIST_DIR, 7},
      {"a file that was in the current folder is never bound", "write-init", nullptr, &partial, ZUVOLA_DIST_DIR, 1},
      {"the copy this process wrote before the system search", "write-init", nullptr, nullptr,
       ZUVOLA_TEST_BIN_DIR "/partial_kit", 1},
      {"system search last", "init", nullptr, nullptr, ZUVOLA_TEST_BIN_DIR "/partial_kit", 7},
      {"the current folder is not searched", "init", nullptr, &real, ZUVOLA_TEST_BIN_DIR "/partial_kit", 7},
      {"an empty library path entry is passed over, the folders after it searched", "init", nullptr, &real,
       ":" ZUVOLA_TEST_BIN_DIR "/partial_kit", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const StartFolders folders(root.path());
    if (c.inProgramFolder != nullptr) fs::copy_file(*c.inProgramFolder, folders.program / "XCGUI.so");
    if (c.inCurrentFolder != nullptr) fs::copy_file(*c.inCurrentFolder, folders.current / "XCGUI.so");
    Outcome run = folders.Run(c.call, c.systemFolder);
    EXPECT_EQ(run.exitCode, c.expected) << run.output;
  }
}

// A library that another user left in the folder the program is started from never runs inside the program, not
// even when the program folder has no copy: the program writes none over it, binds none from there, and ends with
// the message naming the library. The library path may hold an empty entry (what appending a folder to an unset
// variable gives) or a relative one, which the system's own search would take as the current folder.
TEST(KitBinding, ALibraryPlantedInTheCurrentFolderIsNeverLoaded) {
  namespace fs = std::filesystem;
  for (const char* libraryPath : {"/nonexistent", ":/nonexistent", "/nonexistent:", "/nonexistent::/x", ".:./"}) {
    SCOPED_TRACE(libraryPath);
    TestFolder root("kit_planted");
    const StartFolders folders(root.path());
    const fs::path current = folders.current;
    fs::copy_file(ZUVOLA_TEST_BIN_DIR "/planted_kit/XCGUI.so", current / "XCGUI.so");
    Outcome run = folders.Run("write-init", libraryPath);
    EXPECT_EQ(run.exitCode, 255) << run.output;
    EXPECT_NE(run.output.find("XCGUI.so"), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(current / "planted_kit_ran"));
    // The planted library itself is still the one that was there.
    EXPECT_TRUE(ContentOf(current / "XCGUI.so") == ContentOf(ZUVOLA_TEST_BIN_DIR "/planted_kit/XCGUI.so"));
  }
}

// A program that ends while the kit has shown pictures and text: the kit thread stops before Qt's own data is
// released, and nothing of the kit thread is left for the exiting thread to stop.
TEST(KitExit, AProgramEndsCleanlyAfterTheKitHasPaintedPictures) {
  Outcome run = RunProgram(ZUVOLA_TEST_BIN_DIR "/kit_tests",
                           "--gtest_filter=KitControls.PicturesLoadFromFilesCutsAndMemory", nullptr);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("1 test"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("Timers cannot be stopped"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace zuvola
