#include "pdftool/detail/content_scan.h"

#include <cstdlib>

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

}  // namespace

void ScanContent(std::string_view content, const std::function<void(ContentEvent, std::string_view)>& seen) {
  std::string lastName;  // the last name operand since the last operator
  bool haveName = false;
  std::size_t at = 0;
  const std::size_t end = content.size();
  while (at < end) {
    char c = content[at];
    if (IsWhite(c)) {
      ++at;
    } else if (c == '%') {
      while (at < end && content[at] != '\n' && content[at] != '\r') ++at;
    } else if (c == '(') {
      // A literal string: balanced parentheses, a backslash escaping the next byte.
      int depth = 0;
      for (; at < end; ++at) {
        if (content[at] == '\\') {
          ++at;
        } else if (content[at] == '(') {
          ++depth;
        } else if (content[at] == ')' && --depth == 0) {
          ++at;
          break;
        }
      }
    } else if (c == '<') {
      if (at + 1 < end && content[at + 1] == '<') {
        at += 2;
      } else {
        while (at < end && content[at] != '>') ++at;
        ++at;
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
      if (token == "BI") {
        seen(ContentEvent::kInlineImage, {});
        at = SkipInlineImage(content, at);
      } else if (token == "Do" && haveName) {
        seen(ContentEvent::kDraw, lastName);
      } else if (token == "Tf" && haveName) {
        seen(ContentEvent::kFont, lastName);
      }
      haveName = false;
    }
  }
}

}  // namespace zuvola::pdftool::detail
