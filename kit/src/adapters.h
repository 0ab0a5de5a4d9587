// Adapters: the plain data behind trees and combo boxes. Each guards its rows with a lock of its own, so programs
// fill them from any thread without a trip to the kit thread (a list of ten thousand rows is filled cell by cell);
// the views bound to an adapter hear of changes on the kit thread.
#pragma once

#include <QString>

#include <QStringView>

#include <atomic>
#include <cstdint>
#include <chrono>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "cell_texts.h"
#include "objects.h"

namespace zuvola::kit {

// What a tree or combo box does when its adapter changed (kit thread).
class AdapterView {
 public:
  virtual ~AdapterView() = default;
  virtual void AdapterChanged() = 0;
};

// Columns by name, shared by both adapter kinds.
class Adapter : public KitObject {
 public:
  Adapter() : KitObject(XC_ADAPTER) {}

  int AddColumn(const QString& name);
  int ColumnIndex(QStringView name) const;
  QString ColumnName(int column) const;

  // Views are held by handle, so a released view is simply skipped.
  void Bind(HXCGUI view);
  void Unbind(HXCGUI view);

 protected:
  // Caller holds mutex_. Queues one notice of the bound views on the kit thread for any number of changes.
  void Changed();
  int ColumnIndexLocked(QStringView name) const;

  mutable std::mutex mutex_;
  std::vector<QString> columns_;

 private:
  friend void FlushAdapterNotices();
  static void Notify(HXCGUI self);

  std::vector<HXCGUI> views_;
  std::atomic<bool> noticePending_{false};
  std::chrono::steady_clock::time_point lastNotice_;  // kit thread
};

class TreeAdapter : public Adapter {
 public:
  // A row as a view shows it.
  struct RowCopy {
    int id = 0;
    int depth = 0;
    unsigned version = 0;
    std::vector<QString> cells;   // by column index
    std::vector<HIMAGE> images;   // by column index; shorter when pictures are missing
  };

  // The new row's id, or -1 for an unknown parent or column. A null column is the first one.
  int Insert(QStringView column, QStringView value, int parent, int position);
  bool SetText(int id, QStringView column, QStringView value);
  QString Text(int id, QStringView column) const;
  bool SetImage(int id, int column, HIMAGE image);
  void Clear();

  // Rows in display order (every row after its parent and the parent's earlier rows).
  int RowCount() const;
  int IndexOf(int id) const;  // -1 when absent
  bool CopyRow(int id, RowCopy& row) const;

  // What a view needs to place its rows, taken under one lock: the row count, the index of one row (the selected
  // one; -1 when absent), and the ids and versions of the rows that range(count, index) names as first and last.
  struct Window {
    int count = 0;
    int markedIndex = -1;
    int first = 0;
    std::vector<std::pair<int, unsigned>> rows;
  };
  template <typename Range>
  Window Take(int markedId, Range range) const {
    std::lock_guard lock(mutex_);
    Window taken;
    taken.count = static_cast<int>(rows_.size());
    auto found = indexById_.find(markedId);
    taken.markedIndex = found == indexById_.end() ? -1 : static_cast<int>(found->second);
    auto [first, last] = range(taken.count, taken.markedIndex);
    taken.first = std::max(first, 0);
    last = std::min(last, taken.count - 1);
    for (int i = taken.first; i <= last; ++i) {
      const Row& row = rows_[static_cast<std::size_t>(i)];
      taken.rows.emplace_back(row.id, row.version);
    }
    return taken;
  }

 private:
  struct Row {
    int id = 0;
    int parent = 0;
    int depth = 0;
    unsigned version = 0;  // counts the changes of the row's cells and pictures
    std::uint32_t firstCell = 0;  // the row's cells in cells_, one per column
    std::uint32_t cellCount = 0;
    std::vector<HIMAGE> images;
  };

  void WriteCell(Row& row, std::size_t column, QStringView value);
  QString CellText(const Row& row, std::size_t column) const;
  void ReindexFrom(std::size_t index);

  std::vector<Row> rows_;
  std::unordered_map<int, std::size_t> indexById_;
  CellTexts cells_;
  int nextId_ = 1;
};

class TableAdapter : public Adapter {
 public:
  int AddRow(const QString& value);  // the first column; the row's index
  int RowCount() const;
  QString Text(int row, int column) const;

 private:
  std::vector<std::vector<QString>> rows_;
};

// Tells the views at once of every change whose notice is being held back (kit thread). The automation's wait for
// idle does this, since a held-back notice is work the kit still has to do.
void FlushAdapterNotices();

// Adapters by handle, from any thread. Null for an unknown handle or one of the other kind.
std::shared_ptr<TreeAdapter> FindTreeAdapter(HXCGUI handle);
std::shared_ptr<TableAdapter> FindTableAdapter(HXCGUI handle);
HXCGUI MakeTreeAdapter();
HXCGUI MakeTableAdapter();

// The decimal integer at the start of a text (optional sign, then digits), 0 without one.
int LeadingInteger(const QString& text);

}  // namespace zuvola::kit
