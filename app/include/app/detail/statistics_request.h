// The one background request of the statistics page.
#pragma once

#include <string>

namespace zuvola::detail {

// Starts one GET of address on a thread of its own and returns at once; an empty address makes no request. The
// answer is dropped and failures are silent.
void FetchStatisticsPageInBackground(const std::string& address);

}  // namespace zuvola::detail
