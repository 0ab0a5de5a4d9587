// Adapters: the plain data behind trees and combo boxes. Each guards its rows with a lock of its own, so programs
// fill them from any thread without a trip to the kit thread (a list of ten thousand rows is filled cell by cell);
// the views bound to an adapter hear of changes on the kit thread.
#pragma once

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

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
  int ColumnIndex(const QString& name) const;
  QString ColumnName(int column) const;

  // Views are held by handle, so a released view is simply skipped.
  void Bind(HXCGUI view);
  void Unbind(HXCGUI view);

 protected:
  // Caller holds mutex_. Queues one notice of the bound views on the kit thread for any number of changes.
  void Changed();
  int ColumnIndexLocked(const QString& name) const;

  mutable std::mutex mutex_;
  std::vector<QString> columns_;

 private:
  std::vector<HXCGUI> views_;
  std::atomic<bool> noticePending_{false};
};

class TreeAdapter : public Adapter {
 public:
  struct Row {
    int id = 0;
    int parent = 0;
    int depth = 0;
    std::vector<QString> cells;   // by column index; missing cells read as ""
    std::vector<HIMAGE> images;   // by column index; allocated only when a picture is set
  };

  // The new row's id, or -1 for an unknown parent.
  int Insert(const QString& column, const QString& value, int parent, int position);
  bool SetText(int id, const QString& column, const QString& value);
  QString Text(int id, const QString& column) const;
  bool SetImage(int id, int column, HIMAGE image);
  void Clear();

  // Rows in display order (every row after its parent and the parent's earlier rows).
  int RowCount() const;
  std::vector<int> IdsInRange(int first, int last) const;  // display indexes first..last, clamped
  int IndexOf(int id) const;                                // -1 when absent
  // A copy of one row for filling its objects; false when absent.
  bool CopyRow(int id, Row& row, std::vector<QString>& columns) const;

 private:
  void ReindexFrom(std::size_t index);

  std::vector<Row> rows_;
  std::unordered_map<int, std::size_t> indexById_;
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

// Adapters by handle, from any thread. Null for an unknown handle or one of the other kind.
std::shared_ptr<TreeAdapter> FindTreeAdapter(HXCGUI handle);
std::shared_ptr<TableAdapter> FindTableAdapter(HXCGUI handle);
HXCGUI MakeTreeAdapter();
HXCGUI MakeTableAdapter();

// The decimal integer at the start of a text (optional sign, then digits), 0 without one.
int LeadingInteger(const QString& text);

}  // namespace zuvola::kit
