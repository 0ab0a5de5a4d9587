#include "pdftool/detail/content_scan.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace zuvola::pdftool::detail {
namespace {

bool IsWhite(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }

bool IsDelimiter(char c) {
  return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' || c == '/' ||
         c == '%';
}

bool IsRegular(char c) { return !IsWhite(c) && !IsDelimiter(c); }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The position after the inline image's data: after "EI" standing alone following white space. The data may hold
// those bytes by chance, which a reader takes for the end as well.
std::size_t SkipInlineImage(std::string_view content, std::size_t at) {
  // The image's dictionary runs up to the "ID" operator, followed by one white-space byte and the data.
  while (at + 1 < content.size()) {
    if (content[at] == 'I' && content[at + 1] == 'D' && (at == 0 || IsWhite(content[at - 1])) &&
        (at + 2 >= content.size() || IsWhite(content[at + 2]))) {
      at += 3;
      break;
    }
    ++at;
  }
  while (at + 1 < content.size()) {
    if (IsWhite(content[at]) && content[at + 1] == 'E' && at + 2 < content.size() && content[at + 2] == 'I' &&
        (at + 3 >= content.size() || !IsRegular(content[at + 3]))) {
      return at + 3;
    }
    ++at;
  }
  return content.size();
}


// The bytes of the literal string that starts at `at`, which is moved past its closing parenthesis: balanced
// parentheses, a backslash escaping the next byte or starting an octal code, a line end after a backslash skipped.
std::string LiteralString(std::string_view content, std::size_t& at) {
  std::string bytes;
  int depth = 0;
  const std::size_t end = content.size();
  for (; at < end; ++at) {
    char c = content[at];
    if (c == '\\' && at + 1 < end) {
      char next = content[++at];
      switch (next) {
        case 'n': bytes += '\n'; break;
        case 'r': bytes += '\r'; break;
        case 't': bytes += '\t'; break;
        case 'b': bytes += '\b'; break;
        case 'f': bytes += '\f'; break;
        case '\r':
          if (at + 1 < end && content[at + 1] == '\n') ++at;
          break;
        case '\n': break;
        default:
          if (next >= '0' && next <= '7') {
            int value = next - '0';
            for (int digits = 1; digits < 3 && at + 1 < end && content[at + 1] >= '0' && content[at + 1] <= '7';
                 ++digits) {
              value = value * 8 + (content[++at] - '0');
            }
            bytes += static_cast<char>(value & 0xFF);
          } else {
            bytes += next;
          }
      }
      continue;
    }
    if (c == '(' && depth++ == 0) continue;
    if (c == ')' && --depth == 0) {
      ++at;
      break;
    }
    bytes += c;
  }
  return bytes;
}

}  // namespace

// The bytes of the hexadecimal string that starts at `at`, which is moved past its closing bracket; white space
// between the digits is passed over and a last odd digit is followed by 0.
std::string ReadHexString(std::string_view content, std::size_t& at) {
  std::string bytes;
  int high = -1;
  for (++at; at < content.size() && content[at] != '>'; ++at) {
    int value = HexValue(content[at]);
    if (value < 0) continue;
    if (high < 0) {
      high = value;
    } else {
      bytes += static_cast<char>(high * 16 + value);
      high = -1;
    }
  }
  if (high >= 0) bytes += static_cast<char>(high * 16);
  ++at;
  return bytes;
}

void ScanContent(std::string_view content, const std::function<void(ContentEvent, std::string_view)>& seen) {
  std::string lastName;  // the last name operand since the last operator
  bool haveName = false;
  std::vector<std::string> strings;  // the strings among the operands since the last operator
  std::size_t at = 0;
  const std::size_t end = content.size();
  while (at < end) {
    char c = content[at];
    if (IsWhite(c)) {
      ++at;
    } else if (c == '%') {
      while (at < end && content[at] != '\n' && content[at] != '\r') ++at;
    } else if (c == '(') {
      strings.push_back(LiteralString(content, at));
    } else if (c == '<') {
      if (at + 1 < end && content[at + 1] == '<') {
        at += 2;
      } else {
        strings.push_back(ReadHexString(content, at));
      }
    } else if (c == '/') {
      lastName.clear();
      for (++at; at < end && IsRegular(content[at]); ++at) {
        int high = 0, low = 0;
        if (content[at] == '#' && at + 2 < end && (high = HexValue(content[at + 1])) >= 0 &&
            (low = HexValue(content[at + 2])) >= 0) {
          lastName += static_cast<char>(high * 16 + low);
          at += 2;
        } else {
          lastName += content[at];
        }
      }
      haveName = true;
    } else if (IsDelimiter(c)) {
      ++at;  // ">", ">>", "[", "]", "{", "}" or a stray ")"
    } else {
      std::size_t start = at;
      while (at < end && IsRegular(content[at])) ++at;
      std::string_view token = content.substr(start, at - start);
      // Numbers and the keywords true, false and null are operands; anything else is an operator.
      if (token.find_first_not_of("0123456789+-.") == std::string_view::npos || token == "true" ||
          token == "false" || token == "null") {
        continue;
      }
      if (token == "Tj" || token == "TJ" || token == "'" || token == "\"") {
        for (const std::string& shown : strings) seen(ContentEvent::kText, shown);
      } else if (token == "q") {
        seen(ContentEvent::kSave, {});
      } else if (token == "Q") {
        seen(ContentEvent::kRestore, {});
      } else if (token == "BI") {
        seen(ContentEvent::kInlineImage, {});
        at = SkipInlineImage(content, at);
      } else if (token == "Do" && haveName) {
        seen(ContentEvent::kDraw, lastName);
      } else if (token == "Tf" && haveName) {
        seen(ContentEvent::kFont, lastName);
      }
      haveName = false;
      strings.clear();
    }
  }
}

}  // namespace zuvola::pdftool::detail
