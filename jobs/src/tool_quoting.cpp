#include "jobs/tool_quoting.h"

#include "common/text_helpers.h"
#include "platform/command_line.h"

namespace zuvola {
namespace {

// True for a relative path that a converter would take for a list file, a command to pipe through, or a protocol or
// format prefix. The leading "-" is left to platform::QuotePathArgument, which guards it for every converter.
bool ReadsAsSomethingElse(std::string_view path) {
  if (path.empty() || path.front() == '/') return false;
  if (path.front() == '@' || path.front() == '|') return true;
  std::string_view firstComponent = path.substr(0, path.find('/'));
  return firstComponent.find(':') != std::string_view::npos;
}

}  // namespace

std::string QuoteConverterPath(Converter converter, std::string_view path, PathRole role) {
  std::string operand = ReadsAsSomethingElse(path) ? "./" + std::string(path) : std::string(path);
  if (converter == Converter::Magick && role == PathRole::Output) operand = ReplaceAll(operand, "%", "%%");
  return platform::QuotePathArgument(operand);
}

}  // namespace zuvola
