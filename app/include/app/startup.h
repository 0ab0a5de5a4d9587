// The start-up routine of Zuvola: version check, updater launch, host form, and the three window threads.
#pragma once

#include <string>

namespace zuvola {

// Called once by ProgramEntry on the start-up thread. Returns 0 after the main window's message loop has ended,
// or at once when an outdated version may not run.
int RunStartup();

// Starts the updater "up" from the program folder with the argument line
// appKey|selfUpdateKey|mode|mainProcessId|mainExePath as its one argument. Waits neither for its end nor for more
// than a moment. Returns whether the updater could be started; the start-up routine needs that only on a refused
// start, where nothing else would ever end the process.
bool StartUpdater(const std::string& appKey, const std::string& selfUpdateKey, bool mode, int mainProcessId,
                  const std::string& mainExePath);

// Loads the hidden host form: its file dialog, and the statistics page fetched once in the background.
void LoadHostForm();

}  // namespace zuvola
