// Sets the environment every test program runs in before any test starts.
//
// ctest hands a discovered test its environment through one list-valued property, and that list does not survive
// the discovery step intact, so the environment is compiled into each test program instead. The build gives it as
// "NAME=value" entries separated by "|": first the defaults (the offscreen display, the program folder), which an
// outer environment may override, then the test's own entries, which always apply.
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void ApplyEntries(std::string_view entries, bool overwrite) {
  while (!entries.empty()) {
    std::size_t bar = entries.find('|');
    std::string_view entry = entries.substr(0, bar);
    std::size_t equals = entry.find('=');
    if (equals != std::string_view::npos && equals > 0) {
      setenv(std::string(entry.substr(0, equals)).c_str(), std::string(entry.substr(equals + 1)).c_str(),
             overwrite ? 1 : 0);
    }
    if (bar == std::string_view::npos) break;
    entries.remove_prefix(bar + 1);
  }
}

const bool applied = [] {
  ApplyEntries(ZUVOLA_TEST_DEFAULT_ENVIRONMENT, false);
  ApplyEntries(ZUVOLA_TEST_ENVIRONMENT, true);
  return true;
}();

}  // namespace
