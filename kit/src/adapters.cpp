#include "adapters.h"

#include "kit_thread.h"
#include "text.h"

namespace zuvola::kit {
namespace {

std::mutex registryMutex;

std::unordered_map<HXCGUI, std::shared_ptr<Adapter>>& Registry() {
  static auto* registry = new std::unordered_map<HXCGUI, std::shared_ptr<Adapter>>();
  return *registry;
}

// Adapters live until the kit's session ends, like pictures: the programs never release them.
const bool resetRegistered = (AddResetHook([] {
                                std::unordered_map<HXCGUI, std::shared_ptr<Adapter>> released;
                                {
                                  std::lock_guard lock(registryMutex);
                                  released.swap(Registry());
                                }
                              }),
                              true);

template <typename T>
HXCGUI Make() {
  // The handle comes from the kit thread, which owns the table of handles.
  return OnKit([]() -> HXCGUI {
    auto adapter = std::make_shared<T>();
    HXCGUI handle = adapter->handle();
    std::lock_guard lock(registryMutex);
    Registry().emplace(handle, std::move(adapter));
    return handle;
  });
}

template <typename T>
std::shared_ptr<T> Find(HXCGUI handle) {
  std::lock_guard lock(registryMutex);
  auto found = Registry().find(handle);
  return found == Registry().end() ? nullptr : std::dynamic_pointer_cast<T>(found->second);
}

}  // namespace

int Adapter::AddColumn(const QString& name) {
  std::lock_guard lock(mutex_);
  int existing = ColumnIndexLocked(name);
  if (existing >= 0) return existing;
  columns_.push_back(name);
  Changed();
  return static_cast<int>(columns_.size()) - 1;
}

int Adapter::ColumnIndex(const QString& name) const {
  std::lock_guard lock(mutex_);
  return ColumnIndexLocked(name);
}

int Adapter::ColumnIndexLocked(const QString& name) const {
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    if (columns_[i] == name) return static_cast<int>(i);
  }
  return -1;
}

QString Adapter::ColumnName(int column) const {
  std::lock_guard lock(mutex_);
  return column >= 0 && column < static_cast<int>(columns_.size()) ? columns_[static_cast<std::size_t>(column)]
                                                                   : QString();
}

void Adapter::Bind(HXCGUI view) {
  std::lock_guard lock(mutex_);
  for (HXCGUI bound : views_) {
    if (bound == view) return;
  }
  views_.push_back(view);
}

void Adapter::Unbind(HXCGUI view) {
  std::lock_guard lock(mutex_);
  std::erase(views_, view);
}

void Adapter::Changed() {
  if (views_.empty() || noticePending_.exchange(true)) return;
  // The notice runs later on the kit thread; it reads the views under the lock and tells each one.
  HXCGUI self = handle();
  PostToKit([self] {
    auto adapter = Find<Adapter>(self);
    if (adapter == nullptr) return;
    std::vector<HXCGUI> views;
    {
      std::lock_guard lock(adapter->mutex_);
      adapter->noticePending_ = false;
      views = adapter->views_;
    }
    for (HXCGUI handle : views) {
      if (auto* view = dynamic_cast<AdapterView*>(LookupObject(handle))) view->AdapterChanged();
    }
  });
}

