#include "jobs/batch_workers.h"

#include <atomic>
#include <functional>
#include <optional>
#include <set>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/shell_globals.h"
#include "common/text_helpers.h"
#include "common/wide_text.h"
#include "jobs/batch_results.h"
#include "jobs/converters.h"
#include "jobs/job_outputs.h"
#include "jobs/tool_runner.h"
#include "platform/paths.h"
#include "tasks/list_family.h"
#include "tasks/list_views.h"
#include "tasks/task_state.h"

namespace zuvola {
namespace {

// What tells the three workers apart.
template <typename Item>
struct WorkerMembers {
  const ListFamily<Item>& (*family)();
  Converter converter;
  XC_UiThreadFunction redrawTree;
  bool rowShowsTenWhileRunning;  // the row shows 10 while the tool runs (PDF)
  bool adjustsLayoutAtEnd;       // the window's layout is adjusted after the end message (video)
  bool redrawsWindowAtEnd;       // the window is redrawn after the end message (video, PDF)
};

const WorkerMembers<VideoItem> kVideoWorker{VideoFamily, Converter::Ffmpeg, RedrawVideoListTree, false, true, true};
const WorkerMembers<ImageItem> kImageWorker{ImageFamily, Converter::Magick, RedrawImageListTree, false, false, false};
const WorkerMembers<PdfItem> kPdfWorker{PdfFamily, Converter::PdfTool, RedrawPdfListTree, true, false, true};

// Changes the job's item under its list's lock: the item at the job's position when it is still the job's, else
// the item with the job's id wherever it now is.
template <typename Item>
void ChangeJobItem(TaskList<Item>& list, const BatchJob& job, const std::function<void(TaskCommon&)>& change) {
  bool done = false;
  list.UpdateAt(job.position, [&](Item& item) {
    if (item.common.itemId != job.itemId) return;
    change(item.common);
    done = true;
  });
  if (!done) list.UpdateFirstById(job.itemId, [&](Item& item) { change(item.common); });
}

// Shows the job's item in its row: the cells that the batch changes, the row's objects built anew (so that its bar
// takes the new "pos"), and the tree redrawn on the UI thread. The item is copied out first: no list lock is held
// while the kit works. The "isselect" cell is left to the paths that change the check flag: written from this copy
// it could undo a click on the row's box made meanwhile.
template <typename Item>
void UpdateRow(const WorkerMembers<Item>& members, const BatchJob& job) {
  const ListFamily<Item>& family = members.family();
  std::optional<TaskCommon> common;
  ChangeJobItem(family.list, job, [&](TaskCommon& itemCommon) { common = itemCommon; });
  if (!common) return;
  int row = common->treeItemId;
  ShowItemStateInRow(family.adapter, row, *common);
  XTree_RefreshItem(MainWindowElement(family.treeId), row);
  XC_CallUiThread(members.redrawTree, 0);
}

// The video job whose ffmpeg the calling worker thread is running; OnVideoProgress runs on that thread.
thread_local const BatchJob* currentVideoJob = nullptr;

// The file that the job's converter writes, made as the job starts, so that only a running job ever holds one: a new
// temporary file beside the output, or the output itself for the PDF tool, which writes through a temporary file of
// its own. "" when no file can be made there, and then the converter could not write the output either.
std::string FileToWrite(const BatchJob& job) {
  return job.line.writesTemporary ? MakeTemporaryOutput(job.files.outputPath) : job.files.outputPath;
}

// Puts the temporary file that the job's converter wrote in the output's place when the job ended well, and
// removes it otherwise, so that it goes with the job whatever its end; returns where the result now is, "" when
// nowhere. When a file took the output's name meanwhile, the result is under the next free name, which the job and
// its item then name. A converter that writes the output itself has nothing to put in place.
template <typename Item>
std::string PutResultInPlace(TaskList<Item>& list, BatchJob& job, const std::string& written, bool endedWell) {
  if (!job.line.writesTemporary) return endedWell ? job.files.outputPath : std::string();
  std::string placed = FinishTemporaryOutput(written, job.files.outputPath, job.replaces, endedWell);
  if (!placed.empty() && placed != job.files.outputPath) {
    job.files.outputPath = placed;
    auto rename = [&](Item& item) { item.settings.outputPath = placed; };
    bool done = false;
    list.UpdateAt(job.position, [&](Item& item) {
      if (item.common.itemId != job.itemId) return;
      rename(item);
      done = true;
    });
    if (!done) list.UpdateFirstById(job.itemId, rename);
  }
  return placed;
}

// True when the converter ended well: it exited with 0 and the file it wrote is not empty (the temporary file was
// made empty, so an untouched one is not a result).
bool ConverterEndedWell(int exitCode, const std::string& written) {
  return exitCode == 0 && platform::FileSize(written) > 0;
}

// A job whose converter has no file to write fails without running it. Returns false, the job's outcome.
template <typename Item>
bool FailJobWithNothingToRun(const WorkerMembers<Item>& members, const BatchJob& job) {
  PageState.currentIndex = job.position;
  ChangeJobItem(members.family().list, job, TakeInFailedJob);
  UpdateRow(members, job);
  return false;
}

// Runs one image or PDF job: 10 while the tool runs, then the results that its output file gives. True when the job
// wrote its output.
template <typename Item>
bool RunFileJob(const WorkerMembers<Item>& members, const std::string& tool, const BatchJob& jobAsBuilt) {
  BatchJob job = jobAsBuilt;
  std::string written = FileToWrite(job);
  if (written.empty()) return FailJobWithNothingToRun(members, job);
  TaskList<Item>& list = members.family().list;
  ChangeJobItem(list, job, [](TaskCommon& common) { common.progress = 10; });
  if (members.rowShowsTenWhileRunning) UpdateRow(members, job);
  PageState.currentIndex = job.position;
  FileStamp outputBefore = StampOfFile(job.files.outputPath);
  int exitCode = RunToolWithPipe(tool, job.position, LineWriting(job.line, written));
  PutResultInPlace(list, job, written, ConverterEndedWell(exitCode, written));
  bool wrote = false;
  ChangeJobItem(list, job, [&](TaskCommon& common) { wrote = TakeInFileJobEnd(common, job.files, outputBefore); });
  if (wrote) RecordWrittenOutput(job.files.outputPath);
  UpdateRow(members, job);
  return wrote;
}

// Runs one video job. Its results come from ffmpeg's reports, except the end cue's: that one is taken in when ffmpeg
// has also exited with 0 after writing its file, and the file is in the output's place, as the figures are measured
// there. A started ffmpeg that ends otherwise fails the job. True when the job wrote its output.
bool RunVideoJob(const std::string& tool, const BatchJob& jobAsBuilt) {
  BatchJob job = jobAsBuilt;
  std::string written = FileToWrite(job);
  if (written.empty()) return FailJobWithNothingToRun(kVideoWorker, job);
  PageState.currentIndex = job.position;
  currentVideoJob = &job;
  bool reported = false;
  std::optional<std::pair<std::string, std::string>> endCue;  // the end cue's time and duration
  int processId = 0;
  int exitCode = RunToolWithPipe(
      tool, job.position, LineWriting(job.line, written),
      [&](int itemIndex, const std::string& status, const std::string& time, const std::string& duration) {
        reported = true;
        if (status == kEndCueStatus) {
          endCue.emplace(time, duration);
          return;
        }
        OnVideoProgress(itemIndex, status, time, duration);
      },
      &processId);
  const bool wrote =
      !PutResultInPlace(VideoTaskList, job, written, endCue && ConverterEndedWell(exitCode, written)).empty();
  if (wrote) {
    RecordWrittenOutput(job.files.outputPath);
    OnVideoProgress(job.position, std::string(kEndCueStatus), endCue->first, endCue->second);
  } else if (processId == 0) {
    // An ffmpeg that could not be started says nothing. Its item is then shown as for a missing ffmpeg, so that a
    // row finished by an earlier batch does not go on showing that batch's result.
    if (!reported) OnVideoProgress(job.position, "", "", "");
  } else {
    ChangeJobItem(VideoTaskList, job, TakeInFailedJob);
    UpdateRow(kVideoWorker, job);
  }
  currentVideoJob = nullptr;
  return wrote;
}

template <typename Item>
void RunBatch(const WorkerMembers<Item>& members, const std::vector<BatchJob>& jobs) {
  std::string tool = ConverterPath(members.converter);
  // What runs of the program that were killed left in the folders this batch writes into goes first.
  std::set<std::string> folders;
  for (const BatchJob& job : jobs) folders.insert(FolderOfPath(job.files.outputPath));
  for (const std::string& folder : folders) RemoveStaleTemporaryOutputs(folder);
  int failed = 0;
  for (const BatchJob& job : jobs) {
    bool wrote = false;
    if constexpr (std::is_same_v<Item, VideoItem>) {
      wrote = RunVideoJob(tool, job);
    } else {
      wrote = RunFileJob(members, tool, job);
    }
    if (!wrote) ++failed;
  }

  // The work state is idle before the message shows, so a new batch can be started while it is open.
  WorkState.Set(kWorkIdle);
  XC_MessageBox(MainWindow, AnsiToWide(BatchEndMessage(failed)).c_str(), AnsiToWide("信息").c_str(), XC_MB_ICON_INFO);
  if (members.adjustsLayoutAtEnd) XWnd_AdjustLayout(MainWindow);
  if (members.redrawsWindowAtEnd) XWnd_RedrawWnd(MainWindow, TRUE);
}

std::atomic<int> runningWorkers{0};

}  // namespace

void RunVideoBatch(const std::vector<BatchJob>& jobs) { RunBatch(kVideoWorker, jobs); }
void RunImageBatch(const std::vector<BatchJob>& jobs) { RunBatch(kImageWorker, jobs); }
void RunPdfBatch(const std::vector<BatchJob>& jobs) { RunBatch(kPdfWorker, jobs); }

void OnVideoProgress(int itemIndex, const std::string& status, const std::string& time, const std::string& duration) {
  // The report belongs to the job this thread runs; a call from elsewhere takes the files the item names.
  BatchJob job;
  if (currentVideoJob != nullptr && currentVideoJob->position == itemIndex) {
    job = *currentVideoJob;
  } else {
    std::optional<VideoItem> item = VideoTaskList.ItemAt(itemIndex);
    if (!item) return;
    job = JobOf(itemIndex, *item, ConverterLine{});
  }
  bool changed = false;
  ChangeJobItem(VideoTaskList, job, [&](TaskCommon& common) {
    changed = TakeInVideoReport(common, job.files, status, time, duration);
  });
  if (changed) UpdateRow(kVideoWorker, job);
}

std::intptr_t RedrawVideoListTree(std::intptr_t) {
  XEle_RedrawEle(MainWindowElement(VideoFamily().treeId), TRUE);
  return 0;
}

std::intptr_t RedrawImageListTree(std::intptr_t) {
  XEle_RedrawEle(MainWindowElement(ImageFamily().treeId), TRUE);
  return 0;
}

std::intptr_t RedrawPdfListTree(std::intptr_t) {
  XEle_RedrawEle(MainWindowElement(PdfFamily().treeId), TRUE);
  return 0;
}

void StartBatchWorker(void (*worker)(const std::vector<BatchJob>&), std::vector<BatchJob> jobs) {
  ++runningWorkers;
  std::thread([worker, jobs = std::move(jobs)] {
    worker(jobs);
    --runningWorkers;
  }).detach();
}

int RunningBatchWorkers() { return runningWorkers.load(); }

}  // namespace zuvola
