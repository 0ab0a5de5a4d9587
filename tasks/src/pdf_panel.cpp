#include "tasks/option_panels.h"

namespace zuvola {

// Not built yet.
int OnPdfItemSettingsClick(HELE button, BOOL* handled) { return 0; }
int OnPdfItemSettingsClickAdapter(HELE button, BOOL* handled) { return OnPdfItemSettingsClick(button, handled); }

int OnPdfModeShrinkClick(BOOL* handled) { return 0; }
int OnPdfModeShrinkClickAdapter(BOOL* handled) { return OnPdfModeShrinkClick(handled); }

int OnPdfModeNormalClick(BOOL* handled) { return 0; }
int OnPdfModeNormalClickAdapter(BOOL* handled) { return OnPdfModeNormalClick(handled); }

int OnPdfModeClearClick(BOOL* handled) { return 0; }
int OnPdfModeClearClickAdapter(BOOL* handled) { return OnPdfModeClearClick(handled); }

int OnPdfQualityChanged(int position, BOOL* handled) { return 0; }
int OnPdfQualityChangedAdapter(int position, BOOL* handled) { return OnPdfQualityChanged(position, handled); }

}  // namespace zuvola
