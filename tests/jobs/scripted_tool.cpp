// A stand-in converter for the runner's tests. Each argument after the program name is one step:
//   out:<text>    writes text to standard output (escapes \n \r \0 \\ \xHH) and waits until the reader has taken
//                 it, so that the next write arrives in a read of its own
//   quick:<text>  the same without waiting
//   err:<text>    writes text to standard error, waiting as out: does
//   args          writes every argument, the program-name slot included, as "[arg]" and a LF, waiting as out: does
//   cwd           writes the current folder and a LF, waiting as out: does
//   in            reads what standard input gives and writes "in=" + it and a LF, waiting as out: does
//   ticks:<n>     writes n progress lines as ffmpeg does, "time=" 00:00:01 to the n-th second, each waiting as out: does
//   ticksuntil:<path>  writes progress lines as ticks: does, from the 1st to the 99th second and over again, until
//                 the file that path names exists: the tool runs for as long as the test needs, however slow
//   writelast:<text>  writes text (escaped as for out:) into the file that the last argument names
//   lock:<path>   opens the file at path, making it when missing, and holds an exclusive lock (flock) on it until the
//                 tool ends, as a running job holds its temporary output
//   hold:<ms>     leaves a process behind that keeps the output pipe open for ms milliseconds, and writes its id
//   close         closes standard output and standard error
//   sleep:<ms>    pauses
//   wait          pauses until ended from outside
//   exit:<code>   ends with that code
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

std::string Unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 >= text.size()) {
      out += text[i];
      continue;
    }
    char c = text[++i];
    if (c == 'n') out += '\n';
    else if (c == 'r') out += '\r';
    else if (c == '0') out += '\0';
    else if (c == 'x' && i + 2 < text.size() + 1) {
      out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else out += c;
  }
  return out;
}

void WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t got = write(fd, bytes.data() + done, bytes.size() - done);
    if (got <= 0) std::exit(90);
    done += static_cast<std::size_t>(got);
  }
}

// Waits until the pipe behind fd is empty, that is until the runner has read everything written so far.
void WaitUntilTaken(int fd) {
  int waiting = 0;
  while (ioctl(fd, FIONREAD, &waiting) == 0 && waiting > 0) usleep(1000);
}

// One progress line as ffmpeg writes it at that second of the output, waiting until the reader has taken it.
void WriteTick(int second) {
  char line[96];
  std::snprintf(line, sizeof line, "frame=%5d fps=25 size=       1KiB time=%02d:%02d:%02d.00 bitrate=1k    \r",
                second * 25, second / 3600, second / 60 % 60, second % 60);
  WriteAll(1, line);
  WaitUntilTaken(1);
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::string_view step = argv[i];
    auto after = [&](std::string_view prefix) { return step.substr(prefix.size()); };
    if (step.starts_with("out:")) {
      WriteAll(1, Unescape(after("out:")));
      WaitUntilTaken(1);
    } else if (step.starts_with("quick:")) {
      WriteAll(1, Unescape(after("quick:")));
    } else if (step.starts_with("err:")) {
      WriteAll(2, Unescape(after("err:")));
      WaitUntilTaken(2);
    } else if (step == "args") {
      std::string all;
      for (int a = 0; a < argc; ++a) all += "[" + std::string(argv[a]) + "]\n";
      WriteAll(1, all);
      WaitUntilTaken(1);
    } else if (step == "cwd") {
      char folder[4096];
      WriteAll(1, std::string(getcwd(folder, sizeof folder) ? folder : "?") + "\n");
      WaitUntilTaken(1);
    } else if (step == "in") {
      char input[64];
      ssize_t got = read(0, input, sizeof input);
      WriteAll(1, "in=" + std::string(input, got > 0 ? static_cast<std::size_t>(got) : 0) + "\n");
      WaitUntilTaken(1);
    } else if (step.starts_with("ticks:")) {
      int ticks = std::atoi(std::string(after("ticks:")).c_str());
      for (int second = 1; second <= ticks; ++second) WriteTick(second);
    } else if (step.starts_with("ticksuntil:")) {
      const std::string gate(after("ticksuntil:"));
      for (int second = 1; access(gate.c_str(), F_OK) != 0; second = second % 99 + 1) WriteTick(second);
    } else if (step.starts_with("writelast:")) {
      FILE* file = std::fopen(argv[argc - 1], "wb");
      if (file == nullptr) return 91;
      std::string text = Unescape(after("writelast:"));
      std::fwrite(text.data(), 1, text.size(), file);
      std::fclose(file);
    } else if (step.starts_with("lock:")) {
      int fd = open(std::string(after("lock:")).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
      if (fd < 0 || flock(fd, LOCK_EX) != 0) return 92;
    } else if (step.starts_with("hold:")) {
      int milliseconds = std::atoi(std::string(after("hold:")).c_str());
      pid_t holder = fork();
      if (holder == 0) {
        usleep(static_cast<useconds_t>(milliseconds) * 1000);
        _exit(0);
      }
      WriteAll(1, "holder=" + std::to_string(holder) + "\n");
    } else if (step == "close") {
      close(1);
      close(2);
    } else if (step.starts_with("sleep:")) {
      usleep(static_cast<useconds_t>(std::atoi(std::string(after("sleep:")).c_str())) * 1000);
    } else if (step == "wait") {
      while (true) pause();
    } else if (step.starts_with("exit:")) {
      return std::atoi(std::string(after("exit:")).c_str());
    }
  }
  return 0;
}
