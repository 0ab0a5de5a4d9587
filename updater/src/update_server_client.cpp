#include "updater/update_server_client.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "detail/file_list_answer.h"
#include "updater/charset.h"
#include "updater/json_object.h"
#include "updater/network_settings.h"
#include "updater/web_request.h"

namespace zuvola {
namespace {

constexpr const char* kNoDataMessage = "无数据返回";
constexpr const char* kParseFailedMessage = "数据解析失败";
constexpr const char* kUnknownErrorMessage = "未知错误";
constexpr const char* kFilesSameMessage = "文件一致,无须更新";
constexpr const char* kNoUpdateMessage = "无须更新";

// The longest answer taken from the server. A file list of 100,000 entries with long addresses takes about 20 MB;
// anything longer is no answer of an update server (a mistyped address, or someone on the way sending junk) and
// is dropped as a failed request before it can fill the memory.
constexpr std::size_t kMaxAnswerBytes = 32 * 1024 * 1024;

constexpr int kVerbGet = 0;
constexpr int kVerbPost = 1;

// Sends one request with the web request's defaults and returns the answer as program text up to its first zero
// byte. The HTTP status is not looked at: whatever body comes back is the answer. An answer longer than the limit
// comes back as nothing, as from a server that cannot be reached.
std::string AskServer(const std::string& url, int verb, const std::string& body) {
  WebRequestArguments request;
  request.url = url;
  request.verb = verb;
  request.body = body;
  request.maxBodyBytes = kMaxAnswerBytes;
  std::string answer = ConvertCharset(SendWebRequest(request));
  answer.resize(std::min(answer.size(), answer.find('\0')));
  return answer;
}

// The members of a file-list answer that the check reads besides the list.
const std::vector<std::string_view> kCheckMembers = {"state", "msg", "param", "flush", "tip"};

// Reads the server's answer into answer. An empty answer gives "无数据返回" where the operation tells it apart from a
// malformed one; an answer that is no JSON document gives "数据解析失败". Both set message and return false. With
// listed, the answer is read as the check's file list: only the members the check reads are kept, and the files of
// its "list" go to listed as they are read (see ReadFileListAnswer).
bool ReadAnswer(const std::string& text, bool reportEmpty, JsonObject& answer, std::string& message,
                std::vector<ServerFileEntry>* listed = nullptr) {
  if (reportEmpty && text.empty()) {
    message = kNoDataMessage;
    return false;
  }
  bool parsed = listed != nullptr ? detail::ReadFileListAnswer(text, kCheckMembers, "list", answer, *listed)
                                  : JsonObjectParse(answer, text);
  if (!parsed) {
    message = kParseFailedMessage;
    return false;
  }
  return true;
}

// Appends one entry per element of the array member to entries, fields read as texts ("" when missing). Only an
// array holds entries: an object in its place is counted by its members and would give entries made of nothing.
void AppendServerFileEntries(const JsonObject& answer, const std::string& member,
                             std::vector<ServerFileEntry>& entries) {
  if (JsonObjectTypeOf(answer, member) != kJsonTypeArray) return;
  int n = JsonObjectGetCount(answer, member);
  entries.reserve(entries.size() + static_cast<std::size_t>(n));
  // One buffer holds every path that is read, so that a long list does not make three new texts per entry.
  std::string path;
  auto field = [&](std::size_t elementLength, std::string_view name) {
    path.resize(elementLength);
    path += name;
    return JsonObjectGetText(answer, path);
  };
  for (int i = 1; i <= n; ++i) {
    path = member;
    path += "[" + std::to_string(i - 1) + "]";
    std::size_t elementLength = path.size();
    ServerFileEntry entry;
    entry.pathName = field(elementLength, ".pathName");
    entry.url = field(elementLength, ".url");
    entry.md5 = field(elementLength, ".md5");
    entries.push_back(std::move(entry));
  }
}

}  // namespace

UpdateServerClient UpdateServerClientConstruct() {
  UpdateServerClient client;
  client.baseUrl = CurrentNetworkSettings().updateServer;
  return client;
}

void UpdateServerClientDestroy(UpdateServerClient& client) {
  client.key.clear();
  client.baseUrl.clear();
}

UpdateServerClient UpdateServerClientClone(const UpdateServerClient& client) { return client; }

void UpdateServerClientSetKey(UpdateServerClient& client, const std::string& key) { client.key = key; }

int UpdateServerClientCheck(const UpdateServerClient& client, const std::optional<std::string>& list,
                            std::vector<ServerFileEntry>& entries, std::string& param, int& flush, int& tip,
                            std::string& message) {
  // The request, with the list's JSON text in the body as it is.
  std::string sentList = list.value_or("[{}]");
  std::string text = AskServer(client.baseUrl + "/check", kVerbPost, "key=" + client.key + "&list=" + sentList);
  JsonObject answer;
  // The list is read into entries of its own: the caller's list is written only when the answer is one of files.
  std::vector<ServerFileEntry> listed;
  if (!ReadAnswer(text, true, answer, message, &listed)) return -1;
  std::string state = JsonObjectGetText(answer, "state");
  // State 0: nothing to update, or the server's refusal in its own words.
  if (state == "0") {
    std::string m = UnescapeUnicodeText(JsonObjectGetText(answer, "msg"));
    if (m == kFilesSameMessage || m == kNoUpdateMessage) return 0;
    message = m;
    return -1;
  }
  // State 1: the files to bring up to date.
  if (state == "1") {
    param = JsonObjectGetText(answer, "param");
    flush = JsonObjectGetText(answer, "flush") == "1" ? 1 : 0;
    tip = JsonObjectGetText(answer, "tip") == "1" ? 1 : 0;
    if (entries.empty()) {
      entries = std::move(listed);
    } else {
      entries.insert(entries.end(), std::make_move_iterator(listed.begin()), std::make_move_iterator(listed.end()));
    }
    return 1;
  }
  // Any other state.
  message = kUnknownErrorMessage;
  return -1;
}

int UpdateServerClientLog(const UpdateServerClient& client, std::string& logText, std::string& message) {
  std::string text = AskServer(client.baseUrl + "/log?key=" + client.key, kVerbGet, "");
  JsonObject answer;
  if (!ReadAnswer(text, true, answer, message)) return -1;
  if (JsonObjectGetText(answer, "state") == "0") {
    message = JsonObjectGetText(answer, "msg");
    return 0;
  }
  logText = JsonObjectGetText(answer, "msg");
  return 1;
}

int UpdateServerClientVersion(const UpdateServerClient& client, const std::string& mark, std::string& name,
                              std::string& version, std::string& message) {
  std::string text = AskServer(client.baseUrl + "/version" + "?key=" + client.key + "&mark=" + mark, kVerbGet, "");
  JsonObject answer;
  if (!ReadAnswer(text, false, answer, message)) return -1;
  std::string state = JsonObjectGetText(answer, "state");
  if (state == "1") {
    name = JsonObjectGetText(answer, "msg.name");
    version = JsonObjectGetText(answer, "msg.version");
    return 1;
  }
  if (state == "0") {
    message = JsonObjectGetText(answer, "msg");
    return 0;
  }
  message = text;
  return -1;
}

int UpdateServerClientSource(const UpdateServerClient& client, const std::string& srcmark,
                             const std::string& dstmark, std::vector<ServerFileEntry>& srclist,
                             std::vector<ServerFileEntry>& dstlist, std::string& message) {
  std::string text = AskServer(
      client.baseUrl + "/source?key=" + client.key + "&srcmark=" + srcmark + "&dstmark=" + dstmark, kVerbGet, "");
  JsonObject answer;
  if (!ReadAnswer(text, false, answer, message)) return -1;
  std::string state = JsonObjectGetText(answer, "state");
  if (state == "1") {
    AppendServerFileEntries(answer, "srclist", srclist);
    AppendServerFileEntries(answer, "dstlist", dstlist);
    return 1;
  }
  if (state == "0") {
    message = JsonObjectGetText(answer, "msg");
    return 0;
  }
  message = text;
  return -1;
}

}  // namespace zuvola
