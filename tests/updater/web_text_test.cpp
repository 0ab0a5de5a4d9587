/*
 * Tests the text helpers used by web requests: header normalising and splitting, Base64, and
 * cookie merging and listing.
 */
#include "updater/web_text.h"

#include <gtest/gtest.h>

namespace zuvola {
namespace {

TEST(HeaderTextTest, NormalizesNamesAndDropsLinesWithoutColon) {
  // Each hyphen-separated part of a name is capitalised, and lines without a colon and empty lines
  // are dropped. No CRLF trails the result, and a leading digit or non-ASCII letter is left as it
  // is.
  EXPECT_EQ(NormalizeHeaderText("x-my-header: v"), "X-My-Header: v");
  EXPECT_EQ(NormalizeHeaderText("content-type: a-b\r\nno colon here\r\nuser-agent:UA\r\n"),
            "Content-Type: a-b\r\nUser-Agent:UA");
  EXPECT_EQ(NormalizeHeaderText("\r\nAccept: */*"), "Accept: */*");
  EXPECT_EQ(NormalizeHeaderText("1a: x"), "1a: x");
  EXPECT_EQ(CapitalizeFirstLetter("éa"), "éa");
}

TEST(HeaderTextTest, NameValueAndTextBefore) {
  EXPECT_EQ(HeaderNameOf("  Name : value: more "), "Name");
  EXPECT_EQ(HeaderValueOf("  Name : value: more "), "value: more");
  EXPECT_EQ(HeaderNameOf("token=abcd"), "");
  EXPECT_EQ(HeaderValueOf("token=abcd"), "");
  EXPECT_EQ(TextBeforeFirstB("a:b:c", ":"), "a");
  // A start index and a case-insensitive flag are optional, and a separator that is not found
  // gives "".
  EXPECT_EQ(TextBeforeFirstB("a:b:c", ":", 3), "a:b");
  EXPECT_EQ(TextBeforeFirstB("aXbxc", "x", 0, true), "a");
  EXPECT_EQ(TextBeforeFirstB("abc", ":"), "");
  EXPECT_EQ(TextBetweenB("Set-Cookie: a=1; path=/", "Set-Cookie:", ";"), " a=1");
}

TEST(Base64Test, EncodesWithPadding) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"user:pass", "dXNlcjpwYXNz"}};
  for (const Case& c : cases) EXPECT_EQ(Base64Encode(c.in), c.out) << c.in;
  EXPECT_EQ(Base64Encode(std::string("\xFF\0", 2)), "/wA=");
}

TEST(CookieTextTest, MergeLetsNewValuesWinAndDropsDeleted) {
  std::string old = "a=1; c=3";
  // MergeCookies rewrites its first argument in place: new values win, a value of deleted removes
  // the cookie, blanks around names and values go, and repeated pairs collapse.
  EXPECT_EQ(MergeCookies(old, "a=2; d=deleted"), "a=2; c=3");
  EXPECT_EQ(old, "a=2; c=3");

  std::string spaced = " x = 1 ; y=2";
  EXPECT_EQ(MergeCookies(spaced, ""), "x=1; y=2");
  std::string none;
  EXPECT_EQ(MergeCookies(none, "s=1; s=1; t=2"), "s=1; t=2");
  std::string empty;
  EXPECT_EQ(MergeCookies(empty, ""), "");
}

TEST(CookieTextTest, ListHelpers) {
  std::vector<std::string> list = {"a=1", " b =2", "c"};
  EXPECT_TRUE(CookieListHasName(list, "b"));
  EXPECT_TRUE(CookieListHasName(list, "c"));
  EXPECT_FALSE(CookieListHasName(list, "A"));
  // IndexOfCookieName counts from 1, so c, third in the list, gives 3. Names are case-sensitive,
  // and a missing one gives -1.
  EXPECT_EQ(IndexOfCookieName(list, "c"), 3);
  EXPECT_EQ(IndexOfCookieName(list, "C"), -1);
  EXPECT_EQ(CookieNameOf(" n = v=w"), "n");

  std::vector<std::string> characters;
  // A UTF-8 character and a CRLF pair each count as one unit.
  EXPECT_EQ(SplitTextToArray("a无\r\nb", characters), 4);
  EXPECT_EQ(characters, (std::vector<std::string>{"a", "无", "\r\n", "b"}));
  // With false the text is split into characters and repeats are dropped; with true it is split at
  // the separator.
  EXPECT_EQ(SplitCookieText("abca无无", ",", false), "a,b,c,无");
  EXPECT_EQ(SplitCookieText("x; y; x", "; ", true), "x; y");
}

}  // namespace
}  // namespace zuvola
