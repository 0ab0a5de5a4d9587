// The programs' settings: "settings.ini" beside the programs.
//
// The file holds lines of key=value. Blank lines and lines that start with "#" or ";" are ignored, blanks around keys
// and values are trimmed, and a later line wins over an earlier one with the same key. Every key is optional: each
// caller gives the default that applies when the file or the key is missing.
#pragma once

#include <map>
#include <string>

namespace platform {

class Settings {
 public:
  // Reads a settings file; a missing or unreadable file gives no entries.
  static Settings FromFile(const std::string& path);
  // The settings of the running program: ProgramFolder() + "/settings.ini", read once and kept.
  static const Settings& Program();

  std::string Get(const std::string& key, const std::string& fallback = {}) const;
  bool Has(const std::string& key) const;

 private:
  std::map<std::string, std::string> values_;
};

}  // namespace platform
