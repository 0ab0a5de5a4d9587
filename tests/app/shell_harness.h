// Runs the shell driver in a program folder of its own, as the installed program runs, and collects its findings.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "../support/waiting.h"

namespace zuvola::shell_test {

struct ShellRun {
  std::map<std::string, std::string> findings;  // the driver's "key=value" lines
  bool finished = false;                         // the driver wrote "done"
  bool ended = false;                            // the process ended by itself
  bool aliveAfterFindings = false;               // still running a moment after "done" (when not awaited)
  int exitCode = -1;
  int processId = 0;
};

class ProgramFolder {
 public:
  // A fresh program folder (with blanks in its path) holding the driver, the kit, the layouts and pictures, and
  // the stand-in updater when withUpdater is set; settings is written as its settings.ini. driver names the driver
  // program among the test programs.
  ProgramFolder(const std::string& settings, bool withUpdater = true, const std::string& driver = "shell_driver");
  ~ProgramFolder();

  const std::string& Path() const { return folder_; }
  const std::string& WorkingFolder() const { return workingFolder_; }

  // Starts the driver with the scenario from an empty current folder and reads its findings until it ends, or
  // until "done" when waitForEnd is false (the process is then ended by the test). The process's end is awaited
  // for at most timeoutSeconds, a time that only a hung run takes. A signal other than 0 is sent to the process as
  // soon as it has written "done", and atDone, when given, is run then.
  ShellRun Run(const std::string& scenario, const std::string& extra = "", bool waitForEnd = true,
               int timeoutSeconds = 2 * testing::kGenerousSeconds, int signalAtDone = 0,
               const std::function<void()>& atDone = {});

  // The updater's recorded arguments, waiting for them for up to the given seconds; "" when it never ran. A test
  // that expects a record waits as long as only a hang takes; one that expects none gives a late start a few seconds.
  std::string UpdaterRecord(int seconds = testing::kGenerousSeconds) const;

 private:
  std::string root_;
  std::string folder_;
  std::string workingFolder_;
  std::string driver_;
};

}  // namespace zuvola::shell_test
