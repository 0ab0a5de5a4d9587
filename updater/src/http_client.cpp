#include "updater/http_client.h"

#include <fcntl.h>
#include <unistd.h>

#include <vector>

#include "platform/ascii.h"
#include "detail/curl_common.h"
#include "detail/http_transfer.h"
#include "platform/paths.h"
#include "updater/charset.h"
#include "updater/web_text.h"

namespace zuvola {

namespace detail {

// The upload's read routine: hands the body over in the planned chunks and reports before each full chunk the
// bytes handed over before it. It lives as long as its transfer, because libcurl goes on sending a body that a
// server answered early while the answer is read; by then progress is over and no longer reported.
struct UploadSource {
  std::string_view body;
  std::vector<std::size_t> chunks;
  std::size_t chunkIndex = 0;
  std::size_t chunkOffset = 0;
  std::size_t handed = 0;
  bool startsWithRemainder = false;
  TransferProgressReporter* progress = nullptr;

  static size_t OnRead(char* buffer, size_t size, size_t count, void* self) {
    auto* source = static_cast<UploadSource*>(self);
    if (source->chunkIndex >= source->chunks.size()) return 0;
    bool fullChunk = source->chunkIndex > 0 || !source->startsWithRemainder;
    if (source->chunkOffset == 0 && fullChunk && source->progress != nullptr) source->progress->SetDone(static_cast<std::int64_t>(source->handed));
    std::size_t chunk = source->chunks[source->chunkIndex];
    std::size_t n = std::min(size * count, chunk - source->chunkOffset);
    source->body.copy(buffer, n, source->handed);
    source->handed += n;
    source->chunkOffset += n;
    if (source->chunkOffset == chunk) {
      ++source->chunkIndex;
      source->chunkOffset = 0;
    }
    return n;
  }
};

// What an open request holds: its verb, address parts and headers, and once sent its transfer.
struct HttpRequestState {
  std::string verb;
  std::string path;
  RequestHeaderList headers;
  bool followRedirects = true;
  CurlList headerList;
  std::string body;
  std::unique_ptr<UploadSource> upload;
  std::unique_ptr<PulledTransfer> transfer;
};

}  // namespace detail

namespace {

using platform::AsciiLower;
using platform::AsciiUpper;

constexpr std::size_t kUploadChunk = 2048;
constexpr std::size_t kFileReadSize = 5120;
constexpr std::size_t kMemoryReadSize = 10240;
// The block in which a body collects on its way into a file.
constexpr std::size_t kFileBlockBytes = 512 * 1024;
constexpr int kOptionDisableFeature = 63;
constexpr std::uint32_t kDisableRedirects = 2;

// The part of the address after "http://" or "https://" (letter case ignored), or the whole address.
std::string_view AfterScheme(std::string_view address) {
  for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
    if (address.size() >= scheme.size() && EqualsIgnoringCase(address.substr(0, scheme.size()), scheme)) {
      return address.substr(scheme.size());
    }
  }
  return address;
}

bool StartsWithHttps(std::string_view address) {
  return address.size() >= 5 && EqualsIgnoringCase(address.substr(0, 5), "https");
}

// The leading decimal digits of text as a number; 0 when there are none.
std::int64_t LeadingNumber(std::string_view text) {
  std::size_t i = text.find_first_not_of(" \t");
  if (i == std::string_view::npos) return 0;
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (value > (INT64_MAX - 9) / 10) break;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// The values of every header line called name, in order. Header names are matched at the start of a line and
// without regard to letter case, as HTTP has them. A value runs from two characters after the name's colon (the
// colon and the one blank that servers put there) to the end of its line.
std::vector<std::string> HeaderValuesOf(std::string_view headers, std::string_view name) {
  std::vector<std::string> values;
  std::size_t lineStart = 0;
  while (lineStart < headers.size()) {
    std::size_t lineEnd = headers.find("\r\n", lineStart);
    if (lineEnd == std::string_view::npos) lineEnd = headers.size();
    std::string_view line = headers.substr(lineStart, lineEnd - lineStart);
    if (line.size() > name.size() && line[name.size()] == ':' &&
        EqualsIgnoringCase(line.substr(0, name.size()), name)) {
      values.emplace_back(line.substr(std::min(name.size() + 2, line.size())));
    }
    lineStart = lineEnd + 2;
  }
  return values;
}

void ApplyVerb(CURL* handle, const std::string& verb, std::size_t bodyLength) {
  if (verb == "HEAD") {
    curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
    return;
  }
  if (verb == "GET" && bodyLength == 0) {
    curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    return;
  }
  if (verb == "POST" || verb == "PUT" || bodyLength > 0) {
    curl_easy_setopt(handle, CURLOPT_POST, 1L);
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(bodyLength));
    // An empty body is given outright so that libcurl never falls back to its own reading routine.
    if (bodyLength == 0) curl_easy_setopt(handle, CURLOPT_POSTFIELDS, "");
  }
  if (verb != "POST") curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, verb.c_str());
}

