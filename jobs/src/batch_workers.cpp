#include "jobs/batch_workers.h"

#include <atomic>
#include <cmath>
#include <functional>
#include <optional>
#include <thread>
#include <type_traits>
#include <vector>

#include "common/shell_globals.h"
#include "common/wide_text.h"
#include "jobs/batch_results.h"
#include "jobs/converters.h"
#include "jobs/tool_runner.h"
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

// Shows the job's item in its row: the cells that follow the item (its check flag among them, since building the
// row anew draws its check box from it), the row's objects built anew (so that its bar takes the new "pos"), and
// the tree redrawn on the UI thread. The item is copied out first: no list lock is held while the kit works.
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

// Runs one image or PDF job: 10 while the tool runs, then the results that its output file gives.
template <typename Item>
void RunFileJob(const WorkerMembers<Item>& members, const std::string& tool, const BatchJob& job) {
  TaskList<Item>& list = members.family().list;
  ChangeJobItem(list, job, [](TaskCommon& common) { common.progress = 10; });
  if (members.rowShowsTenWhileRunning) UpdateRow(members, job);
  PageState.currentIndex = job.position;
  FileStamp outputBefore = StampOfFile(job.files.outputPath);
  RunToolWithPipe(tool, job.position, job.toolArguments);
  ChangeJobItem(list, job, [&](TaskCommon& common) { TakeInFileJobEnd(common, job.files, outputBefore); });
  UpdateRow(members, job);
}

template <typename Item>
void RunBatch(const WorkerMembers<Item>& members, const std::vector<BatchJob>& jobs) {
  std::string tool = ConverterPath(members.converter);
  for (const BatchJob& job : jobs) {
    if constexpr (std::is_same_v<Item, VideoItem>) {
      PageState.currentIndex = job.position;
      currentVideoJob = &job;
      bool reported = false;
      RunToolWithPipe(tool, job.position, job.toolArguments,
                      [&](int itemIndex, const std::string& status, const std::string& time,
                          const std::string& duration) {
                        reported = true;
                        OnVideoProgress(itemIndex, status, time, duration);
                      });
      // An ffmpeg that could not be started says nothing. Its item is then shown as for a missing ffmpeg, so that a
      // row finished by an earlier batch does not go on showing that batch's result.
      if (!reported) OnVideoProgress(job.position, "", "", "");
      currentVideoJob = nullptr;
    } else {
      RunFileJob(members, tool, job);
    }
  }

  // The work state is idle before the message shows, so a new batch can be started while it is open.
  WorkState.Set(kWorkIdle);
  XC_MessageBox(MainWindow, AnsiToWide("压缩完成！").c_str(), AnsiToWide("信息").c_str(), XC_MB_ICON_INFO);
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
    job = JobOf(itemIndex, *item);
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
