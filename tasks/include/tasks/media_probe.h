// Measuring media files with the MediaInfo library: one probe holds one library handle.
//
// The library ("libmediainfo.so.0") is bound by name at its first use, from the program folder first and then
// through the system's search; a missing library or function ends the program with a message that names both.
#pragma once

#include <string>

namespace zuvola {

// MediaInfo's stream kinds.
inline constexpr int kStreamGeneral = 0;
inline constexpr int kStreamVideo = 1;
inline constexpr int kStreamAudio = 2;

class MediaProbe {
 public:
  MediaProbe();   // MediaProbeConstruct
  ~MediaProbe();  // MediaProbeDestructor: releases the handle unless MediaProbeDestroy already has
  MediaProbe(const MediaProbe&) = delete;
  MediaProbe& operator=(const MediaProbe&) = delete;

  // Releases the library's handle at once, before the probe leaves its scope. The handle is released only once,
  // however often this runs; afterwards every operation answers as for an unreadable file ("", 0) without calling
  // the library.
  void MediaProbeDestroy();

  // The library's result for the file: 0 when it cannot be opened.
  std::size_t MediaProbeOpen(const std::string& path);
  void MediaProbeClose();
  std::string MediaProbeInform();
  // One parameter's value as text, looked up by its name; "" when the stream or parameter is missing.
  std::string MediaProbeGet(const std::string& parameter, int streamKind, int streamNumber);
  // Every non-empty parameter of the General, Video and Audio streams, one "name : value" line each.
  std::string MediaProbeReport();
  std::string MediaProbeOption(const std::string& option, const std::string& value);
  // With streamNumber -1 the number of streams of the kind, otherwise the number of parameters of that stream.
  int MediaProbeCountGet(int streamKind, int streamNumber = -1);

 private:
  void* handle_ = nullptr;
};

}  // namespace zuvola
