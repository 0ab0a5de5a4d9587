#include "common/text_helpers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/paths.h"

namespace zuvola {
namespace {

TEST(FileNameFromPath, TakesTheLastComponent) {
  struct Case {
    const char* path;
    const char* withExtension;
    const char* withoutExtension;
  };
  const Case cases[] = {
      {"/v/clip.mp4", "clip.mp4", "clip"},
      {"/v/a.b.jpg", "a.b.jpg", "a.b"},
      {"/v/README", "README", "README"},
      {"/v/", "", ""},
      {"/v.d/file", "file", "file"},
      {"视频 1.MP4", "视频 1.MP4", "视频 1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileNameFromPath(c.path, true), c.withExtension) << c.path;
    EXPECT_EQ(FileNameFromPath(c.path), c.withoutExtension) << c.path;
  }
}

TEST(FileExtensionOf, KeepsTheDotAndTheCase) {
  EXPECT_EQ(FileExtensionOf("/v/clip.MP4"), ".MP4");
  EXPECT_EQ(FileExtensionOf("/v.d/file"), "");
  EXPECT_EQ(FileExtensionOf("/v/a.b.jpg"), ".jpg");
  EXPECT_EQ(FileExtensionOf(""), "");
}

TEST(FormatSizeText, WritesOneUnitWithTwoDecimalsAtMost) {
  struct Case {
    double bytes;
    const char* text;
  };
  const Case cases[] = {
      {0, "0 B"},
      {1000, "1000 B"},
      {1023, "1023 B"},
      {1024, "1 KB"},  // each boundary takes the larger unit
      {1025, "1 KB"},
      {1536, "1.5 KB"},
      {1048575, "1024 KB"},  // rounding may carry to 1024 of a unit
      {1048576, "1 MB"},
      {1048577, "1 MB"},
      {1500000, "1.43 MB"},
      {123456789, "117.74 MB"},
      {1073741824, "1 GB"},
      {5.0 * 1073741824, "5 GB"},
      {-1024, "-1024 B"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatSizeText(c.bytes), c.text) << c.bytes;
}

// True when id has the form "XXXXXXXX-XXXX-xxxx-XXXX-XXXXXXXXXXXX": "X" an upper-case hexadecimal digit, "x" a
// lower-case one, "-" itself.
bool HasGuidForm(const std::string& id) {
  constexpr std::string_view form = "XXXXXXXX-XXXX-xxxx-XXXX-XXXXXXXXXXXX";
  if (id.size() != form.size()) return false;
  for (std::size_t i = 0; i < form.size(); ++i) {
    char c = id[i];
    bool digit = c >= '0' && c <= '9';
    bool fits = form[i] == 'X'   ? digit || (c >= 'A' && c <= 'F')
                : form[i] == 'x' ? digit || (c >= 'a' && c <= 'f')
                                 : c == form[i];
    if (!fits) return false;
  }
  return true;
}

TEST(NewItemId, GivesDistinctGuidTexts) {
  // The form check itself turns away a lower-case digit where upper case belongs, and a missing dash.
  ASSERT_TRUE(HasGuidForm("0123ABCD-4567-89ab-CDEF-0123456789AB"));
  ASSERT_FALSE(HasGuidForm("0123aBCD-4567-89ab-CDEF-0123456789AB"));
  ASSERT_FALSE(HasGuidForm("0123ABCD-4567-89ab-CDEF00123456789AB"));
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    std::string id = NewItemId();
    ASSERT_EQ(id.size(), 36u);
    EXPECT_TRUE(HasGuidForm(id)) << id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 200u);
}

TEST(FileSizeInKiB, RoundsUpAndCountsLargeFilesInFull) {
  std::string folder = platform::TempFolder() + "zuvola-kib-" + std::to_string(getpid());
  ASSERT_TRUE(platform::CreateFolders(folder));
  struct Case {
    std::int64_t bytes;
    std::int64_t kib;
  };
  // The 3 GiB file is sparse, so it costs no disk space; it shows that sizes past 32 bits are counted in full.
  const Case cases[] = {{0, 0}, {1, 1}, {1024, 1}, {1025, 2}, {3LL << 30, 3LL << 20}};
  for (const Case& c : cases) {
    std::string path = folder + "/f" + std::to_string(c.bytes);
    { std::ofstream touch(path); }
    ASSERT_EQ(truncate(path.c_str(), c.bytes), 0);
    EXPECT_EQ(FileSizeInKiB(path), c.kib) << c.bytes;
    unlink(path.c_str());
  }
  EXPECT_EQ(FileSizeInKiB(folder + "/missing"), -1);
  rmdir(folder.c_str());
}

TEST(TextBetween, CutsBetweenTwoDelimiters) {
  const std::string probe = "  Duration: 00:00:05.00, start: 0.000000";
  EXPECT_EQ(TextBetween(probe, "Duration: ", ", start:"), "00:00:05.00");
  EXPECT_EQ(TextBetween(", start: 0", "Duration: ", ", start:"), "");
  EXPECT_EQ(TextBetween("Duration: 1", "Duration: ", ", start:"), "");
  EXPECT_EQ(TextBetween("a[1]b[2]", "[", "]", 4), "2");  // the search starts at the 1-based position
  EXPECT_EQ(TextBetween("a[1]", "[", "]", 99), "");
  EXPECT_EQ(TextBetween("KEY=\"v\"", "key=#引号", "#引号", 0, true), "v");
  EXPECT_EQ(TextBetween("KEY=\"v\"", "key=#引号", "#引号"), "");  // case counts unless told otherwise
}

}  // namespace
}  // namespace zuvola