int TreeAdapter::Insert(const QString& column, const QString& value, int parent, int position) {
  std::lock_guard lock(mutex_);
  int columnIndex = -1;
  if (!column.isNull()) {
    columnIndex = ColumnIndexLocked(column);
    if (columnIndex < 0) return -1;
  } else if (!columns_.empty()) {
    columnIndex = 0;
  }
  // Where the row goes: after the parent's last descendant, or before its child of the given index.
  std::size_t at = rows_.size();
  int depth = 0;
  if (parent != 0) {
    auto found = indexById_.find(parent);
    if (found == indexById_.end()) return -1;
    std::size_t parentIndex = found->second;
    depth = rows_[parentIndex].depth + 1;
    at = parentIndex + 1;
    while (at < rows_.size() && rows_[at].depth >= depth) ++at;
    if (position >= 0) {
      int child = 0;
      for (std::size_t i = parentIndex + 1; i < at; ++i) {
        if (rows_[i].depth == depth && child++ == position) {
          at = i;
          break;
        }
      }
    }
  } else if (position >= 0) {
    int child = 0;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      if (rows_[i].depth == 0 && child++ == position) {
        at = i;
        break;
      }
    }
  }
  Row row;
  row.id = nextId_++;
  row.parent = parent;
  row.depth = depth;
  if (columnIndex >= 0) {
    row.cells.resize(static_cast<std::size_t>(columnIndex) + 1);
    row.cells[static_cast<std::size_t>(columnIndex)] = value;
  }
  int id = row.id;
  rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(at), std::move(row));
  ReindexFrom(at);
  Changed();
  return id;
}

void TreeAdapter::ReindexFrom(std::size_t index) {
  for (std::size_t i = index; i < rows_.size(); ++i) indexById_[rows_[i].id] = i;
}

bool TreeAdapter::SetText(int id, const QString& column, const QString& value) {
  std::lock_guard lock(mutex_);
  int columnIndex = ColumnIndexLocked(column);
  auto found = indexById_.find(id);
  if (columnIndex < 0 || found == indexById_.end()) return false;
  auto& cells = rows_[found->second].cells;
  if (cells.size() <= static_cast<std::size_t>(columnIndex)) cells.resize(static_cast<std::size_t>(columnIndex) + 1);
  cells[static_cast<std::size_t>(columnIndex)] = value;
  Changed();
  return true;
}

QString TreeAdapter::Text(int id, const QString& column) const {
  std::lock_guard lock(mutex_);
  int columnIndex = ColumnIndexLocked(column);
  auto found = indexById_.find(id);
  if (columnIndex < 0 || found == indexById_.end()) return QString();
  const auto& cells = rows_[found->second].cells;
  return static_cast<std::size_t>(columnIndex) < cells.size() ? cells[static_cast<std::size_t>(columnIndex)]
                                                              : QString();
}

bool TreeAdapter::SetImage(int id, int column, HIMAGE image) {
  std::lock_guard lock(mutex_);
  auto found = indexById_.find(id);
  if (column < 0 || column >= static_cast<int>(columns_.size()) || found == indexById_.end()) return false;
  auto& images = rows_[found->second].images;
  if (images.size() <= static_cast<std::size_t>(column)) images.resize(static_cast<std::size_t>(column) + 1);
  images[static_cast<std::size_t>(column)] = image;
  Changed();
  return true;
}

void TreeAdapter::Clear() {
  std::lock_guard lock(mutex_);
  rows_.clear();
  indexById_.clear();
  Changed();
}

int TreeAdapter::RowCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(rows_.size());
}

std::vector<int> TreeAdapter::IdsInRange(int first, int last) const {
  std::lock_guard lock(mutex_);
  std::vector<int> ids;
  first = std::max(first, 0);
  last = std::min(last, static_cast<int>(rows_.size()) - 1);
  for (int i = first; i <= last; ++i) ids.push_back(rows_[static_cast<std::size_t>(i)].id);
  return ids;
}

int TreeAdapter::IndexOf(int id) const {
  std::lock_guard lock(mutex_);
  auto found = indexById_.find(id);
  return found == indexById_.end() ? -1 : static_cast<int>(found->second);
}

bool TreeAdapter::CopyRow(int id, Row& row, std::vector<QString>& columns) const {
  std::lock_guard lock(mutex_);
  auto found = indexById_.find(id);
  if (found == indexById_.end()) return false;
  row = rows_[found->second];
  columns = columns_;
  return true;
}

int TableAdapter::AddRow(const QString& value) {
  std::lock_guard lock(mutex_);
  rows_.push_back({value});
  Changed();
  return static_cast<int>(rows_.size()) - 1;
}

int TableAdapter::RowCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(rows_.size());
}

