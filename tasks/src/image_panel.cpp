#include "tasks/option_panels.h"

namespace zuvola {

// Not built yet.
int OnImageItemSettingsClick(HELE button, BOOL* handled) { return 0; }
int OnImageItemSettingsClickAdapter(HELE button, BOOL* handled) { return OnImageItemSettingsClick(button, handled); }

int OnImageModeShrinkClick(BOOL* handled) { return 0; }
int OnImageModeShrinkClickAdapter(BOOL* handled) { return OnImageModeShrinkClick(handled); }

int OnImageModeNormalClick(BOOL* handled) { return 0; }
int OnImageModeNormalClickAdapter(BOOL* handled) { return OnImageModeNormalClick(handled); }

int OnImageModeClearClick(BOOL* handled) { return 0; }
int OnImageModeClearClickAdapter(BOOL* handled) { return OnImageModeClearClick(handled); }

int OnImageFormatJpgClick(BOOL* handled) { return 0; }
int OnImageFormatJpgClickAdapter(BOOL* handled) { return OnImageFormatJpgClick(handled); }

int OnImageFormatPngClick(BOOL* handled) { return 0; }
int OnImageFormatPngClickAdapter(BOOL* handled) { return OnImageFormatPngClick(handled); }

int OnImageFormatKeepClick(BOOL* handled) { return 0; }
int OnImageFormatKeepClickAdapter(BOOL* handled) { return OnImageFormatKeepClick(handled); }

int OnImageWidthChanged(BOOL* handled) { return 0; }
int OnImageWidthChangedAdapter(BOOL* handled) { return OnImageWidthChanged(handled); }

int OnImageHeightChanged(BOOL* handled) { return 0; }
int OnImageHeightChangedAdapter(BOOL* handled) { return OnImageHeightChanged(handled); }

int OnImageQualityChanged(int position, BOOL* handled) { return 0; }
int OnImageQualityChangedAdapter(int position, BOOL* handled) { return OnImageQualityChanged(position, handled); }

}  // namespace zuvola
