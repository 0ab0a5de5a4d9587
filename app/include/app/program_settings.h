// The values Zuvola reads from settings.ini beside the programs (see app/SETTINGS.md).
#pragma once

#include <string>

namespace zuvola {

// The application key handed to the updater; "" when unset.
std::string ApplicationKey();
// The address of the statistics page fetched once at every start; "" (no request) when unset.
std::string StatisticsPageAddress();
// The version text of the newest release; the program's own version when unset, so that no update is started.
std::string LatestVersionText(const std::string& programVersion);
// Whether an outdated version may still be used; false when unset.
bool MayRunOutdated();

}  // namespace zuvola
