#include "platform/command_line.h"

#include <gtest/gtest.h>

#include <random>

namespace platform {
namespace {

using Arguments = std::vector<std::string>;

TEST(SplitCommandLine, FollowsTheWindowsRules) {
  struct Case {
    const char* line;
    Arguments expected;
  };
  const Case cases[] = {
      // A line that starts with a blank has an empty program name (the video and PDF lines).
      {" -y -i \"a b.mp4\"", {"", "-y", "-i", "a b.mp4"}},
      {"convert \"in.jpg\" -quality 75 \"out.jpg\"", {"convert", "in.jpg", "-quality", "75", "out.jpg"}},
      {"\"C:\\Program Files\\x.exe\" a", {"C:\\Program Files\\x.exe", "a"}},
      {"p a\\\\b", {"p", "a\\\\b"}},                 // backslashes not before a quote stay as they are
      {"p a\\\"b", {"p", "a\"b"}},                   // \" is a literal quote
      {"p a\\\\\"b c\"", {"p", "a\\b c"}},           // 2n backslashes + quote: n backslashes, quote toggles
      {"p a\\\\\\\"b", {"p", "a\\\"b"}},             // 2n+1 backslashes + quote: n backslashes, literal quote
      {"p \"a\"\"b\"", {"p", "a\"b"}},               // a doubled quote inside quotes is one quote
      {"p \"\"", {"p", ""}},                         // an empty quoted argument is kept
      {"p \t a   b\t", {"p", "a", "b"}},             // runs of blanks and tabs separate
      {"p \"中文 路径/视频.mp4\"", {"p", "中文 路径/视频.mp4"}},
      {"", {""}},
      {"\"pro gram\"x y", {"pro gramx", "y"}},       // the program name: quotes only toggle
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitCommandLine(c.line), c.expected) << "line: " << c.line;
  }
}

// Every argument a builder quotes must come back exactly, so that no byte of a file name can split it or turn it
// into an option of the converter.
void ExpectRoundTrip(const Arguments& arguments) {
  std::string line = "tool";
  for (const std::string& argument : arguments) line += " " + QuoteArgument(argument);
  Arguments expected = {"tool"};
  expected.insert(expected.end(), arguments.begin(), arguments.end());
  ASSERT_EQ(SplitCommandLine(line), expected) << "line: " << line;
}

TEST(QuoteArgument, RoundTripsAGeneratedTable) {
  const std::string pieces[] = {"", "a", " ", "\t", "\"", "\\", "\\\\", "\\\"", "\"\"", "-", "--x", "中", "é", "'", "$", "*", ";|&"};
  Arguments arguments;
  for (const std::string& first : pieces) {
    for (const std::string& second : pieces) {
      for (const std::string& third : pieces) arguments.push_back(first + second + third);
    }
  }
  ExpectRoundTrip(arguments);
}

TEST(QuoteArgument, RoundTripsRandomFileNames) {
  std::mt19937 random(20261214);
  // Every byte a Linux file name may hold except "/" and the zero byte, with the troublesome ones made frequent.
  std::string alphabet;
  for (int byte = 1; byte < 256; ++byte) {
    if (byte != '/') alphabet += static_cast<char>(byte);
  }
  const std::string frequent = "\"\\ \t-";
  for (int round = 0; round < 2000; ++round) {
    Arguments arguments;
    int count = 1 + static_cast<int>(random() % 4);
    for (int a = 0; a < count; ++a) {
      std::string argument;
      int length = static_cast<int>(random() % 24);
      for (int i = 0; i < length; ++i) {
        argument += (random() % 2 == 0) ? frequent[random() % frequent.size()] : alphabet[random() % alphabet.size()];
      }
      arguments.push_back(argument);
    }
    ExpectRoundTrip(arguments);
  }
}

TEST(QuotePathArgument, KeepsALeadingDashFromBecomingAnOption) {
  EXPECT_EQ(SplitCommandLine("t " + QuotePathArgument("-y.mp4"))[1], "./-y.mp4");
  EXPECT_EQ(SplitCommandLine("t " + QuotePathArgument("/v/-y.mp4"))[1], "/v/-y.mp4");
}

}  // namespace
}  // namespace platform
