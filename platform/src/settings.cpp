/*
 * Reads key=value lines into a map that lookups serve from, and a missing or unreadable file gives
 * empty settings. Program loads the settings.ini beside the executable once, on first use.
 */
#include "platform/settings.h"

#include <fstream>

#include "platform/paths.h"

namespace platform {
namespace {

std::string Trim(const std::string& text) {
  const char* blanks = " \t\r\n";
  std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  std::size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

}  // namespace

Settings Settings::FromFile(const std::string& path) {
  Settings settings;
  std::ifstream in(path);
  std::string line;
  while (in && std::getline(in, line)) {
    std::string trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() == '#' || trimmed.front() == ';') continue;
    std::size_t equals = trimmed.find('=');
    if (equals == std::string::npos) continue;
    std::string key = Trim(trimmed.substr(0, equals));
    if (key.empty()) continue;
    // Only the first "=" splits the line, so a value may contain "=". A repeated key keeps its
    // last value.
    settings.values_[key] = Trim(trimmed.substr(equals + 1));
  }
  return settings;
}

const Settings& Settings::Program() {
  static const Settings settings = FromFile(ProgramFile("/settings.ini"));
  return settings;
}

std::string Settings::Get(const std::string& key, const std::string& fallback) const {
  auto found = values_.find(key);
  return found == values_.end() ? fallback : found->second;
}

bool Settings::Has(const std::string& key) const { return values_.count(key) != 0; }

}  // namespace platform
