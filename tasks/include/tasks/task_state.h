// The global data of Zuvola's compression work: the three task lists, the working copies, the page and work state.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "tasks/task_list.h"
#include "tasks/task_records.h"

namespace zuvola {

// A text that several threads read and write; every read sees a whole value, never a torn one.
class SharedText {
 public:
  std::string Get() const {
    std::lock_guard lock(mutex_);
    return text_;
  }
  void Set(std::string text) {
    std::lock_guard lock(mutex_);
    text_ = std::move(text);
  }
  // Sets desired only when the text equals expected; true when it did. The batch start uses it, so that two starts
  // can never both see the idle state.
  bool CompareAndSet(const std::string& expected, std::string desired) {
    std::lock_guard lock(mutex_);
    if (text_ != expected) return false;
    text_ = std::move(desired);
    return true;
  }

 private:
  mutable std::mutex mutex_;
  std::string text_;
};

// The page names.
inline constexpr const char* kPageVideo = "视屏压缩";
inline constexpr const char* kPageImage = "图片压缩";
inline constexpr const char* kPagePdf = "PDF压缩";
inline constexpr const char* kPageWord = "WORD压缩";
inline constexpr const char* kPagePpt = "PPT压缩";

// The work states.
inline constexpr const char* kWorkIdle = "等待工作";
inline constexpr const char* kWorkBusy = "正在工作";

// The current page and the 1-based position of the item a batch is running.
struct PageStateRecord {
  SharedText pageName;              // "" until the user chooses a page
  std::atomic<int> currentIndex{0};
};

extern TaskList<VideoItem> VideoTaskList;
extern TaskList<ImageItem> ImageTaskList;
extern TaskList<PdfItem> PdfTaskList;
extern WorkingCopy<VideoItem> CurrentVideoOptions;
extern WorkingCopy<ImageItem> CurrentImageOptions;
extern WorkingCopy<PdfItem> CurrentPdfOptions;
extern PageStateRecord PageState;
extern SharedText WorkState;  // "等待工作" while idle, "正在工作" while a batch runs; "" until the main window exists

// Puts every list, working copy and state back to its start value: empty lists, empty working copies, page "" and
// 0, work state "".
void ResetTaskState();

}  // namespace zuvola
