#include "jobs/converters.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/paths.h"

namespace zuvola {
namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The converter's file beside the programs when it is there, else the first system program of the given names.
std::string LocateConverter(std::string_view fileName, std::initializer_list<std::string_view> systemNames) {
  std::string besidePrograms = platform::ProgramFolder() + "/" + std::string(fileName);
  if (IsExecutableFile(besidePrograms)) return besidePrograms;
  for (std::string_view name : systemNames) {
    std::string found = FindProgramOnPath(name);
    if (!found.empty()) return found;
  }
  return besidePrograms;
}

}  // namespace

std::string FindProgramOnPath(std::string_view name) {
  if (name.empty() || name.find('/') != std::string_view::npos) return {};
  const char* path = std::getenv("PATH");
  if (path == nullptr) return {};
  std::string_view folders(path);
  while (true) {
    std::size_t colon = folders.find(':');
    std::string_view folder = folders.substr(0, colon);
    // Only absolute folders count: the tool is started in its own folder, where a relative path would no longer
    // name it (an empty entry, the current folder, is relative too).
    if (folder.starts_with('/')) {
      std::string candidate = std::string(folder) + "/" + std::string(name);
      if (IsExecutableFile(candidate)) return candidate;
    }
    if (colon == std::string_view::npos) return {};
    folders.remove_prefix(colon + 1);
  }
}

std::string ConverterPath(Converter converter) {
  switch (converter) {
    case Converter::Ffmpeg:
      return LocateConverter("ffmpeg", {"ffmpeg"});
    case Converter::Magick:
      return LocateConverter("magick", {"magick", "convert"});
    case Converter::PdfTool:
      return LocateConverter("PdfTool", {});
  }
  return {};
}

}  // namespace zuvola
