// The batch workers: one thread per batch runs the page's converter once for every item of its list, in list order,
// writes the results into the items and shows them in the rows, then tells the user that the batch is done.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "jobs/batch_results.h"
#include "jobs/job_lines.h"

namespace zuvola {

// One job of a batch as its builder prepared it: the item it belongs to, by its 1-based position in the list and its
// id, the converter's line and the two files. The worker runs these copies, so that an options panel writing its
// working copy back over an item during the batch changes neither the line being run nor the files measured.
// replaces is what the result may replace at the output's name (ReplaceableOutput, asked as the builder chose it).
struct BatchJob {
  int position = 0;
  std::string itemId;
  ConverterLine line;
  JobFiles files;
  FileStamp replaces;
};

template <typename Item>
BatchJob JobOf(int position, const Item& item, const ConverterLine& line) {
  return {position, item.common.itemId, line, {item.settings.sourcePath, item.settings.outputPath}};
}

// The thread procedures of the three pages: each runs its jobs in order, writing the results into their items and
// rows, then sets the work state idle and shows the end message.
void RunVideoBatch(const std::vector<BatchJob>& jobs);
void RunImageBatch(const std::vector<BatchJob>& jobs);
void RunPdfBatch(const std::vector<BatchJob>& jobs);

// The video worker's progress callback: one report of ffmpeg's output for the item at the 1-based position
// itemIndex of VideoTaskList. Updates the item and, when it changed, its row.
void OnVideoProgress(int itemIndex, const std::string& status, const std::string& time, const std::string& duration);

// Redraw a page's list tree at once. The workers have the kit run them on the UI thread through XC_CallUiThread.
std::intptr_t RedrawVideoListTree(std::intptr_t);
std::intptr_t RedrawImageListTree(std::intptr_t);
std::intptr_t RedrawPdfListTree(std::intptr_t);

// Starts a worker with its jobs on a thread of its own, which is not waited for.
void StartBatchWorker(void (*worker)(const std::vector<BatchJob>&), std::vector<BatchJob> jobs);

// The number of workers started and not yet ended. Tests wait on it before they end the kit's session.
int RunningBatchWorkers();

}  // namespace zuvola