QString TableAdapter::Text(int row, int column) const {
  std::lock_guard lock(mutex_);
  if (row < 0 || row >= static_cast<int>(rows_.size()) || column < 0) return QString();
  const auto& cells = rows_[static_cast<std::size_t>(row)];
  return static_cast<std::size_t>(column) < cells.size() ? cells[static_cast<std::size_t>(column)] : QString();
}

std::shared_ptr<TreeAdapter> FindTreeAdapter(HXCGUI handle) { return Find<TreeAdapter>(handle); }
std::shared_ptr<TableAdapter> FindTableAdapter(HXCGUI handle) { return Find<TableAdapter>(handle); }
HXCGUI MakeTreeAdapter() { return Make<TreeAdapter>(); }
HXCGUI MakeTableAdapter() { return Make<TableAdapter>(); }

int LeadingInteger(const QString& text) {
  int i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
    negative = text[i] == QLatin1Char('-');
    ++i;
  }
  long long value = 0;
  for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
    value = std::min<long long>(value * 10 + (text[i].unicode() - u'0'), 1LL << 31);
  }
  value = negative ? -value : value;
  return static_cast<int>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

}  // namespace zuvola::kit

using namespace zuvola::kit;

// The adapter functions run on the calling thread under the adapter's own lock.

XC_API HXCGUI XAdTree_Create(void) { return MakeTreeAdapter(); }

XC_API int XAdTree_AddColumn(HXCGUI hAdapter, const char16_t* pName) {
  auto adapter = FindTreeAdapter(hAdapter);
  return adapter != nullptr ? adapter->AddColumn(FromWide(pName)) : -1;
}

XC_API int XAdTree_InsertItemText(HXCGUI hAdapter, const char16_t* pValue, int nParentID, int insertID) {
  auto adapter = FindTreeAdapter(hAdapter);
  return adapter != nullptr ? adapter->Insert(QString(), FromWide(pValue), nParentID, insertID) : -1;
}

XC_API int XAdTree_InsertItemTextEx(HXCGUI hAdapter, const char16_t* pName, const char16_t* pValue, int nParentID,
                                    int insertID) {
  auto adapter = FindTreeAdapter(hAdapter);
  return adapter != nullptr ? adapter->Insert(FromWide(pName), FromWide(pValue), nParentID, insertID) : -1;
}

XC_API BOOL XAdTree_SetItemTextEx(HXCGUI hAdapter, int nItemID, const char16_t* pName, const char16_t* pValue) {
  auto adapter = FindTreeAdapter(hAdapter);
  return adapter != nullptr && adapter->SetText(nItemID, FromWide(pName), FromWide(pValue)) ? TRUE : FALSE;
}

XC_API const char16_t* XAdTree_GetItemTextEx(HXCGUI hAdapter, int nItemID, const char16_t* pName) {
  auto adapter = FindTreeAdapter(hAdapter);
  return KeepOnThisThread(TextSlot::AdapterText,
                          adapter != nullptr ? adapter->Text(nItemID, FromWide(pName)) : QString());
}

XC_API BOOL XAdTree_SetItemImage(HXCGUI hAdapter, int nItemID, int iColumn, HIMAGE hImage) {
  auto adapter = FindTreeAdapter(hAdapter);
  return adapter != nullptr && adapter->SetImage(nItemID, iColumn, hImage) ? TRUE : FALSE;
}

XC_API void XAdTree_DeleteItemAll(HXCGUI hAdapter) {
  if (auto adapter = FindTreeAdapter(hAdapter)) adapter->Clear();
}

XC_API HXCGUI XAdTable_Create(void) { return MakeTableAdapter(); }

XC_API int XAdTable_AddColumn(HXCGUI hAdapter, const char16_t* pName) {
  auto adapter = FindTableAdapter(hAdapter);
  return adapter != nullptr ? adapter->AddColumn(FromWide(pName)) : -1;
}

XC_API int XAdTable_AddItemText(HXCGUI hAdapter, const char16_t* pValue) {
  auto adapter = FindTableAdapter(hAdapter);
  return adapter != nullptr ? adapter->AddRow(FromWide(pValue)) : -1;
}
