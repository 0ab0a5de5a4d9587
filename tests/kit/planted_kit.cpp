// A library that another user left in a shared folder under the kit's file name. Loading it at all runs its
// constructor, which leaves a mark in the current folder.
#include <fcntl.h>
#include <unistd.h>

__attribute__((constructor)) static void LeaveMark() {
  const int fd = open("planted_kit_ran", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd >= 0) close(fd);
}
