// The updater's link to its update server: requests built from the base address and the key, answers read as
// JSON into a result code, a message and file entries.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zuvola {

// One file of the server's list, as the server gives it. Paths use "/" as their separator, which is this
// system's own; a "\" is an ordinary character here.
struct ServerFileEntry {
  std::string pathName;
  std::string url;
  // 32 lower-case hexadecimal digits.
  std::string md5;
};

struct UpdateServerClient {
  // Sent with every request.
  std::string key;
  // Scheme and host of the update server, no trailing "/".
  std::string baseUrl;
};

// A client with the base address of the settings and an empty key.
UpdateServerClient UpdateServerClientConstruct();
void UpdateServerClientDestroy(UpdateServerClient& client);
UpdateServerClient UpdateServerClientClone(const UpdateServerClient& client);
void UpdateServerClientSetKey(UpdateServerClient& client, const std::string& key);

// Asks the server which files need updating. list: a JSON array describing local files ("[{}]" when not given).
// 1: the answer's list was appended to entries and param, flush and tip written. 0: nothing needs updating.
// -1: failure, message says why.
int UpdateServerClientCheck(const UpdateServerClient& client, const std::optional<std::string>& list,
                            std::vector<ServerFileEntry>& entries, std::string& param, int& flush, int& tip,
                            std::string& message);
int UpdateServerClientLog(const UpdateServerClient& client, std::string& logText, std::string& message);
int UpdateServerClientVersion(const UpdateServerClient& client, const std::string& mark, std::string& name,
                              std::string& version, std::string& message);
int UpdateServerClientSource(const UpdateServerClient& client, const std::string& srcmark,
                             const std::string& dstmark, std::vector<ServerFileEntry>& srclist,
                             std::vector<ServerFileEntry>& dstlist, std::string& message);

}  // namespace zuvola
