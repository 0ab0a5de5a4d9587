// The fixed texts that the option panels store: which text each combo box entry and each mode or format button
// stands for. The combo boxes show their own display texts (with units and suffixes); the items keep these, which
// the job builders put into the converters' argument lines.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tasks/task_records.h"

namespace zuvola::detail {

// Entry index (0-based, in the order the main window adds the entries) to the stored text.
inline constexpr const char* kVideoAspectTexts[] = {"自动", "16:9", "4:3", "3:2", "2:1", "2.35:1", "1.85:1"};
inline constexpr const char* kVideoBitrateTexts[] = {"自动", "600k", "1500k", "3000k", "5000k", "10000k"};
inline constexpr const char* kVideoFrameRateTexts[] = {"自动", "30", "60"};
inline constexpr const char* kAudioBitrateTexts[] = {"自动", "32k", "160k", "320k"};
inline constexpr const char* kAudioSampleRateTexts[] = {"自动", "11025", "22050", "24000", "48000"};

// What one entry of the resolution box stores: the target size and the row's output pixels, which carries an
// upper-case "X" and none of the "(480P)" / "(720P)" suffixes that the box shows.
struct ResolutionChoice {
  const char* width;
  const char* height;
  const char* outputPixels;
};
inline constexpr ResolutionChoice kVideoResolutions[] = {
    {"320", "240", "320X240"},   {"480", "320", "480X320"},   {"640", "480", "640X480"},
    {"720", "480", "720X480"},   {"800", "600", "800X600"},   {"960", "720", "960X720"},
    {"1024", "720", "1024X720"}, {"1280", "720", "1280X720"},
};

// A mode or format button and the text it stores.
struct ButtonChoice {
  int buttonId;
  const char* text;
};
inline constexpr ButtonChoice kVideoModeChoices[] = {{15, "体积优先"}, {16, "800k"}};
inline constexpr ButtonChoice kVideoFormatChoices[] = {{17, "MP4格式"}, {18, "格式不变"}};
inline constexpr ButtonChoice kImageModeChoices[] = {{47, "缩小优先"}, {48, "普通压缩"}, {54, "清晰优先"}};
inline constexpr ButtonChoice kImageFormatChoices[] = {{55, "JPG"}, {50, "PNG"}, {53, "格式不变"}};
inline constexpr ButtonChoice kPdfModeChoices[] = {{60, "缩小优先"}, {61, "普通压缩"}, {62, "清晰优先"}};

// The text of the entry, or nothing when the index lies outside the table.
std::optional<std::string> TextOfEntry(std::span<const char* const> table, int entry);

// The index of the entry whose text equals text byte for byte, or -1.
int EntryOfText(std::span<const char* const> table, std::string_view text);

// The index of the resolution whose width AND height equal the pair's, or -1.
int EntryOfResolution(const TextPair& resolution);

// The text that the button stores; "" for a button of no choice in the table.
std::string TextOfButton(std::span<const ButtonChoice> choices, int buttonId);

// The button that stands for text, or -1 when none does.
int ButtonOfText(std::span<const ButtonChoice> choices, std::string_view text);

}  // namespace zuvola::detail
