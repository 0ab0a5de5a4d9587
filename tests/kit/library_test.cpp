// The kit's library file: written into the current folder when missing, bound by name at the first call.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "kit/library_file.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace zuvola {
namespace {

class CurrentFolder {
 public:
  explicit CurrentFolder(const std::filesystem::path& folder) : previous_(std::filesystem::current_path()) {
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
  }
  ~CurrentFolder() { std::filesystem::current_path(previous_); }

 private:
  std::filesystem::path previous_;
};

TEST(KitLibraryFile, IsWrittenOnlyWhenMissing) {
  auto folder = std::filesystem::temp_directory_path() / ("kit_library_" + std::to_string(getpid()));
  CurrentFolder inside(folder);
  std::filesystem::remove(folder / "XCGUI.so");

  EXPECT_EQ(EnsureUiKitLibraryFile(), 0);
  std::string written;
  ASSERT_TRUE(platform::ReadWholeFile((folder / "XCGUI.so").string(), written));
  // The carried copy is the built library without its debugging information; the current folder's copy alone
  // serves a program (KitBinding below binds it).
  std::string carried;
  ASSERT_TRUE(platform::ReadWholeFile(ZUVOLA_CARRIED_KIT_FILE, carried));
  EXPECT_EQ(written.size(), carried.size());
  EXPECT_TRUE(written == carried);
  EXPECT_LT(written.size(), platform::FileSize(ZUVOLA_DIST_DIR "/XCGUI.so"));

  std::ofstream(folder / "XCGUI.so", std::ios::trunc) << "another file";
  EXPECT_EQ(EnsureUiKitLibraryFile(), 0);
  ASSERT_TRUE(platform::ReadWholeFile((folder / "XCGUI.so").string(), written));
  EXPECT_EQ(written, "another file");
  std::filesystem::remove_all(folder);
}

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

Outcome RunChild(const std::string& libraryFolder, const std::string& call) {
  return RunProgram(ZUVOLA_TEST_BIN_DIR "/kit_binding_child", call, libraryFolder.c_str());
}

TEST(KitBinding, AMissingLibraryOrFunctionEndsTheProgramWithAMessageAndMinusOne) {
  // A library that lacks XC_LoadLayout: the message names the library and the function.
  Outcome missingFunction = RunChild(ZUVOLA_TEST_BIN_DIR "/partial_kit", "layout");
  EXPECT_EQ(missingFunction.exitCode, 255);
  EXPECT_NE(missingFunction.output.find("XCGUI.so"), std::string::npos) << missingFunction.output;
  EXPECT_NE(missingFunction.output.find("XC_LoadLayout"), std::string::npos) << missingFunction.output;
  // The functions it has are bound and answer.
  Outcome present = RunChild(ZUVOLA_TEST_BIN_DIR "/partial_kit", "init");
  EXPECT_EQ(present.exitCode, 7) << present.output;
  // No library at all.
  Outcome noLibrary = RunChild("/nonexistent", "init");
  EXPECT_EQ(noLibrary.exitCode, 255);
  EXPECT_NE(noLibrary.output.find("XInitXCGUI"), std::string::npos) << noLibrary.output;
}

TEST(KitBinding, TheKitIsBoundFromTheProgramFolderThenTheCurrentFolderThenTheSystemsSearch) {
  // The stand-in kit's XInitXCGUI gives 7, the real one 1: the child's exit code names the copy it bound.
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("kit_search_" + std::to_string(getpid()));
  const fs::path partial = ZUVOLA_TEST_BIN_DIR "/partial_kit/XCGUI.so";
  const fs::path real = ZUVOLA_DIST_DIR "/XCGUI.so";
  const fs::path carried = ZUVOLA_CARRIED_KIT_FILE;
  struct Case {
    const char* name;
    const fs::path* inProgramFolder;  // nullptr: none there
    const fs::path* inCurrentFolder;
    const char* systemFolder;
    int expected;
  } cases[] = {
      {"program folder before current folder", &partial, &real, "/nonexistent", 7},
      {"current folder before system search", nullptr, &partial, ZUVOLA_DIST_DIR, 7},
      {"system search last", nullptr, nullptr, ZUVOLA_TEST_BIN_DIR "/partial_kit", 7},
      {"the carried copy in the current folder alone", nullptr, &carried, "/nonexistent", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root);
    const fs::path program = root / "program";
    const fs::path current = root / "current";
    fs::create_directories(program);
    fs::create_directories(current);
    fs::copy_file(ZUVOLA_TEST_BIN_DIR "/kit_binding_child", program / "kit_binding_child");
    if (c.inProgramFolder != nullptr) fs::copy_file(*c.inProgramFolder, program / "XCGUI.so");
    if (c.inCurrentFolder != nullptr) fs::copy_file(*c.inCurrentFolder, current / "XCGUI.so");
    Outcome run = RunProgram((program / "kit_binding_child").string(), "init", c.systemFolder, current.string());
    EXPECT_EQ(run.exitCode, c.expected) << run.output;
  }
  fs::remove_all(root);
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
