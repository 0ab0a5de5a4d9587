// What the benchmarks of the update check share: an update server on 127.0.0.1 that answers "/<name>/check" with a
// fixed answer, a program folder of small local files, and the check itself up to its question.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "loopback_server.h"
#include "platform/paths.h"
#include "up/update_window.h"
#include "updater/update_server_client.h"

namespace zuvola::bench {

class AnswerServer {
 public:
  explicit AnswerServer(std::map<std::string, std::string> answers) : answers_(std::move(answers)) {
    for (const auto& [name, answer] : answers_) {
      http_.server.Post("/" + name + "/check",
                        [&answer = answer](const httplib::Request&, httplib::Response& response) {
                          response.set_content(answer, "application/json");
                        });
    }
    http_.Start();
  }

  std::string BaseUrl(const std::string& name) const { return http_.Url("/" + name); }
  std::size_t AnswerBytes(const std::string& name) const { return answers_.at(name).size(); }

 private:
  // The answers stay where they are for the server's life: each handler refers to its own.
  const std::map<std::string, std::string> answers_;
  ServerThread http_;
};

// A program folder in the temporary folder with files at the given relative paths, removed at the end.
struct ProgramFolder {
  std::string root;
  ProgramFolder(const std::string& name, int files, const std::function<std::string(int)>& relativePath)
      : root(platform::TempFolder() + name + "-" + std::to_string(getpid())) {
    for (int i = 0; i < files; ++i) {
      std::string path = root + relativePath(i);
      std::filesystem::create_directories(std::filesystem::path(path).parent_path());
      platform::WriteWholeFile(path, "local " + std::to_string(i));
    }
  }
  ~ProgramFolder() { std::filesystem::remove_all(root); }
};

// The update check up to its question, as CheckForUpdates makes it: the answer read and parsed, the program folder
// scanned, every entry compared. The files to update; nothing when the server's answer was not taken.
inline std::optional<std::vector<UpdateItem>> CheckUpToTheQuestion(const std::string& baseUrl,
                                                                   const std::string& programFolder) {
  UpdateServerClient client;
  client.baseUrl = baseUrl;
  client.key = "0123456789abcdef0123456789abcdef";
  std::vector<ServerFileEntry> entries;
  std::string param, message;
  int flush = 0, tip = 0;
  if (UpdateServerClientCheck(client, std::nullopt, entries, param, flush, tip, message) != 1) return std::nullopt;
  return CompareWithLocalFiles(entries, ListLocalFiles(programFolder, "up"), programFolder).updates;
}

inline double MedianOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace zuvola::bench
