/*
 * Tests the process helpers on a real child started from a uniquely named copy: lookup by name,
 * matching any case unless its second argument is true, and ending by id, which sets the caller's
 * variable to -1 either way.
 */
#include "common/process_helpers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/process.h"
#include "../platform/test_support.h"

namespace zuvola {
namespace {

using platform::testing::ScratchFolder;
using platform::testing::UniquelyNamedChild;

TEST(ProcessHelpers, FindAndEndAProcessByName) {
  ScratchFolder folder;
  const std::string path = UniquelyNamedChild(folder, "converter");
  const std::string name = path.substr(path.find_last_of('/') + 1);
  platform::ProcessStart start{path, {"converter", "sleep", "30"}};
  int child = platform::StartProcess(start).processId;
  ASSERT_NE(child, 0);
  EXPECT_TRUE(ProcessIdExists(child));
  // Upper-cases the first nine characters, the length of "converter", keeping the unique rest.
  EXPECT_EQ(FindProcessIdByName("CONVERTER" + name.substr(9)), child);
  EXPECT_EQ(FindProcessIdByName("CONVERTER" + name.substr(9), true), 0);

  int id = FindProcessIdByName(name, true);
  EXPECT_TRUE(KillProcessById(id));
  EXPECT_EQ(id, -1);
  platform::WaitForExit(child);

  // The process has ended: nothing to end, and the variable still becomes -1.
  int ended = child;
  EXPECT_FALSE(KillProcessById(ended));
  EXPECT_EQ(ended, -1);
}

TEST(ProcessHelpers, NoSuchProcessEndsNothing) {
  // An unknown name yields 0, which then counts as no process.
  int none = FindProcessIdByName("no-process-has-this-name");
  EXPECT_EQ(none, 0);
  EXPECT_FALSE(ProcessIdExists(none));
  EXPECT_FALSE(KillProcessById(none));
  EXPECT_EQ(none, -1);
  EXPECT_EQ(GetOwnProcessId(), platform::OwnProcessId());
}

}  // namespace
}  // namespace zuvola
