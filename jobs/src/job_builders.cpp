#include "jobs/job_builders.h"

#include <utility>
#include <vector>

#include "common/shell_globals.h"
#include "common/wide_text.h"
#include "jobs/batch_workers.h"
#include "jobs/job_lines.h"
#include "jobs/job_outputs.h"
#include "tasks/list_family.h"

namespace zuvola {
namespace {

constexpr int kSameFolderCheck = 31;
constexpr int kOutputFolderEdit = 33;

BuilderControls ReadBuilderControls() {
  BuilderControls controls;
  controls.sameFolder = XBtn_IsCheck(MainWindowElement(kSameFolderCheck)) == TRUE;
  controls.outputFolderText = RichEditText(MainWindowElement(kOutputFolderEdit));
  return controls;
}

template <typename Item>
void BuildCommandLines(const ListFamily<Item>& family, void (*worker)(const std::vector<BatchJob>&)) {
  // The working copy counts for checked items only while it holds an item of this list.
  Item options = family.currentOptions.Get();
  bool optionsOfThisList = !options.common.itemId.empty() && family.list.FindById(options.common.itemId) > 0;

  // The count is taken once; the worker gets each item's job as it is prepared here. The items take their output
  // names in list order, each a name that no earlier item of the batch took.
  int count = family.list.Count();
  std::vector<BatchJob> jobs;
  BatchOutputNames batchNames;
  // No row's output takes the name of a file that a row of the list compresses.
  std::vector<std::string> sources;
  for (const Item& item : family.list.Snapshot()) sources.push_back(item.settings.sourcePath);
  TakeSourcesOfList(sources, batchNames);
  for (int position = 1; position <= count; ++position) {
    BuilderControls controls = ReadBuilderControls();
    family.list.UpdateAt(position, [&](Item& item) {
      ConverterLine line = PrepareForBatch(item, controls, optionsOfThisList ? &options : nullptr, batchNames);
      jobs.push_back(JobOf(position, item, line));
      jobs.back().replaces = ReplaceableOutput(item.settings.outputPath);
    });
  }
  StartBatchWorker(worker, std::move(jobs));
}

}  // namespace

void BuildVideoCommandLines() { BuildCommandLines(VideoFamily(), RunVideoBatch); }
void BuildImageCommandLines() { BuildCommandLines(ImageFamily(), RunImageBatch); }
void BuildPdfCommandLines() { BuildCommandLines(PdfFamily(), RunPdfBatch); }

}  // namespace zuvola
