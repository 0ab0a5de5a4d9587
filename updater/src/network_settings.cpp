/*
 * Keeps one process-wide copy of the updater's network settings, guarded by a mutex. The first
 * CurrentNetworkSettings reads it from the program's settings, and UseNetworkSettings replaces it
 * at any time; callers receive copies.
 */
#include "updater/network_settings.h"

#include <mutex>
#include <optional>

#include "platform/settings.h"

namespace zuvola {
namespace {

// The default server address lies under a name that is reserved never to resolve, so an unconfigured updater
// reaches nobody.
constexpr const char* kDefaultUpdateServer = "http://update-server.invalid";

std::mutex settingsMutex;
std::optional<NetworkSettings> settingsInForce;

NetworkSettings ReadNetworkSettings(const platform::Settings& settings) {
  NetworkSettings result;
  result.updateServer = settings.Get("update_server", kDefaultUpdateServer);
  while (!result.updateServer.empty() && result.updateServer.back() == '/') result.updateServer.pop_back();
  if (result.updateServer.empty()) result.updateServer = kDefaultUpdateServer;
  result.downloadToken = settings.Get("download_token", "");
  result.caFile = settings.Get("ca_file", "");
  return result;
}

}  // namespace

NetworkSettings CurrentNetworkSettings() {
  std::lock_guard<std::mutex> lock(settingsMutex);
  if (!settingsInForce) settingsInForce = ReadNetworkSettings(platform::Settings::Program());
  return *settingsInForce;
}

void UseNetworkSettings(const platform::Settings& settings) {
  // The settings are read before locking, so the mutex is held only for the assignment.
  NetworkSettings read = ReadNetworkSettings(settings);
  std::lock_guard<std::mutex> lock(settingsMutex);
  settingsInForce = std::move(read);
}

}  // namespace zuvola
