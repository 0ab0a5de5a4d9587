// Sets the environment every test program runs in before any test starts.
//
// ctest hands a discovered test its environment through one list-valued property, and that list does not survive
// the discovery step intact, so the environment is compiled into each test program instead. The build gives it as
// "NAME=value" entries separated by "|": first the defaults (the offscreen display, the program folder), which an
// outer environment may override, then the test's own entries, which always apply.
//
// Between the two, the program gets a home of its own: HOME and the configuration, cache, data and runtime folders
// point into a fresh folder under the temporary folder, removed again when the program ends. Qt, fontconfig and the
// window manager a test starts write their settings and caches there, so a test run leaves the user's own home as
// it found it. Every test program and every program a test starts inherit it; a test's own entries come after and
// keep their values.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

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

// The fresh home folder of this program, removed at its end by the process that made it (a child that was forked
// from a test and exits normally leaves it alone).
class OwnHome {
 public:
  OwnHome() {
    const char* temporary = std::getenv("TMPDIR");
    std::string pattern = std::string(temporary != nullptr && *temporary != '\0' ? temporary : "/tmp") +
                          "/zuvola-test-home-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return;
    root_ = pattern;
    owner_ = getpid();
    const std::string home = root_ + "/home";
    const std::string runtime = root_ + "/runtime";
    const std::pair<const char*, std::string> folders[] = {{"HOME", home},
                                                           {"XDG_CONFIG_HOME", home + "/.config"},
                                                           {"XDG_CACHE_HOME", home + "/.cache"},
                                                           {"XDG_DATA_HOME", home + "/.local/share"}};
    for (const auto& [name, folder] : folders) {
      std::error_code error;
      std::filesystem::create_directories(folder, error);
      setenv(name, folder.c_str(), 1);
    }
    // The runtime folder must be the user's own and closed to others, or Qt warns and programs refuse it.
    if (mkdir(runtime.c_str(), 0700) == 0) chmod(runtime.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  }
  ~OwnHome() {
    if (root_.empty() || getpid() != owner_) return;
    std::error_code error;
    std::filesystem::remove_all(root_, error);
  }

 private:
  std::string root_;
  pid_t owner_ = 0;
};

const bool defaultsApplied = [] {
  ApplyEntries(ZUVOLA_TEST_DEFAULT_ENVIRONMENT, false);
  return true;
}();
const OwnHome ownHome;
const bool ownEntriesApplied = [] {
  ApplyEntries(ZUVOLA_TEST_ENVIRONMENT, true);
  return true;
}();

}  // namespace
