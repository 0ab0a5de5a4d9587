// The batch workers: one thread per batch runs the page's converter once for every item of its list, in list order,
// writes the results into the items and shows them in the rows, then tells the user that the batch is done.
#pragma once

#include <cstdint>
#include <string>

namespace zuvola {

// The thread procedures of the three pages, started by the builders.
void RunVideoBatch();
void RunImageBatch();
void RunPdfBatch();

// The video worker's progress callback: one report of ffmpeg's output for the item at the 1-based position
// itemIndex of VideoTaskList. Updates the item and, when it changed, its row.
void OnVideoProgress(int itemIndex, const std::string& status, const std::string& time, const std::string& duration);

// Redraw a page's list tree at once. The workers have the kit run them on the UI thread through XC_CallUiThread.
std::intptr_t RedrawVideoListTree(std::intptr_t);
std::intptr_t RedrawImageListTree(std::intptr_t);
std::intptr_t RedrawPdfListTree(std::intptr_t);

// Starts a worker on a thread of its own, which is not waited for.
void StartBatchWorker(void (*worker)());

// The number of workers started and not yet ended. Tests wait on it before they end the kit's session.
int RunningBatchWorkers();

}  // namespace zuvola
