// The image options panel: a row's settings button opens it with the item's preview and values; its mode and format
// buttons, size edits and quality slider store into the working copy, which is then written back over the list item.
#include "common/wide_text.h"
#include "tasks/detail/option_panel.h"
#include "tasks/list_family.h"
#include "tasks/option_panels.h"
#include "tasks/task_state.h"

namespace zuvola {

namespace {

constexpr int kImagePreview = 41;
constexpr int kImageQualityLabel = 46;
constexpr int kImageWidthEdit = 56;
constexpr int kImageHeightEdit = 57;
constexpr int kImageQualitySlider = 58;

int StoreMode(int buttonId) {
  detail::StoreChoice(ImageFamily(), &ImageSettings::mode, detail::kImageModeChoices, buttonId);
  return 0;
}

int StoreFormat(int buttonId) {
  detail::StoreChoice(ImageFamily(), &ImageSettings::format, detail::kImageFormatChoices, buttonId);
  return 0;
}

// A size edit's whole text, taken as typed: not trimmed, not checked, an empty text stored as empty. The row's
// output pixels keep their text until a batch sets the output's real size.
int StoreSizeText(int editId, std::string TextPair::*side) {
  std::string text = RichEditText(MainWindowElement(editId));
  detail::WriteBack<ImageItem>(ImageFamily(), [&](ImageItem& item) { item.settings.resolution.*side = text; });
  return 0;
}

// Sets the preview, the buttons, the edits, the slider and its label from the item. A picture that cannot be loaded
// leaves the preview with the kit's result, and the other controls are set all the same.
void ShowImageSettings(const ImageItem& item) {
  const ImageSettings& settings = item.settings;
  HIMAGE preview = XImage_LoadFile(AnsiToWide(settings.sourcePath).c_str(), TRUE);
  XShapeGif_SetImage(MainWindowElement(kImagePreview), preview);
  // The preview keeps the picture it shows; once the handle is let go, the picture and its pixels go as soon as the
  // next opening shows another one. A photograph's pixels take tens of megabytes, and the panel is opened again
  // and again.
  XImage_Release(preview);
  detail::CheckChoiceButton(detail::kImageModeChoices, settings.mode);
  detail::CheckChoiceButton(detail::kImageFormatChoices, settings.format);
  XRichEdit_SetText(MainWindowElement(kImageWidthEdit), AnsiToWide(settings.resolution.width).c_str());
  XRichEdit_SetText(MainWindowElement(kImageHeightEdit), AnsiToWide(settings.resolution.height).c_str());
  XSliderBar_SetPos(MainWindowElement(kImageQualitySlider), settings.quality);
  // The label shows the opened item's quality at once, as the PDF panel's does, rather than the last slider move.
  detail::ShowQualityLabel(kImageQualityLabel, settings.quality);
}

}  // namespace

int OnImageItemSettingsClick(HELE button, BOOL*) {
  detail::OpenPanelFromRow<ImageItem>(ImageFamily(), true, button, ShowImageSettings);
  return 0;
}
int OnImageItemSettingsClickAdapter(HELE button, BOOL* handled) { return OnImageItemSettingsClick(button, handled); }

int OnImageModeShrinkClick(BOOL*) { return StoreMode(47); }
int OnImageModeShrinkClickAdapter(BOOL* handled) { return OnImageModeShrinkClick(handled); }

int OnImageModeNormalClick(BOOL*) { return StoreMode(48); }
int OnImageModeNormalClickAdapter(BOOL* handled) { return OnImageModeNormalClick(handled); }

int OnImageModeClearClick(BOOL*) { return StoreMode(54); }
int OnImageModeClearClickAdapter(BOOL* handled) { return OnImageModeClearClick(handled); }

int OnImageFormatJpgClick(BOOL*) { return StoreFormat(55); }
int OnImageFormatJpgClickAdapter(BOOL* handled) { return OnImageFormatJpgClick(handled); }

int OnImageFormatPngClick(BOOL*) { return StoreFormat(50); }
int OnImageFormatPngClickAdapter(BOOL* handled) { return OnImageFormatPngClick(handled); }

int OnImageFormatKeepClick(BOOL*) { return StoreFormat(53); }
int OnImageFormatKeepClickAdapter(BOOL* handled) { return OnImageFormatKeepClick(handled); }

int OnImageWidthChanged(BOOL*) { return StoreSizeText(kImageWidthEdit, &TextPair::width); }
int OnImageWidthChangedAdapter(BOOL* handled) { return OnImageWidthChanged(handled); }

int OnImageHeightChanged(BOOL*) { return StoreSizeText(kImageHeightEdit, &TextPair::height); }
int OnImageHeightChangedAdapter(BOOL* handled) { return OnImageHeightChanged(handled); }

int OnImageQualityChanged(int position, BOOL*) {
  detail::ChangeQuality(ImageFamily(), kImageQualityLabel, position);
  return 0;
}
int OnImageQualityChangedAdapter(int position, BOOL* handled) { return OnImageQualityChanged(position, handled); }

}  // namespace zuvola
