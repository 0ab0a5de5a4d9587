// The kit's text conversions and the helpers over them.
#include <gtest/gtest.h>

#include "common/wide_text.h"
#include "kit_test_support.h"

namespace zuvola::kit_test {
namespace {

TEST(KitText, ConversionsFollowTheWindowsLengthRules) {
  // With -1 the terminator is taken and counted; with a length it is not.
  EXPECT_EQ(XC_AnsiToUnicode("信息", -1, nullptr, 0), 3);
  EXPECT_EQ(XC_AnsiToUnicode("信息", 3, nullptr, 0), 1);
  EXPECT_EQ(XC_UnicodeToAnsi(u"信息", -1, nullptr, 0), 7);
  char16_t wide[3];
  EXPECT_EQ(XC_AnsiToUnicode("信息", -1, wide, 3), 3);
  EXPECT_EQ(std::u16string(wide), u"信息");
  // A buffer too small gives 0.
  EXPECT_EQ(XC_AnsiToUnicode("信息", -1, wide, 2), 0);
  char narrow[4];
  EXPECT_EQ(XC_UnicodeToAnsi(u"信息", -1, narrow, 4), 0);
  // Text outside the basic plane travels as a surrogate pair and back.
  EXPECT_EQ(XC_AnsiToUnicode("\xF0\x9F\x98\x80", -1, nullptr, 0), 3);
  EXPECT_STREQ(XC_wtoa(u"\U0001F600"), "\xF0\x9F\x98\x80");
  // Malformed input becomes U+FFFD instead of being dropped or misread.
  EXPECT_EQ(AnsiToWide("a\xFF" "b"), u"a\uFFFDb");
  EXPECT_STREQ(XC_wtoa(nullptr), "");
}

TEST(KitText, AnsiToWideAndBackKeepTheText) {
  const char* texts[] = {"", "等待压缩", "正在工作中，请稍后o(*￣︶￣*)o", "D:/v/clip.mp4"};
  for (const char* text : texts) {
    std::u16string wide = AnsiToWide(text);
    EXPECT_EQ(wide.c_str()[wide.size()], u'\0');
    EXPECT_EQ(WideToAnsi(wide.c_str()), text);
  }
  EXPECT_EQ(WideToAnsi(nullptr), "");
}

}  // namespace
}  // namespace zuvola::kit_test
