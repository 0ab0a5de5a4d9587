#include "app/program_settings.h"

#include "platform/settings.h"

namespace zuvola {

std::string ApplicationKey() { return platform::Settings::Program().Get("application_key"); }

std::string StatisticsPageAddress() { return platform::Settings::Program().Get("statistics_address"); }

std::string LatestVersionText(const std::string& programVersion) {
  // A key left without a value ("latest_version=") configures no version, as a missing key does; compared as it
  // stands, the empty text would differ from every version and refuse the program its start.
  std::string latest = platform::Settings::Program().Get("latest_version");
  return latest.empty() ? programVersion : latest;
}

bool MayRunOutdated() {
  std::string value = platform::Settings::Program().Get("may_run_outdated");
  return value == "1" || value == "true" || value == "yes";
}

}  // namespace zuvola
