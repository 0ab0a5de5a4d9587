// Stands in for the updater in the shell's tests: records the arguments it was started with in "up_arguments.txt"
// beside itself (the count, then each argument on a line of its own), then waits a little and ends.
#include <chrono>
#include <string>
#include <thread>

#include "platform/paths.h"

int main(int argc, char** argv) {
  std::string record = std::to_string(argc - 1) + "\n";
  for (int i = 1; i < argc; ++i) record += std::string(argv[i]) + "\n";
  platform::WriteWholeFile(platform::ProgramFile("/up_arguments.txt"), record);
  std::this_thread::sleep_for(std::chrono::seconds(2));
  return 0;
}
