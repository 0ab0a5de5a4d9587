// The video options panel: a row's settings button opens it with the item's values, and its radio buttons and
// combo boxes store their fixed texts in the working copy, which is then written back over the list item.
#include "common/wide_text.h"
#include "tasks/detail/option_panel.h"
#include "tasks/list_family.h"
#include "tasks/option_panels.h"
#include "tasks/task_state.h"
#include "tasks/video_size.h"

namespace zuvola {

namespace {

constexpr int kVideoModeAltRadio = 16;
constexpr int kVideoFormatKeepRadio = 18;
constexpr int kVideoResolutionCombo = 26;
constexpr int kCustomWidthEdit = 20;
constexpr int kCustomHeightEdit = 21;

// A combo box whose entries store one text field.
struct TextCombo {
  int comboId;
  std::string VideoSettings::*field;
  std::span<const char* const> texts;
};
const TextCombo kAspectCombo{19, &VideoSettings::aspect, detail::kVideoAspectTexts};
const TextCombo kBitrateCombo{22, &VideoSettings::videoBitrate, detail::kVideoBitrateTexts};
const TextCombo kFrameRateCombo{23, &VideoSettings::frameRate, detail::kVideoFrameRateTexts};
const TextCombo kAudioBitrateCombo{24, &VideoSettings::audioBitrate, detail::kAudioBitrateTexts};
const TextCombo kSampleRateCombo{25, &VideoSettings::sampleRate, detail::kAudioSampleRateTexts};

// The order in which opening selects them, after the resolution box. The aspect box comes last: every item shows its
// own aspect too, so that reopening an item never shows another item's choice.
const TextCombo* const kOpeningOrder[] = {&kBitrateCombo, &kFrameRateCombo, &kAudioBitrateCombo, &kSampleRateCombo,
                                          &kAspectCombo};

int StoreEntry(const TextCombo& combo, int entry) {
  detail::StoreEntry(VideoFamily(), combo.field, combo.texts, entry);
  return 0;
}

int StoreMode(int buttonId) {
  detail::StoreChoice(VideoFamily(), &VideoSettings::mode, detail::kVideoModeChoices, buttonId);
  return 0;
}

int StoreFormat(int buttonId) {
  detail::StoreChoice(VideoFamily(), &VideoSettings::format, detail::kVideoFormatChoices, buttonId);
  return 0;
}

// Sets the radio buttons and the combo boxes from the item's settings. Each radio pair checks its second button for
// any text but the first button's; a combo box field that no entry stands for leaves its box as it is.
void ShowVideoSettings(const VideoItem& item) {
  const VideoSettings& settings = item.settings;
  detail::CheckChoiceButton(detail::kVideoModeChoices, settings.mode, kVideoModeAltRadio);
  detail::CheckChoiceButton(detail::kVideoFormatChoices, settings.format, kVideoFormatKeepRadio);
  detail::SelectComboEntry(kVideoResolutionCombo, detail::EntryOfResolution(settings.resolution));
  for (const TextCombo* combo : kOpeningOrder) {
    detail::SelectComboEntry(combo->comboId, detail::EntryOfText(combo->texts, settings.*(combo->field)));
  }
  // The custom size is the item's own: the edits show the opened item's, never the one typed for another row.
  // Setting them raises no change event.
  XRichEdit_SetText(MainWindowElement(kCustomWidthEdit), AnsiToWide(settings.customSize.width).c_str());
  XRichEdit_SetText(MainWindowElement(kCustomHeightEdit), AnsiToWide(settings.customSize.height).c_str());
}

}  // namespace

int OnVideoItemSettingsClick(HELE button, BOOL*) {
  detail::OpenPanelFromRow<VideoItem>(VideoFamily(), false, button, ShowVideoSettings);
  return 0;
}
int OnVideoItemSettingsClickAdapter(HELE button, BOOL* handled) { return OnVideoItemSettingsClick(button, handled); }

int OnVideoAspectSelect(int entry, BOOL*) { return StoreEntry(kAspectCombo, entry); }
int OnVideoAspectSelectAdapter(int entry, BOOL* handled) { return OnVideoAspectSelect(entry, handled); }

int OnVideoBitrateSelect(int entry, BOOL*) { return StoreEntry(kBitrateCombo, entry); }
int OnVideoBitrateSelectAdapter(int entry, BOOL* handled) { return OnVideoBitrateSelect(entry, handled); }

int OnVideoFrameRateSelect(int entry, BOOL*) { return StoreEntry(kFrameRateCombo, entry); }
int OnVideoFrameRateSelectAdapter(int entry, BOOL* handled) { return OnVideoFrameRateSelect(entry, handled); }

int OnAudioBitrateSelect(int entry, BOOL*) { return StoreEntry(kAudioBitrateCombo, entry); }
int OnAudioBitrateSelectAdapter(int entry, BOOL* handled) { return OnAudioBitrateSelect(entry, handled); }

int OnAudioSampleRateSelect(int entry, BOOL*) { return StoreEntry(kSampleRateCombo, entry); }
int OnAudioSampleRateSelectAdapter(int entry, BOOL* handled) { return OnAudioSampleRateSelect(entry, handled); }

// The resolution stores the width, then the height, then the row's output pixels; an entry outside the table
// stores nothing but is still written back.
int OnVideoResolutionSelect(int entry, BOOL*) {
  detail::WriteBack<VideoItem>(VideoFamily(), [entry](VideoItem& item) {
    if (entry < 0 || static_cast<std::size_t>(entry) >= std::size(detail::kVideoResolutions)) return;
    const detail::ResolutionChoice& choice = detail::kVideoResolutions[entry];
    item.settings.resolution.width = choice.width;
    item.settings.resolution.height = choice.height;
    // The entry's output pixels are its width "X" its height; a custom size that the item holds goes on counting
    // instead, and its row goes on showing it.
    item.common.outputPixelsText = VideoOutputPixels(item.settings);
  });
  return 0;
}
int OnVideoResolutionSelectAdapter(int entry, BOOL* handled) { return OnVideoResolutionSelect(entry, handled); }

// Both edits are read at every change of either, so that the item holds the pair as the panel shows it; an edit
// emptied takes the custom size away, and the item is scaled to its chosen resolution again. Like the other
// controls' changes, the row shows the new output pixels from the list's next rebuild.
int OnVideoCustomSizeChanged(BOOL*) {
  TextPair typed{RichEditText(MainWindowElement(kCustomWidthEdit)),
                 RichEditText(MainWindowElement(kCustomHeightEdit))};
  detail::WriteBack<VideoItem>(VideoFamily(), [&](VideoItem& item) {
    item.settings.customSize = typed;
    item.common.outputPixelsText = VideoOutputPixels(item.settings);
  });
  return 0;
}
int OnVideoCustomSizeChangedAdapter(BOOL* handled) { return OnVideoCustomSizeChanged(handled); }

int OnVideoModeSizeClick(BOOL*) { return StoreMode(15); }
int OnVideoModeSizeClickAdapter(BOOL* handled) { return OnVideoModeSizeClick(handled); }

int OnVideoMode800kClick(BOOL*) { return StoreMode(kVideoModeAltRadio); }
int OnVideoMode800kClickAdapter(BOOL* handled) { return OnVideoMode800kClick(handled); }

int OnVideoFormatMp4Click(BOOL*) { return StoreFormat(17); }
int OnVideoFormatMp4ClickAdapter(BOOL* handled) { return OnVideoFormatMp4Click(handled); }

int OnVideoFormatKeepClick(BOOL*) { return StoreFormat(kVideoFormatKeepRadio); }
int OnVideoFormatKeepClickAdapter(BOOL* handled) { return OnVideoFormatKeepClick(handled); }

}  // namespace zuvola
