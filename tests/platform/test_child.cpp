// A small program that the platform tests start as a child process.
//
//   print <text> <code>      writes text to stdout, "err" to stderr, exits with code
//   args                     writes each argument (from the second on) on a line of its own, exits 0
//   pwd                      writes the current folder
//   sleep <seconds>          sleeps, then exits 0 (tests end it earlier)
//   lock <folder> <name>     exits 0 when the instance lock could be taken, 3 when another process holds it, 5
//                            when it could not be opened
//   bind <library> <function>  binds a function and exits 0; a missing one ends the process with -1
//   tie                      starts two copies of itself that sleep 60 seconds, the first one ending with this
//                            process, the second plainly, writes "<first id> <second id>" and a LF, and sleeps
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/instance_lock.h"
#include "platform/library.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  if (argc < 2) return 100;
  std::string mode = argv[1];
  if (mode == "print" && argc >= 4) {
    std::fputs(argv[2], stdout);
    std::fflush(stdout);
    std::fputs("err", stderr);
    return std::atoi(argv[3]);
  }
  if (mode == "args") {
    for (int i = 2; i < argc; ++i) std::printf("%s\n", argv[i]);
    return 0;
  }
  if (mode == "pwd") {
    char buffer[4096];
    if (getcwd(buffer, sizeof buffer) != nullptr) std::fputs(buffer, stdout);
    return 0;
  }
  if (mode == "sleep" && argc >= 3) {
    sleep(static_cast<unsigned>(std::atoi(argv[2])));
    return 0;
  }
  if (mode == "lock" && argc >= 4) {
    std::string error;
    switch (platform::AcquireInstanceLock(argv[2], argv[3], error)) {
      case platform::InstanceLockResult::kTaken: return 0;
      case platform::InstanceLockResult::kHeldElsewhere: return 3;
      case platform::InstanceLockResult::kFailed: return 5;
    }
  }
  if (mode == "bind" && argc >= 4) {
    platform::BindFunctionOrExit(argv[2], argv[3]);
    return 0;
  }
  if (mode == "tie") {
    std::string ids;
    for (bool endsWithParent : {true, false}) {
      platform::ProcessStart start{"/proc/self/exe", {"child", "sleep", "60"}};
      start.endsWithParent = endsWithParent;
      ids += std::to_string(platform::StartProcess(start).processId) + (endsWithParent ? " " : "\n");
    }
    std::fputs(ids.c_str(), stdout);
    std::fflush(stdout);
    sleep(60);
    return 0;
  }
  return 101;
}
