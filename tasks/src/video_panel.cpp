#include "tasks/option_panels.h"

namespace zuvola {

// Not built yet.
int OnVideoItemSettingsClick(HELE button, BOOL* handled) { return 0; }
int OnVideoItemSettingsClickAdapter(HELE button, BOOL* handled) { return OnVideoItemSettingsClick(button, handled); }

int OnVideoAspectSelect(int entry, BOOL* handled) { return 0; }
int OnVideoAspectSelectAdapter(int entry, BOOL* handled) { return OnVideoAspectSelect(entry, handled); }

int OnVideoBitrateSelect(int entry, BOOL* handled) { return 0; }
int OnVideoBitrateSelectAdapter(int entry, BOOL* handled) { return OnVideoBitrateSelect(entry, handled); }

int OnVideoFrameRateSelect(int entry, BOOL* handled) { return 0; }
int OnVideoFrameRateSelectAdapter(int entry, BOOL* handled) { return OnVideoFrameRateSelect(entry, handled); }

int OnAudioBitrateSelect(int entry, BOOL* handled) { return 0; }
int OnAudioBitrateSelectAdapter(int entry, BOOL* handled) { return OnAudioBitrateSelect(entry, handled); }

int OnAudioSampleRateSelect(int entry, BOOL* handled) { return 0; }
int OnAudioSampleRateSelectAdapter(int entry, BOOL* handled) { return OnAudioSampleRateSelect(entry, handled); }

int OnVideoResolutionSelect(int entry, BOOL* handled) { return 0; }
int OnVideoResolutionSelectAdapter(int entry, BOOL* handled) { return OnVideoResolutionSelect(entry, handled); }

int OnVideoModeSizeClick(BOOL* handled) { return 0; }
int OnVideoModeSizeClickAdapter(BOOL* handled) { return OnVideoModeSizeClick(handled); }

int OnVideoMode800kClick(BOOL* handled) { return 0; }
int OnVideoMode800kClickAdapter(BOOL* handled) { return OnVideoMode800kClick(handled); }

int OnVideoFormatMp4Click(BOOL* handled) { return 0; }
int OnVideoFormatMp4ClickAdapter(BOOL* handled) { return OnVideoFormatMp4Click(handled); }

int OnVideoFormatKeepClick(BOOL* handled) { return 0; }
int OnVideoFormatKeepClickAdapter(BOOL* handled) { return OnVideoFormatKeepClick(handled); }

}  // namespace zuvola