void CloseRequest(HttpClient& client) { client.requestHandle.reset(); }

void CloseSession(HttpClient& client) {
  CloseRequest(client);
  client.connectionHandle.reset();
  if (client.sessionHandle != nullptr) {
    curl_easy_cleanup(static_cast<CURL*>(client.sessionHandle));
    client.sessionHandle = nullptr;
  }
}

}  // namespace

HttpClient::HttpClient() { platformSupported = detail::EnsureCurlReady() ? 1 : 0; }

HttpClient::~HttpClient() { HttpClientClose(*this); }

std::string UrlHost(std::string_view address, bool keepPort) {
  std::string lower = AsciiLower(address);
  std::string_view rest = AfterScheme(lower);
  std::string host(rest.substr(0, rest.find('/')));
  if (!keepPort) host = host.substr(0, host.find(':'));
  return host;
}

int UrlPort(std::string_view address) {
  std::string host = UrlHost(address, true);
  std::size_t colon = host.find(':');
  if (colon == std::string::npos) return StartsWithHttps(address) ? 443 : 80;
  return static_cast<int>(LeadingNumber(std::string_view(host).substr(colon + 1)) & 0xFFFF);
}

std::string UrlPath(std::string_view address) {
  std::string_view rest = AfterScheme(address);
  std::size_t slash = rest.find('/');
  return slash == std::string_view::npos ? std::string("/") : std::string(rest.substr(slash));
}

std::vector<std::size_t> UploadChunkSizes(std::size_t length) {
  std::vector<std::size_t> sizes;
  if (length % kUploadChunk != 0) sizes.push_back(length % kUploadChunk);
  for (std::size_t i = 0; i < length / kUploadChunk; ++i) sizes.push_back(kUploadChunk);
  return sizes;
}

void HttpClientDestroy(HttpClient& client) { HttpClientClose(client); }

std::unique_ptr<HttpClient> HttpClientClone(const HttpClient& client) {
  auto copy = std::make_unique<HttpClient>();
  copy->platformSupported = client.platformSupported;
  copy->proxy = client.proxy;
  copy->proxyUser = client.proxyUser;
  copy->proxyPassword = client.proxyPassword;
  copy->serverUser = client.serverUser;
  copy->serverPassword = client.serverPassword;
  copy->rawResponseHeaders = client.rawResponseHeaders;
  copy->cachedBody = client.cachedBody;
  return copy;
}

bool HttpClientSetOption(HttpClient& client, int optionId, std::uint32_t value) {
  if (!client.requestHandle) return false;
  if (optionId == kOptionDisableFeature && (value & kDisableRedirects) != 0) {
    client.requestHandle->followRedirects = false;
    return true;
  }
  return false;
}

int HttpClientSetProxy(HttpClient& client, std::string_view proxy, std::string_view user, std::string_view password) {
  client.proxy = proxy;
  client.proxyUser = user;
  client.proxyPassword = password;
  return client.platformSupported;
}

bool HttpClientSetTimeouts(HttpClient& client, long ms) {
  if (client.sessionHandle == nullptr) return false;
  client.timeoutMs = ms > 0 ? ms : 0;
  return true;
}

int HttpClientSetServerCredentials(HttpClient& client, std::string_view user, std::string_view password) {
  client.serverUser = user;
  client.serverPassword = password;
  return client.platformSupported;
}

int HttpClientOpen(HttpClient& client, std::string_view verb, std::string_view address, long timeoutMs) {
  bool secure = AsciiLower(address.substr(0, 5)) == "https";
  if (client.sessionHandle == nullptr) client.sessionHandle = detail::NewCurlEasy().release();
  if (client.sessionHandle == nullptr) return 0;
  if (timeoutMs >= 0) HttpClientSetTimeouts(client, timeoutMs);

  client.connectionHandle.reset();
  std::string host = UrlHost(address, false);
  if (host.empty()) {
    CloseSession(client);
    return 0;
  }
  client.connectionHandle = std::make_unique<HttpConnection>(HttpConnection{host, UrlPort(address), secure});
  if (client.connectionHandle->port == 0) client.connectionHandle->port = secure ? 443 : 80;

  CloseRequest(client);
  client.requestHandle = std::make_unique<detail::HttpRequestState>();
  client.requestHandle->verb = AsciiUpper(verb);
  client.requestHandle->path = UrlPath(address);
  return client.platformSupported;
}

