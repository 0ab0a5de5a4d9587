// The PDF options panel: a row's settings button opens it with the item's mode and quality; its mode buttons and
// quality slider store into the working copy, which is then written back over the list item.
#include "tasks/detail/option_panel.h"
#include "tasks/list_family.h"
#include "tasks/option_panels.h"
#include "tasks/task_state.h"

namespace zuvola {

namespace {

constexpr int kPdfQualitySlider = 63;
constexpr int kPdfQualityLabel = 64;

int StoreMode(int buttonId) {
  detail::StoreChoice(PdfFamily(), &PdfSettings::mode, detail::kPdfModeChoices, buttonId);
  return 0;
}

void ShowPdfSettings(const PdfItem& item) {
  detail::CheckChoiceButton(detail::kPdfModeChoices, item.settings.mode);
  XSliderBar_SetPos(MainWindowElement(kPdfQualitySlider), item.settings.quality);
  detail::ShowQualityLabel(kPdfQualityLabel, item.settings.quality);
}

}  // namespace

int OnPdfItemSettingsClick(HELE button, BOOL*) {
  detail::OpenPanelFromRow<PdfItem>(PdfFamily(), true, button, ShowPdfSettings);
  return 0;
}
int OnPdfItemSettingsClickAdapter(HELE button, BOOL* handled) { return OnPdfItemSettingsClick(button, handled); }

int OnPdfModeShrinkClick(BOOL*) { return StoreMode(60); }
int OnPdfModeShrinkClickAdapter(BOOL* handled) { return OnPdfModeShrinkClick(handled); }

int OnPdfModeNormalClick(BOOL*) { return StoreMode(61); }
int OnPdfModeNormalClickAdapter(BOOL* handled) { return OnPdfModeNormalClick(handled); }

int OnPdfModeClearClick(BOOL*) { return StoreMode(62); }
int OnPdfModeClearClickAdapter(BOOL* handled) { return OnPdfModeClearClick(handled); }

int OnPdfQualityChanged(int position, BOOL*) {
  detail::ChangeQuality(PdfFamily(), kPdfQualityLabel, position);
  return 0;
}
int OnPdfQualityChangedAdapter(int position, BOOL* handled) { return OnPdfQualityChanged(position, handled); }

}  // namespace zuvola
