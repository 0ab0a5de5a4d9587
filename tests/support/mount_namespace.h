// Whether a test may run a program in a mount namespace of its own with mounts made inside it. Containers often
// withhold the capability (unshare then fails with "Operation not permitted"), and in a chroot whose root is no
// mount point unshare cannot make the namespace's mounts private; a test that needs such a namespace then skips.
#pragma once

#include <cstdio>
#include <string>

namespace zuvola::testing {

// Empty when a namespace can be had in which a tmpfs is mounted and a folder bound onto itself read-only; else
// what stood in the way, for the test's skip message.
inline std::string MountNamespaceUnavailable(const std::string& unshare = "/usr/bin/unshare") {
  const std::string probe =
      "[ -x '" + unshare + "' ] || { echo 'no " + unshare + " on this machine'; exit 1; }; "
      "folder=$(mktemp -d) || exit 1; "
      "'" + unshare + "' -m sh -c 'mount -t tmpfs -o size=1m tmpfs \"$1\" && mount --bind \"$1\" \"$1\" && "
      "mount -o remount,bind,ro \"$1\" \"$1\"' sh \"$folder\" 2>&1; code=$?; "
      "rmdir \"$folder\"; exit $code";
  std::string output;
  FILE* pipe = popen(probe.c_str(), "r");  // the probe is a shell command line, as popen runs it
  if (pipe == nullptr) return "the probe for a mount namespace could not be started";
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  const int status = pclose(pipe);
  if (status == 0) return "";
  while (!output.empty() && (output.back() == '\n' || output.back() == ' ')) output.pop_back();
  if (output.empty()) output = "unshare -m failed";
  return "no mount namespace with mounts of its own here: " + output;
}

}  // namespace zuvola::testing
