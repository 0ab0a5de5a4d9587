#include "tasks/media_probe.h"

#include <langinfo.h>

#include <clocale>
#include <cstring>
#include <mutex>

#include "platform/library.h"

namespace zuvola {
namespace {

constexpr const char* kLibrary = "libmediainfo.so.0";

// The library's enumerations (stream kind, info kind) are passed as int-sized values.
using NewFunction = void*();
using DeleteFunction = void(void*);
using OpenFunction = std::size_t(void*, const char*);
using CloseFunction = void(void*);
using InformFunction = const char*(void*, std::size_t);
using GetFunction = const char*(void*, int, std::size_t, const char*, int, int);
using GetIFunction = const char*(void*, int, std::size_t, std::size_t, int);
using OptionFunction = const char*(void*, const char*, const char*);
using CountGetFunction = std::size_t(void*, int, std::size_t);

platform::LazyFunction<NewFunction> MediaInfoA_New{kLibrary, "MediaInfoA_New"};
platform::LazyFunction<DeleteFunction> MediaInfoA_Delete{kLibrary, "MediaInfoA_Delete"};
platform::LazyFunction<OpenFunction> MediaInfoA_Open{kLibrary, "MediaInfoA_Open"};
platform::LazyFunction<CloseFunction> MediaInfoA_Close{kLibrary, "MediaInfoA_Close"};
platform::LazyFunction<InformFunction> MediaInfoA_Inform{kLibrary, "MediaInfoA_Inform"};
platform::LazyFunction<GetFunction> MediaInfoA_Get{kLibrary, "MediaInfoA_Get"};
platform::LazyFunction<GetIFunction> MediaInfoA_GetI{kLibrary, "MediaInfoA_GetI"};
platform::LazyFunction<OptionFunction> MediaInfoA_Option{kLibrary, "MediaInfoA_Option"};
// The stream count has no text in or out, so the library offers it once for narrow and wide handles alike.
platform::LazyFunction<CountGetFunction> MediaInfo_Count_Get{kLibrary, "MediaInfo_Count_Get"};

constexpr int kInfoName = 0;
constexpr int kInfoText = 1;
constexpr int kSearchByName = 0;

// The library turns narrow file names into its own text through the character type of the C locale: under the
// "C" locale a UTF-8 name with letters beyond ASCII is not found. Only the character type is set, so numbers are
// still read and written the same everywhere.
void UseUtf8CharacterType() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
  });
}

// Binds every function at the first probe, so that a library without one of them ends the program before any file
// is measured rather than half way through an add.
void BindMediaInfo() {
  static std::once_flag once;
  std::call_once(once, [] {
    MediaInfoA_New();
    MediaInfoA_Delete();
    MediaInfoA_Open();
    MediaInfoA_Close();
    MediaInfoA_Inform();
    MediaInfoA_Get();
    MediaInfoA_GetI();
    MediaInfoA_Option();
    MediaInfo_Count_Get();
  });
}

// Texts the library returns stay valid only until its next call: they are copied at once.
std::string Owned(const char* text) { return text == nullptr ? std::string() : std::string(text); }

}  // namespace

MediaProbe::MediaProbe() {
  BindMediaInfo();
  UseUtf8CharacterType();
  handle_ = MediaInfoA_New()();
}

MediaProbe::~MediaProbe() { MediaProbeDestroy(); }

void MediaProbe::MediaProbeDestroy() {
  if (handle_ == nullptr) return;
  MediaInfoA_Delete()(handle_);
  handle_ = nullptr;
}

std::size_t MediaProbe::MediaProbeOpen(const std::string& path) {
  if (handle_ == nullptr) return 0;
  return MediaInfoA_Open()(handle_, path.c_str());
}

void MediaProbe::MediaProbeClose() {
  if (handle_ != nullptr) MediaInfoA_Close()(handle_);
}

std::string MediaProbe::MediaProbeInform() {
  if (handle_ == nullptr) return std::string();
  return Owned(MediaInfoA_Inform()(handle_, 0));
}

std::string MediaProbe::MediaProbeGet(const std::string& parameter, int streamKind, int streamNumber) {
  if (handle_ == nullptr) return std::string();
  return Owned(MediaInfoA_Get()(handle_, streamKind, static_cast<std::size_t>(streamNumber), parameter.c_str(),
                                kInfoText, kSearchByName));
}

std::string MediaProbe::MediaProbeOption(const std::string& option, const std::string& value) {
  if (handle_ == nullptr) return std::string();
  return Owned(MediaInfoA_Option()(handle_, option.c_str(), value.c_str()));
}

int MediaProbe::MediaProbeCountGet(int streamKind, int streamNumber) {
  if (handle_ == nullptr) return 0;
  // -1 becomes the library's "no stream number", the largest size.
  return static_cast<int>(MediaInfo_Count_Get()(handle_, streamKind, static_cast<std::size_t>(streamNumber)));
}

std::string MediaProbe::MediaProbeReport() {
  static constexpr struct {
    int kind;
    const char* name;
  } kStreams[] = {{kStreamGeneral, "General"}, {kStreamVideo, "Video"}, {kStreamAudio, "Audio"}};
  std::string report;
  for (const auto& stream : kStreams) {
    int streams = MediaProbeCountGet(stream.kind);
    for (int number = 0; number < streams; ++number) {
      report += stream.name;
      if (number > 0) report += " " + std::to_string(number);
      report += "\n\n";
      int parameters = MediaProbeCountGet(stream.kind, number);
      for (int parameter = 0; parameter < parameters; ++parameter) {
        auto index = static_cast<std::size_t>(parameter);
        std::string value = Owned(MediaInfoA_GetI()(handle_, stream.kind, static_cast<std::size_t>(number), index,
                                                    kInfoText));
        if (value.empty()) continue;
        std::string name = Owned(MediaInfoA_GetI()(handle_, stream.kind, static_cast<std::size_t>(number), index,
                                                   kInfoName));
        if (name.size() < 40) name.resize(40, ' ');
        report += name + " : " + value + "\n";
      }
      report += "\n";
    }
  }
  return report;
}

}  // namespace zuvola
