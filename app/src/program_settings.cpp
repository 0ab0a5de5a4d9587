#include "app/program_settings.h"

#include "platform/settings.h"

namespace zuvola {

std::string ApplicationKey() { return platform::Settings::Program().Get("application_key"); }

std::string StatisticsPageAddress() { return platform::Settings::Program().Get("statistics_address"); }

std::string LatestVersionText(const std::string& programVersion) {
  return platform::Settings::Program().Get("latest_version", programVersion);
}

bool MayRunOutdated() {
  std::string value = platform::Settings::Program().Get("may_run_outdated");
  return value == "1" || value == "true" || value == "yes";
}

}  // namespace zuvola
