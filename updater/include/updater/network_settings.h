// The updater's network settings, read from "settings.ini" beside the programs (see updater/SETTINGS.md).
#pragma once

#include <string>

namespace platform {
class Settings;
}

namespace zuvola {

struct NetworkSettings {
  // The update server's base address: scheme and host, no trailing "/".
  std::string updateServer;
  // The access value that follows "token=" in a download's header text.
  std::string downloadToken;
  // A PEM file of certificate authorities that HTTPS requests trust instead of the system's bundle; "" keeps the
  // system's.
  std::string caFile;
};

// The settings in force: those of the program's settings.ini unless UseNetworkSettings replaced them.
NetworkSettings CurrentNetworkSettings();

// Replaces the settings in force with those read from the given settings (missing keys take their defaults).
void UseNetworkSettings(const platform::Settings& settings);

}  // namespace zuvola