bool HttpClientAddHeader(HttpClient& client, std::string_view name, std::string_view value) {
  if (!client.requestHandle || name.empty()) return false;
  client.requestHandle->headers.Set(name, value);
  return true;
}

std::string HttpClientTextBefore(std::string_view text, std::string_view search, int start, bool ignoreCase) {
  return TextBeforeFirstB(text, search, start, ignoreCase);
}

void HttpClientAddHeaderLines(HttpClient& client, std::string_view text) {
  for (const std::string& line : SplitText(text, "\r\n")) {
    std::string name = TrimBlanks(HttpClientTextBefore(line, ":"));
    if (name.empty()) continue;
    std::string value = TrimBlanks(RemoveAll(line, name + ":", true));
    HttpClientAddHeader(client, name, value);
  }
}

int HttpClientSend(HttpClient& client, std::string_view body, TransferProgressRoutine routine, int userValue) {
  client.rawResponseHeaders.clear();
  client.cachedBody.clear();
  if (!client.requestHandle || !client.connectionHandle || client.sessionHandle == nullptr) return 0;
  auto* handle = static_cast<CURL*>(client.sessionHandle);
  detail::HttpRequestState& request = *client.requestHandle;
  request.transfer.reset();
  curl_easy_reset(handle);
  detail::ApplyCommonOptions(handle);
  detail::ApplyTimeouts(handle, client.timeoutMs);
  const HttpConnection& connection = *client.connectionHandle;
  std::string url = std::string(connection.secure ? "https://" : "http://") + connection.host + ":" +
                    std::to_string(connection.port) + request.path;
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
  if (!client.proxy.empty()) curl_easy_setopt(handle, CURLOPT_PROXY, client.proxy.c_str());
  if (!client.proxyUser.empty()) {
    curl_easy_setopt(handle, CURLOPT_PROXYAUTH, CURLAUTH_BASIC);
    curl_easy_setopt(handle, CURLOPT_PROXYUSERNAME, client.proxyUser.c_str());
    curl_easy_setopt(handle, CURLOPT_PROXYPASSWORD, client.proxyPassword.c_str());
  }
  if (!client.serverUser.empty()) {
    curl_easy_setopt(handle, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
    curl_easy_setopt(handle, CURLOPT_USERNAME, client.serverUser.c_str());
    curl_easy_setopt(handle, CURLOPT_PASSWORD, client.serverPassword.c_str());
  }
  request.headerList = request.headers.ToCurlList();
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, request.headerList.get());

  request.body = std::string(body);
  detail::TransferProgressReporter progress(routine, userValue, static_cast<std::int64_t>(body.size()));
  request.upload = std::make_unique<detail::UploadSource>();
  detail::UploadSource& source = *request.upload;
  source.body = request.body;
  source.chunks = UploadChunkSizes(request.body.size());
  source.startsWithRemainder = request.body.size() % kUploadChunk != 0;
  source.progress = &progress;
  ApplyVerb(handle, request.verb, request.body.size());
  if (!request.body.empty()) {
    curl_easy_setopt(handle, CURLOPT_READFUNCTION, &detail::UploadSource::OnRead);
    curl_easy_setopt(handle, CURLOPT_READDATA, &source);
  }

  request.transfer = std::make_unique<detail::PulledTransfer>(handle, request.followRedirects);
  bool answered = request.transfer->WaitForHeaders();
  // The request counts as sent once its request line and headers went out, whether or not an answer followed.
  // A request that never went out (no connection, a refused certificate) reports no progress at all: the
  // reporter then ends without the end signal.
  long requestBytes = 0;
  curl_easy_getinfo(handle, CURLINFO_REQUEST_SIZE, &requestBytes);
  bool sent = answered || requestBytes > 0;
  if (sent) progress.End();
  source.progress = nullptr;
  client.rawResponseHeaders = request.transfer->Headers().RawBlock();
  if (!answered) request.transfer.reset();
  return sent ? client.platformSupported : 0;
}

