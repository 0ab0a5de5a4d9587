/*
 * Tests the platform file helpers: Windows-style wildcard matching that ignores case, listing one
 * folder with Windows-like attribute bits, a recursive walk that its visitor can stop, and reading
 * and writing whole files. The folder and file tests each build their own ScratchFolder with
 * WriteWholeFile and CreateFolders. They then check what ListFolder, WalkFolder, FileAttributesOf,
 * FileSize and ReadWholeFile report, both for paths that exist and for missing ones.
 */
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/paths.h"
#include "test_support.h"

namespace platform {
namespace {

using testing::ScratchFolder;

TEST(MatchesPattern, MatchesWindowsPatternsWithoutRegardToCase) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  };
  // "*" matches an empty name and "?" matches exactly one character. For "abcbc" against "a*bc",
  // the first "bc" leaves text over, so the star must stretch further.
  const Case cases[] = {
      {"CLIP.MP4", "*.MP4", true},   {"clip2.mp4", "*.MP4", true}, {"clip.mp4.txt", "*.mp4", false},
      {"a.jpeg", "*.jpg", false},    {"a.JPG", "*.jpg", true},     {"README", "*.*", true},
      {"a", "?", true},              {"ab", "?", false},           {"视频.mp4", "*.mp4", true},
      {"x", "*", true},              {"", "*", true},              {"abc", "a*c", true},
      {"abcbc", "a*bc", true},       {"ab", "a*bc", false},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchesPattern(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
}

TEST(Files, ListsOneFolderByPatternWithAttributes) {
  ScratchFolder scratch;
  const std::string& root = scratch.path();
  for (const char* name : {"c.mp4", "A.MP4", "b.avi", ".hidden.mp4"}) ASSERT_TRUE(WriteWholeFile(root + "/" + name, "12345"));
  ASSERT_TRUE(CreateFolders(root + "/sub.mp4/deeper"));
  ASSERT_TRUE(WriteWholeFile(root + "/sub.mp4/inner.mp4", "x"));
  chmod((root + "/c.mp4").c_str(), 0444);

  std::vector<FileEntry> entries = ListFolder(root, "*.mp4");
  std::vector<std::string> names;
  for (const FileEntry& entry : entries) names.push_back(entry.name);
  // Matching ignores case, so A.MP4 is listed and b.avi is not. The folder sub.mp4 is listed as an
  // entry, but inner.mp4 inside it is not, because only one level is read. The dot file is
  // included.
  EXPECT_EQ(names, (std::vector<std::string>{".hidden.mp4", "A.MP4", "c.mp4", "sub.mp4"}));

  EXPECT_EQ(entries[0].attributes & kAttributeHidden, kAttributeHidden);
  // A plain file carries only the archive bit, and its size is the 5 bytes written.
  EXPECT_EQ(entries[1].attributes, kAttributeArchive);
  EXPECT_EQ(entries[1].size, 5);
  EXPECT_EQ(entries[1].path, root + "/A.MP4");
  EXPECT_TRUE(entries[3].IsDirectory());
  EXPECT_EQ(entries[3].attributes & kAttributeArchive, 0u);
  // Root may write anything, so the read-only bit is only checked for other users.
  if (geteuid() != 0) {
    EXPECT_NE(entries[2].attributes & kAttributeReadOnly, 0u);
  }

  // A missing folder gives an empty list, and a missing path gives attributes of 0.
  EXPECT_TRUE(ListFolder(root + "/missing", "*").empty());
  EXPECT_EQ(FileAttributesOf(root + "/missing"), 0u);
}

TEST(Files, WalksATreeRecursively) {
  ScratchFolder scratch;
  const std::string& root = scratch.path();
  ASSERT_TRUE(CreateFolders(root + "/a/b"));
  ASSERT_TRUE(WriteWholeFile(root + "/a/b/x.pdf", ""));
  ASSERT_TRUE(WriteWholeFile(root + "/a/y.PDF", ""));
  ASSERT_TRUE(WriteWholeFile(root + "/z.txt", ""));

  std::vector<std::string> found;
  WalkFolder(root, "*.pdf", [&](const FileEntry& entry) {
    // Paths are taken relative to root. y.PDF matches "*.pdf" regardless of case, and z.txt does
    // not.
    found.push_back(entry.path.substr(root.size()));
    return true;
  });
  EXPECT_EQ(found, (std::vector<std::string>{"/a/b/x.pdf", "/a/y.PDF"}));

  int visited = 0;
  // Returning false stops the walk, so the visit where visited reaches 2 is the last one.
  WalkFolder(root, "*", [&](const FileEntry&) { return ++visited < 2; });
  EXPECT_EQ(visited, 2);  // the visitor stopped the walk
}

TEST(Files, ReadsAndWritesWholeFiles) {
  ScratchFolder scratch;
  std::string path = scratch.path() + "/数据.bin";
  // The bytes hold a zero byte and a CR LF pair, so they must come back unchanged and at full
  // length.
  std::string bytes("a\0b\r\n", 5);
  ASSERT_TRUE(WriteWholeFile(path, bytes));
  std::string back;
  ASSERT_TRUE(ReadWholeFile(path, back));
  EXPECT_EQ(back, bytes);
  EXPECT_EQ(FileSize(path), 5);
  EXPECT_FALSE(ReadWholeFile(scratch.path() + "/none", back));
  EXPECT_EQ(FileSize(scratch.path() + "/none"), -1);
  // Writing into a folder that does not exist fails instead of creating it.
  EXPECT_FALSE(WriteWholeFile(scratch.path() + "/no/such/folder/x", "x"));
}

}  // namespace
}  // namespace platform
