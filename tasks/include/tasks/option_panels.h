// The video, image and PDF option panels: a row's settings button opens its page's panel with the item's values,
// and every change of a panel control is stored in the working copy and written back over the list item.
#pragma once

#include "xcgui.h"

namespace zuvola {

// Each handler has an adapter of the same name with the suffix Adapter, which the kit registers.
int OnVideoItemSettingsClick(HELE button, BOOL* handled);
int OnVideoItemSettingsClickAdapter(HELE button, BOOL* handled);
int OnImageItemSettingsClick(HELE button, BOOL* handled);
int OnImageItemSettingsClickAdapter(HELE button, BOOL* handled);
int OnPdfItemSettingsClick(HELE button, BOOL* handled);
int OnPdfItemSettingsClickAdapter(HELE button, BOOL* handled);
int OnVideoAspectSelect(int entry, BOOL* handled);
int OnVideoAspectSelectAdapter(int entry, BOOL* handled);
int OnVideoBitrateSelect(int entry, BOOL* handled);
int OnVideoBitrateSelectAdapter(int entry, BOOL* handled);
int OnVideoFrameRateSelect(int entry, BOOL* handled);
int OnVideoFrameRateSelectAdapter(int entry, BOOL* handled);
int OnAudioBitrateSelect(int entry, BOOL* handled);
int OnAudioBitrateSelectAdapter(int entry, BOOL* handled);
int OnAudioSampleRateSelect(int entry, BOOL* handled);
int OnAudioSampleRateSelectAdapter(int entry, BOOL* handled);
int OnVideoResolutionSelect(int entry, BOOL* handled);
int OnVideoResolutionSelectAdapter(int entry, BOOL* handled);
int OnVideoModeSizeClick(BOOL* handled);
int OnVideoModeSizeClickAdapter(BOOL* handled);
int OnVideoMode800kClick(BOOL* handled);
int OnVideoMode800kClickAdapter(BOOL* handled);
int OnVideoFormatMp4Click(BOOL* handled);
int OnVideoFormatMp4ClickAdapter(BOOL* handled);
int OnVideoFormatKeepClick(BOOL* handled);
int OnVideoFormatKeepClickAdapter(BOOL* handled);
// The custom size's two edits (CustomWidthEdit 20, CustomHeightEdit 21): what they hold is stored as the opened item's
// custom size, and its output pixels become the size that it is scaled to.
int OnVideoCustomSizeChanged(BOOL* handled);
int OnVideoCustomSizeChangedAdapter(BOOL* handled);
int OnImageModeShrinkClick(BOOL* handled);
int OnImageModeShrinkClickAdapter(BOOL* handled);
int OnImageModeNormalClick(BOOL* handled);
int OnImageModeNormalClickAdapter(BOOL* handled);
int OnImageModeClearClick(BOOL* handled);
int OnImageModeClearClickAdapter(BOOL* handled);
int OnImageFormatJpgClick(BOOL* handled);
int OnImageFormatJpgClickAdapter(BOOL* handled);
int OnImageFormatPngClick(BOOL* handled);
int OnImageFormatPngClickAdapter(BOOL* handled);
int OnImageFormatKeepClick(BOOL* handled);
int OnImageFormatKeepClickAdapter(BOOL* handled);
int OnImageWidthChanged(BOOL* handled);
int OnImageWidthChangedAdapter(BOOL* handled);
int OnImageHeightChanged(BOOL* handled);
int OnImageHeightChangedAdapter(BOOL* handled);
int OnPdfModeShrinkClick(BOOL* handled);
int OnPdfModeShrinkClickAdapter(BOOL* handled);
int OnPdfModeNormalClick(BOOL* handled);
int OnPdfModeNormalClickAdapter(BOOL* handled);
int OnPdfModeClearClick(BOOL* handled);
int OnPdfModeClearClickAdapter(BOOL* handled);
int OnImageQualityChanged(int position, BOOL* handled);
int OnImageQualityChangedAdapter(int position, BOOL* handled);
int OnPdfQualityChanged(int position, BOOL* handled);
int OnPdfQualityChangedAdapter(int position, BOOL* handled);

}  // namespace zuvola