namespace {

// Writes the answer's body to the open file, reporting progress against the answer's "Content-Length". True when
// everything received was written; without a file (-1) nothing is read, and the progress still ends.
bool SaveBody(HttpClient& client, int file, TransferProgressRoutine routine, int userValue) {
  std::int64_t total = LeadingNumber(HttpClientGetHeader(client, "Content-Length"));
  // A body whose size the answer does not tell (sent in chunks, or ended by closing the connection) is saved all
  // the same, so that a good download is not thrown away; its progress cannot be measured against a total and is
  // not reported. What ends up in the file is checked by its digest before anything is installed.
  detail::TransferProgressReporter progress(total > 0 ? routine : nullptr, userValue, total);
  // The body is read 5120 bytes at a time straight into a block of fixed size, and the block goes to the file in
  // one write once it is full: the bytes are copied once on their way, the system sees few large writes, and a
  // body of any size takes no more memory than the block. A write that fails (a full disk) ends the download
  // there: reading on would only pull the rest of the body through for nothing.
  std::vector<char> block(kFileBlockBytes);
  std::size_t filled = 0;
  bool written = file >= 0;
  while (written) {
    if (block.size() - filled < kFileReadSize) {
      written = platform::WriteAll(file, block.data(), filled);
      filled = 0;
      if (!written) break;
    }
    std::size_t read = client.requestHandle->transfer->Read(block.data() + filled, kFileReadSize);
    if (read < 1) break;
    filled += read;
    progress.AddDone(static_cast<std::int64_t>(read));
  }
  written = written && platform::WriteAll(file, block.data(), filled);
  progress.End();
  return written;
}

}  // namespace

bool HttpClientSaveBodyToFile(HttpClient& client, std::string& folder, std::string_view fileName,
                              TransferProgressRoutine routine, int userValue) {
  if (!platform::IsDirectory(folder)) return false;
  if (folder.empty() || folder.back() != '/') folder += '/';
  // Without an answer there is no body to save.
  if (!client.requestHandle || !client.requestHandle->transfer) return false;
  std::string path = folder + std::string(fileName);
  int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  bool written = SaveBody(client, file, routine, userValue);
  if (file < 0) return false;
  written = close(file) == 0 && written;
  // A file that could not be written whole is no download: it is removed rather than left half written.
  if (!written) unlink(path.c_str());
  return written;
}

bool HttpClientSaveBodyToDescriptor(HttpClient& client, int file, TransferProgressRoutine routine, int userValue) {
  if (file < 0 || !client.requestHandle || !client.requestHandle->transfer) return false;
  bool written = SaveBody(client, file, routine, userValue);
  // What could not be written whole is no download: nothing of it is kept to fill the disk.
  if (!written && ftruncate(file, 0) != 0) return false;
  return written;
}

std::string HttpClientReadBody(HttpClient& client) {
  if (client.cachedBody.empty() && client.requestHandle && client.requestHandle->transfer) {
    std::string buffer(kMemoryReadSize + 4, '\0');
    while (true) {
      std::size_t read = client.requestHandle->transfer->Read(buffer.data(), kMemoryReadSize);
      if (read < 1) break;
      client.cachedBody.append(buffer.data(), read);
    }
  }
  return client.cachedBody;
}

std::string HttpClientReadBodyToMemory(HttpClient& client) {
  HttpClientReadBody(client);
  return Utf8BytesToGbkText(client.cachedBody);
}

std::string HttpClientGetHeader(const HttpClient& client, std::string_view name) {
  std::string headers = ValidProgramText(client.rawResponseHeaders);
  if (name.empty()) return headers;
  std::vector<std::string> values = HeaderValuesOf(headers, name);
  return values.empty() ? headers : values.front();
}

std::string HttpClientGetLocation(const HttpClient& client) {
  std::vector<std::string> values = HeaderValuesOf(ValidProgramText(client.rawResponseHeaders), "Location");
  return values.empty() ? std::string() : values.front();
}

std::string HttpClientGetCookies(const HttpClient& client, std::string_view name, bool valueOnly, int cut) {
  std::string all;
  std::string result;
  bool matched = false;
  for (const std::string& value : HeaderValuesOf(ValidProgramText(client.rawResponseHeaders), "Set-Cookie")) {
    // The cookie runs to its first ";" and the character after it.
    std::size_t semicolon = value.find(';');
    std::string cookie = semicolon == std::string::npos ? value : value.substr(0, semicolon + 2);
    std::size_t equals = cookie.find('=');
    std::string cookieName = equals == std::string::npos ? cookie : cookie.substr(0, equals);
    if (!matched && !name.empty() && cookieName == name) {
      matched = true;
      result = valueOnly ? TextBetweenB(cookie, "=", ";") : cookie;
    }
    all += cookie;
  }
  if (!matched) result = all;
  std::size_t remove = cut > 0 ? std::min<std::size_t>(static_cast<std::size_t>(cut), result.size()) : 0;
  result.resize(result.size() - remove);
  return result;
}

int HttpClientClose(HttpClient& client) {
  CloseSession(client);
  client.proxy.clear();
  client.proxyUser.clear();
  client.proxyPassword.clear();
  client.serverUser.clear();
  client.serverPassword.clear();
  client.rawResponseHeaders.clear();
  client.cachedBody.clear();
  // A time-out belongs to the requests it was set for; the next open starts from the defaults.
  client.timeoutMs = 0;
  return client.platformSupported;
}

}  // namespace zuvola
