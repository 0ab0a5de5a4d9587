#include "updater/charset.h"

#include <gtest/gtest.h>

#include "heap_meter.h"

namespace zuvola {
namespace {

// "无须更新" in GBK.
const std::string kGbkNoUpdate = "\xCE\xDE\xD0\xEB\xB8\xFC\xD0\xC2";

TEST(UrlEncodeTest, EncodesBytesAsTheFlagsSay) {
  struct Case {
    std::string text;
    bool keepSafe;
    bool utf8;
    std::string expected;
  } cases[] = {
      {"\\up.exe", true, true, "%5Cup.exe"},
      {"a b", true, true, "a%20b"},
      {"a", false, false, "%61"},
      {"_~/-.", true, false, "%5F%7E%2F-."},
      {"无", true, true, "%E6%97%A0"},
      // Program text is UTF-8, so its own bytes are its UTF-8 bytes.
      {"无", true, false, "%E6%97%A0"},
      {"\n", true, true, "%0A"},
      {"", true, true, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(UrlEncode(c.text, c.keepSafe, c.utf8), c.expected) << c.text;
}

TEST(ConvertCharsetTest, ConvertsBetweenNamedCharsets) {
  // The defaults turn a UTF-8 answer into program text unchanged.
  EXPECT_EQ(ConvertCharset("无须更新"), "无须更新");
  EXPECT_EQ(ConvertCharset("无须更新", "UTF-8", "GBK"), kGbkNoUpdate);
  EXPECT_EQ(ConvertCharset(kGbkNoUpdate, "GBK"), "无须更新");
  EXPECT_EQ(ConvertCharset("ab", "UTF-8", "unicode"), std::string("a\0b\0", 4));
  EXPECT_EQ(ConvertCharset("ab", "UTF-8", "UTF-8", 1), "b");
  EXPECT_EQ(ConvertCharset(""), "");
  EXPECT_EQ(ConvertCharset("abc", "no-such-charset"), "");
}

TEST(ConvertCharsetTest, ReplacesWhatCannotBeDecodedOrEncoded) {
  // A stray continuation byte and a cut-off sequence in a UTF-8 answer.
  EXPECT_EQ(ConvertCharset("a\x80z"), "a\xEF\xBF\xBDz");
  EXPECT_EQ(ConvertCharset("ok\xE6\x97"), "ok\xEF\xBF\xBD");
  // A character that GBK cannot carry.
  EXPECT_EQ(ConvertCharset("a😀b", "UTF-8", "GBK"), "a?b");
  EXPECT_EQ(ValidProgramText("plain 文本"), "plain 文本");
}

TEST(ConvertCharsetTest, ALongTextTakesMemoryInProportionToItsOutput) {
  // Some 3 MB of text whose characters and undecodable bytes fall across every boundary of the conversion's
  // pieces.
  const std::string unit = "无须更新 ab\x80";
  const std::string decoded = "无须更新 ab\xEF\xBF\xBD";
  const std::string gbk = kGbkNoUpdate + " ab?";
  constexpr int kRepeats = 200000;
  std::string text, expectedText, expectedGbk;
  for (int i = 0; i < kRepeats; ++i) {
    text += unit;
    expectedText += decoded;
    expectedGbk += gbk;
  }
  struct Case {
    const char* to;
    const std::string& expected;
  } cases[] = {{"UTF-8", expectedText}, {"GBK", expectedGbk}};
  for (const Case& c : cases) {
    std::size_t before = testing::HeapBytesInUse();
    testing::ResetHeapPeak();
    std::string converted = ConvertCharset(text, "UTF-8", c.to);
    // The output grows as it is written, so at its worst it holds its old and its new room at once, some three
    // times the output; a conversion that sizes its buffers by the input takes many times the input.
    EXPECT_LT(testing::HeapPeakBytes() - before, 4 * c.expected.size()) << c.to;
    EXPECT_TRUE(converted == c.expected) << c.to;
  }
}

TEST(WideBytesTest, ConvertsWithTerminatorAndCount) {
  int count = -1;
  std::string wide = GbkToWideBytes("abc", count);
  EXPECT_EQ(wide, std::string("a\0b\0c\0\0\0", 8));
  EXPECT_EQ(count, 3);

  count = -1;
  EXPECT_EQ(GbkToWideBytes("", count), "");
  EXPECT_EQ(count, -1);
  EXPECT_EQ(Utf8ToWideBytes(std::string("无\0tail", 8), count), std::string("\xE0\x65\0\0", 4));
  EXPECT_EQ(count, 1);

  EXPECT_EQ(WideBytesToGbk(std::string("a\0b\0\0\0c\0", 8)), "ab");
  EXPECT_EQ(WideBytesToGbk(""), "");
  EXPECT_EQ(Utf8BytesToGbkText("无须"), "无须");
  EXPECT_EQ(MultiByteToWideBytes(kGbkNoUpdate.substr(0, 2), 936), std::string("\xE0\x65\0\0", 4));
  EXPECT_EQ(WideBytesToMultiByte(std::string("\xE0\x65\0\0", 4), 936), kGbkNoUpdate.substr(0, 2));
  EXPECT_EQ(UnicodeBytesToText(std::string("\xE0\x65\x7B\x98", 4)), "无须");
  EXPECT_EQ(UnicodeBytesToText(""), "");
}

TEST(UnescapeUnicodeTextTest, DecodesEscapesAndKeepsTheRest) {
  struct Case {
    std::string text;
    std::string expected;
  } cases[] = {
      {"\\u65e0\\u987b", "无须"},
      {"%u65E0%u987B更新", "无须更新"},
      {"line\r\nnext", "line\r\nnext"},
      {"100%ok", "100%ok"},
      {"%41%42", "AB"},
      {"\\U65e0 \\u65e \\x", "\\U65e0 \\u65e \\x"},
      {"\\ud83d\\ude00", "😀"},
      {"\\ud83d alone", "\xEF\xBF\xBD alone"},
      {"\"quoted\"", "\"quoted\""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(UnescapeUnicodeText(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace zuvola
