// The builders of the three pages: each prepares every item of its page's list for a batch and starts the worker.
#pragma once

namespace zuvola {

// Run on the UI thread with the work state already "正在工作". Each item gets its output folder, output path and
// command line from the main window's output controls, read anew for every item; a checked item first takes over
// the settings of its page's options panel. The list is never locked while a control is read.
void BuildVideoCommandLines();
void BuildImageCommandLines();
void BuildPdfCommandLines();

}  // namespace zuvola
