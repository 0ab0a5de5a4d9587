// The task lists and the option panels' working copies.
//
// Three threads use them: the main window's (adding, row actions, the panels' write-back, the batch start), the
// welcome window's (its add-file button appends) and a batch's worker (which rewrites its items in place). Each list
// has a lock of its own, and every access goes through it: callers get copies out, or change an item inside a
// function that runs under the lock, so no item can be released or replaced while another thread uses it.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zuvola {

template <typename Item>
class TaskList {
 public:
  // Adds a copy of item at the end. The caller keeps its own record.
  void Append(const Item& item) {
    std::lock_guard lock(mutex_);
    items_.push_back(item);
  }

  int Count() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(items_.size());
  }

  // A copy of the item at the 1-based position, or nothing when there is none.
  std::optional<Item> ItemAt(int position) const {
    std::lock_guard lock(mutex_);
    if (!Valid(position)) return std::nullopt;
    return items_[Index(position)];
  }

  // Runs change on the item at the 1-based position under the list's lock; false when there is no such item.
  bool UpdateAt(int position, const std::function<void(Item&)>& change) {
    std::lock_guard lock(mutex_);
    if (!Valid(position)) return false;
    change(items_[Index(position)]);
    return true;
  }

  // Releases the item at the 1-based position; the later items move up one position.
  bool RemoveAt(int position) {
    std::lock_guard lock(mutex_);
    if (!Valid(position)) return false;
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(Index(position)));
    return true;
  }

  void Clear() {
    std::lock_guard lock(mutex_);
    items_.clear();
  }

  // The 1-based position of the first item whose itemId equals id byte for byte, or -1.
  int FindById(std::string_view id) const {
    std::lock_guard lock(mutex_);
    return FindLocked(id);
  }

  // Runs change on the first item whose itemId equals id, under the list's lock; false when none matches.
  bool UpdateFirstById(std::string_view id, const std::function<void(Item&)>& change) {
    std::lock_guard lock(mutex_);
    int position = FindLocked(id);
    if (position < 0) return false;
    change(items_[Index(position)]);
    return true;
  }

  // A copy of every item, in list order.
  std::vector<Item> Snapshot() const {
    std::lock_guard lock(mutex_);
    return items_;
  }

 private:
  bool Valid(int position) const { return position >= 1 && position <= static_cast<int>(items_.size()); }
  static std::size_t Index(int position) { return static_cast<std::size_t>(position - 1); }

  int FindLocked(std::string_view id) const {
    for (std::size_t i = 0; i < items_.size(); ++i) {
      if (items_[i].common.itemId == id) return static_cast<int>(i + 1);
    }
    return -1;
  }

  mutable std::mutex mutex_;
  std::vector<Item> items_;
};

// An option panel's working copy: the item last loaded into the panel. Its itemId is "" until the first Load.
template <typename Item>
class WorkingCopy {
 public:
  // Discards the working copy's contents and makes it a copy of item.
  void Load(const Item& item) {
    std::lock_guard lock(mutex_);
    item_ = item;
  }

  Item Get() const {
    std::lock_guard lock(mutex_);
    return item_;
  }

  // Changes one field of the working copy, then writes the copy back over the first item of list with the same
  // itemId. When no item matches (nothing loaded yet, or the loaded item has left the list) the change stays in
  // the working copy only. Nothing is redrawn. Returns true when a list item was written.
  //
  // The copy may have been loaded before a batch ran the item, or before its list view was rebuilt. The item
  // therefore keeps what those wrote since: its row id, which the worker uses to find the row it draws, and the
  // batch's argument line, output paths and results. The shown output pixels are a batch's result for pictures and
  // PDFs and a panel's choice for videos, so they come from the working copy only when this change set them.
  // Everything else, the panel's settings and the check flag among it, comes from the working copy.
  // When checkChangedRow is given and the write changed the item's check flag, it takes the item's row id.
  bool ChangeAndWriteBack(TaskList<Item>& list, const std::function<void(Item&)>& change,
                          std::optional<int>* checkChangedRow = nullptr) {
    Item copy;
    bool pixelsChanged = false;
    {
      std::lock_guard lock(mutex_);
      std::string pixelsBefore = item_.common.outputPixelsText;
      change(item_);
      pixelsChanged = item_.common.outputPixelsText != pixelsBefore;
      copy = item_;
    }
    return list.UpdateFirstById(copy.common.itemId, [&](Item& item) {
      std::string itemPixels = item.common.outputPixelsText;
      if (checkChangedRow && item.common.checkedFlag != copy.common.checkedFlag) {
        *checkChangedRow = item.common.treeItemId;
      }
      item = KeepingBatchFields(item, std::move(copy));
      if (!pixelsChanged) item.common.outputPixelsText = std::move(itemPixels);
    });
  }

  // Back to the start value: every text "", every number 0.
  void Reset() { Load(Item{}); }

 private:
  // copy with the fields that belong to the list item rather than to the panel taken from item.
  static Item KeepingBatchFields(const Item& item, Item copy) {
    copy.common.treeItemId = item.common.treeItemId;
    copy.toolArguments = item.toolArguments;
    copy.settings.outputPath = item.settings.outputPath;
    copy.settings.outputFolder = item.settings.outputFolder;
    copy.common.statusText = item.common.statusText;
    copy.common.progress = item.common.progress;
    copy.common.outputSizeText = item.common.outputSizeText;
    copy.common.savedPercentText = item.common.savedPercentText;
    return copy;
  }

  mutable std::mutex mutex_;
  Item item_{};
};

}  // namespace zuvola
