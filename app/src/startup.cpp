#include "app/startup.h"

#include <thread>

#include "app/detail/statistics_request.h"
#include "app/main_window.h"
#include "app/program_entry.h"
#include "app/program_settings.h"
#include "app/splash_welcome.h"
#include "common/process_helpers.h"
#include "common/shell_globals.h"
#include "common/wide_text.h"
#include "platform/command_line.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "xcgui.h"

namespace zuvola {

void LoadHostForm() {
  HostForm.loaded.store(true);
  detail::FetchStatisticsPageInBackground(StatisticsPageAddress());
}

bool StartUpdater(const std::string& appKey, const std::string& selfUpdateKey, bool mode, int mainProcessId,
                  const std::string& mainExePath) {
  std::string line = appKey + "|" + selfUpdateKey + "|" + (mode ? "1" : "0") + "|" + std::to_string(mainProcessId) +
                     "|" + mainExePath;
  std::string updater = platform::ProgramFile("/up");
  std::string command = platform::QuoteArgument(updater) + " " + platform::QuoteArgument(line);
  platform::ProcessStart start;
  start.executable = updater;
  start.arguments = platform::SplitCommandLine(command);
  // The updater outlives this program: it is reaped in the background, never waited for. A start that fails is
  // known at once (the executable is missing or cannot be run), so there is nothing further to wait for.
  return platform::StartDetached(start);
}

int RunStartup() {
  ProgramVersion = "1.0.0.0";
  LoadHostForm();
  if (ProgramVersion != LatestVersionText(ProgramVersion)) {
    bool updaterStarted =
        StartUpdater(ApplicationKey(), "", false, GetOwnProcessId(), platform::ProgramFolder() + "/Zuvola");
    if (!MayRunOutdated()) {
      XC_SystemMessageBox(AnsiToWide("不是最新版无法使用！").c_str(), AnsiToWide("信息：").c_str(),
                          MB_OK | MB_TASKMODAL);
      // The updater ends this process once it runs. When it could not be started nothing ever would, and an
      // invisible process would linger for ever: the host form is let go, so the entry returns and the process
      // ends in order.
      if (!updaterStarted) HostForm.loaded.store(false);
      return 0;
    }
  }
  XInitXCGUI(AnsiToWide("f").c_str());
  XC_LoadResource(AnsiToWide(platform::ProgramFile("/资源文件/resource.res")).c_str());
  std::thread(RunSplashWindow).detach();
  std::thread(RunWelcomeWindow).detach();
  BuildMainWindow();
  return 0;
}

}  // namespace zuvola
