#include "platform/library.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <link.h>

#include <filesystem>
#include <fstream>

#include "test_support.h"

namespace platform {
namespace {

using testing::RunChild;

TEST(Library, BindsAFunctionByNameAtItsFirstCall) {
  static LazyFunction<double(double)> cosine{"libm.so.6", "cos"};
  EXPECT_DOUBLE_EQ(cosine()(0.0), 1.0);
  EXPECT_EQ(cosine(), cosine());
}

TEST(Library, AMissingLibraryOrFunctionEndsTheProgramWithAMessage) {
  std::string output;
  EXPECT_EQ(RunChild({"bind", "libm.so.6", "cos"}, output), 0);

  EXPECT_EQ(RunChild({"bind", "libm.so.6", "NoSuchFunction"}, output), 255);  // exit code -1
  EXPECT_NE(output.find("libm.so.6"), std::string::npos);
  EXPECT_NE(output.find("NoSuchFunction"), std::string::npos);

  EXPECT_EQ(RunChild({"bind", "libnothing-here.so", "XInitXCGUI"}, output), 255);
  EXPECT_NE(output.find("libnothing-here.so"), std::string::npos);
  EXPECT_NE(output.find("XInitXCGUI"), std::string::npos);
}

// The system's search, made over absolute folders only, still finds a library of the system's folders by its bare
// name: the very file the loader itself would take.
TEST(Library, TheSystemsSearchFindsALibraryOfTheSystemsFolders) {
  void* loaded = dlopen("libm.so.6", RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(OpenLibrary("libm.so.6"), loaded);
  dlclose(loaded);
}

// The copy a program wrote of a library is opened through the descriptor it was written with, so that it is that
// very file even when another has taken its name since; a library that merely lies in the current folder is not
// opened at all.
TEST(Library, TheCopyThisProcessWroteIsOpenedThroughItsDescriptorAndTheCurrentFolderNeverByName) {
  namespace fs = std::filesystem;
  // The library file of libm, which the test program has loaded already, stands in for a written copy.
  void* loaded = dlopen("libm.so.6", RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(loaded, nullptr);
  link_map* map = nullptr;
  ASSERT_EQ(dlinfo(loaded, RTLD_DI_LINKMAP, &map), 0);
  const fs::path folder = fs::temp_directory_path() / ("library_written_" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path written = folder / "libzuvola-written.so";
  fs::copy_file(map->l_name, written);
  const int fd = open(written.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  std::ofstream(folder / "another") << "not a library";
  fs::rename(folder / "another", written);
  fs::copy_file(map->l_name, folder / "libzuvola-planted.so");
  const fs::path previous = fs::current_path();
  fs::current_path(folder);

  UseLibraryWrittenByThisProcess("libzuvola-written.so", fd);
  void* handle = OpenLibrary("libzuvola-written.so");
  EXPECT_EQ(OpenLibrary("libzuvola-planted.so"), nullptr);
  fs::current_path(previous);
  fs::remove_all(folder);
  ASSERT_NE(handle, nullptr);
  auto* cosine = reinterpret_cast<double (*)(double)>(dlsym(handle, "cos"));
  ASSERT_NE(cosine, nullptr);
  EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
}

}  // namespace
}  // namespace platform
