#include "pdftool/file_writing.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/paths.h"

namespace zuvola::pdftool {

bool CloseChecked(int fd, std::string& reason) {
  // The descriptor is gone even when close fails, so it is never closed twice.
  if (close(fd) == 0) return true;
  reason = std::strerror(errno);
  return false;
}

namespace {

struct Span {
  off_t start, end;
};

// Finds the stretches of the file between offset and end that hold data, without its holes; false with the reason
// when the system fails to tell where they are. A file system that cannot tell the holes reports the whole file as
// data; an error is never taken for data, nor for a hole.
bool FindDataSpans(int fd, off_t offset, off_t end, SeekFunction seek, std::vector<Span>& spans, std::string& reason) {
  for (off_t at = offset; at < end;) {
    off_t data = seek(fd, at, SEEK_DATA);
    if (data < 0 && errno == ENXIO) break;  // only a hole is left
    off_t hole = data < 0 || data >= end ? data : seek(fd, data, SEEK_HOLE);
    if (data < 0 || (data < end && hole < 0)) {
      reason = std::strerror(errno);
      return false;
    }
    if (data >= end) break;
    // Data past the end is left out: the file has grown since its size was taken.
    if (hole <= data || hole > end) hole = end;
    spans.push_back({data, hole});
    at = hole;
  }
  return true;
}

CopyOutcome CopySpans(int in, int out, const std::vector<Span>& spans, off_t offset, std::string& reason) {
  char buffer[65536];
  for (const Span& span : spans) {
    for (off_t at = span.start; at < span.end;) {
      ssize_t got = pread(in, buffer, static_cast<std::size_t>(std::min<off_t>(sizeof buffer, span.end - at)), at);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        reason = std::strerror(errno);
        return CopyOutcome::kFailed;
      }
      if (got == 0) {
        // The file ends sooner than it did: it was cut meanwhile, and no copy of it is sound.
        reason = "文件在复制时变短了";
        return CopyOutcome::kFailed;
      }
      if (lseek(out, at - offset, SEEK_SET) < 0) {
        reason = std::strerror(errno);
        return CopyOutcome::kFailed;
      }
      if (!platform::WriteAll(out, buffer, static_cast<std::size_t>(got), &reason)) {
        return errno == ENOSPC || errno == EDQUOT ? CopyOutcome::kNoRoom : CopyOutcome::kFailed;
      }
      at += got;
    }
  }
  return CopyOutcome::kCopied;
}

}  // namespace

CopyOutcome CopyFileFrom(const std::string& from, std::int64_t offset, const std::string& to, std::string& reason,
                         SeekFunction seek) {
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat source {};
  if (in < 0 || fstat(in, &source) != 0) {
    reason = std::strerror(errno);
    if (in >= 0) close(in);
    return CopyOutcome::kFailed;
  }
  // The data is found before anything is written, so that a failure to find it leaves `to` as it was.
  const off_t end = std::max<off_t>(source.st_size, offset);
  std::vector<Span> spans;
  if (!FindDataSpans(in, offset, end, seek, spans, reason)) {
    close(in);
    return CopyOutcome::kFailed;
  }
  int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (out < 0) {
    reason = std::strerror(errno);
    close(in);
    return CopyOutcome::kFailed;
  }
  std::uint64_t data = 0;
  for (const Span& span : spans) data += static_cast<std::uint64_t>(span.end - span.start);
  struct statvfs room {};
  CopyOutcome outcome = CopyOutcome::kCopied;
  if (fstatvfs(out, &room) == 0 && data > static_cast<std::uint64_t>(room.f_bavail) * room.f_frsize) {
    reason = std::strerror(ENOSPC);
    outcome = CopyOutcome::kNoRoom;
  }
  if (outcome == CopyOutcome::kCopied) outcome = CopySpans(in, out, spans, static_cast<off_t>(offset), reason);
  // The copy ends where the source does, in a hole if the source ends in one.
  if (outcome == CopyOutcome::kCopied && ftruncate(out, end - offset) != 0) {
    reason = std::strerror(errno);
    outcome = CopyOutcome::kFailed;
  }
  // A copy that failed keeps none of what was written of it: a part of the source is no copy of it.
  if (outcome != CopyOutcome::kCopied) (void)!ftruncate(out, 0);
  close(in);
  std::string closeReason;
  if (!CloseChecked(out, closeReason) && outcome == CopyOutcome::kCopied) {
    reason = closeReason;
    outcome = errno == ENOSPC || errno == EDQUOT ? CopyOutcome::kNoRoom : CopyOutcome::kFailed;
  }
  return outcome;
}

bool HasHoles(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat file {};
  if (fd < 0 || fstat(fd, &file) != 0) {
    if (fd >= 0) close(fd);
    return false;
  }
  // Every file has a hole at its end; one before it is a real hole. A file system that cannot tell reports none.
  off_t hole = lseek(fd, 0, SEEK_HOLE);
  close(fd);
  return hole >= 0 && hole < file.st_size;
}

bool FlushToDisk(const std::string& path, std::string& reason) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    reason = std::strerror(errno);
    return false;
  }
  bool ok = fsync(fd) == 0;
  if (!ok) reason = std::strerror(errno);
  close(fd);
  return ok;
}

}  // namespace zuvola::pdftool
