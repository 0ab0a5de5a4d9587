/*
 * Keeps every tree and table adapter in one registry, keyed by handle, for the whole process;
 * adapters are made on the kit thread and found from any thread through the XAdTree and XAdTable
 * functions. Each adapter changes its data under its own mutex_ and calls Changed, which posts at
 * most one pending notice to the kit thread. There, Notify either tells the bound views or, when
 * the last notice came under 15 ms ago, holds the handle back until one shared timer calls
 * FlushAdapterNotices. A tree keeps its rows in one vector in display order, with a map from id to
 * index and its cell texts stored in a separate CellTexts pool. The kit's reset hook empties the
 * registry.
 */
#include "adapters.h"

#include <QTimer>

#include "kit_thread.h"
#include "text.h"

namespace zuvola::kit {
namespace {

// Guards only the registry map; each adapter's rows are guarded by that adapter's own mutex_.
std::mutex registryMutex;

std::unordered_map<HXCGUI, std::shared_ptr<Adapter>>& Registry() {
  static auto* registry = new std::unordered_map<HXCGUI, std::shared_ptr<Adapter>>();
  return *registry;
}

// Adapters live until the kit's session ends, like pictures: the programs never release them.
const bool resetRegistered = (AddResetHook([] {
                                // The adapters are swapped into a local map and released when the
                                // lambda returns, after the lock is gone, so no adapter destructor
                                // runs under registryMutex; a caller still holding a shared_ptr
                                // from Find keeps its adapter alive.
                                std::unordered_map<HXCGUI, std::shared_ptr<Adapter>> released;
                                {
                                  std::lock_guard lock(registryMutex);
                                  released.swap(Registry());
                                }
                              }),
                              true);

// Adapters whose notice waits for the end of its interval (kit thread).
std::vector<HXCGUI>& HeldBack() {
  // Touched only on the kit thread, so it has no lock; Notify adds a handle only when it is
  // absent, so each handle appears at most once.
  static auto* held = new std::vector<HXCGUI>();
  return *held;
}

// One timer tells the held-back notices when their interval is over. It lives as long as the process: a timer
// released while the process ends would be stopped from a thread other than the kit's.
QTimer& HeldBackTimer() {
  static QTimer* timer = [] {
    auto* made = new QTimer();
    made->setSingleShot(true);
    // Made on first use by Notify, which runs on the kit thread, so the timer belongs to that
    // thread and its timeout runs there.
    QObject::connect(made, &QTimer::timeout, [] { FlushAdapterNotices(); });
    return made;
  }();
  return *timer;
}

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
  // The shared_ptr copy outlives the lock. dynamic_pointer_cast gives null for an adapter of the
  // other kind, so a table handle passed to a tree function fails like an unknown handle.
  return found == Registry().end() ? nullptr : std::dynamic_pointer_cast<T>(found->second);
}

}  // namespace

int Adapter::AddColumn(const QString& name) {
  std::lock_guard lock(mutex_);
  int existing = ColumnIndexLocked(name);
  // A duplicate name returns the existing index, changes nothing and posts no notice.
  if (existing >= 0) return existing;
  columns_.push_back(name);
  Changed();
  return static_cast<int>(columns_.size()) - 1;
}

int Adapter::ColumnIndex(QStringView name) const {
  std::lock_guard lock(mutex_);
  return ColumnIndexLocked(name);
}

int Adapter::ColumnIndexLocked(QStringView name) const {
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
  // The caller holds mutex_, which guards views_. The first change after a notice sets the flag
  // and posts; later changes see true and return until Notify clears the flag. With no bound views
  // nothing is posted and the flag stays false.
  if (views_.empty() || noticePending_.exchange(true)) return;
  HXCGUI self = handle();
  PostToKit([self] { Notify(self); });
}

// Kit thread. The views hear of changes at most once per interval: a program that fills ten thousand rows cell by
// cell would otherwise have the kit lay its rows out again after every few cells. A single change is told at once.
void Adapter::Notify(HXCGUI self) {
  constexpr auto kInterval = std::chrono::milliseconds(15);
  auto adapter = Find<Adapter>(self);
  if (adapter == nullptr) return;
  auto now = std::chrono::steady_clock::now();
  // Example: last notice at 100 ms, now 110 ms: the handle is held back and the timer set to 100 +
  // 15 − 110 = 5 ms plus 1, so it fires at 116, past the interval. The default lastNotice_ lets
  // the first notice through at once.
  if (now - adapter->lastNotice_ < kInterval) {
    if (std::find(HeldBack().begin(), HeldBack().end(), self) == HeldBack().end()) HeldBack().push_back(self);
    auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(adapter->lastNotice_ + kInterval - now);
    // A timer already running is left as it is; when it fires, the flush clears lastNotice_ for
    // every held handle, so each is told then, even before its own interval ends.
    if (!HeldBackTimer().isActive()) HeldBackTimer().start(wait + std::chrono::milliseconds(1));
    return;
  }
  std::erase(HeldBack(), self);
  adapter->lastNotice_ = now;
  std::vector<HXCGUI> views;
  {
    std::lock_guard lock(adapter->mutex_);
    if (!adapter->noticePending_) return;  // told already, by a flush
    // Cleared under the lock before the views are told, so a change made while they rebuild posts
    // a fresh notice.
    adapter->noticePending_ = false;
    views = adapter->views_;
  }
  // The views are called on the copied list after the lock is released; a view that reads the
  // adapter back locks mutex_, which std::mutex does not allow twice on one thread.
  for (HXCGUI handle : views) {
    if (auto* view = dynamic_cast<AdapterView*>(LookupObject(handle))) view->AdapterChanged();
  }
}

void FlushAdapterNotices() {
  std::vector<HXCGUI> held;
  // Swapped out first, because Notify erases from HeldBack, and may push onto it, while this loop
  // runs.
  held.swap(HeldBack());
  for (HXCGUI self : held) {
    // A cleared lastNotice_ makes Notify pass the interval check; an adapter released meanwhile is
    // not found, and Notify returns.
    if (auto adapter = Find<Adapter>(self)) adapter->lastNotice_ = {};
    Adapter::Notify(self);
  }
}

int TreeAdapter::Insert(QStringView column, QStringView value, int parent, int position) {
  std::lock_guard lock(mutex_);
  int columnIndex = -1;
  if (!column.isNull()) {
    columnIndex = ColumnIndexLocked(column);
    if (columnIndex < 0) return -1;
  } else if (!columns_.empty()) {
    // With no columns at all, columnIndex stays -1 and the row is made without text.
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
    // Example: rows A(0) A1(1) A1a(2) A2(1) B(0). Inserting under A at position 1 ends the run at
    // B (index 4), counts A1 as child 0 and A2 as child 1, and sets at = 3, before A2. A position
    // past the last child keeps the end of the subtree; a negative one appends.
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
    // Top level: the same count over depth-0 rows; with no match, the row goes last.
    int child = 0;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      if (rows_[i].depth == 0 && child++ == position) {
        at = i;
        break;
      }
    }
  }
  Row row;
  // Ids start at 1 and Clear does not reset nextId_, so an id is never reused and 0 stays free to
  // mean top level.
  row.id = nextId_++;
  row.parent = parent;
  row.depth = depth;
  // Room for every column at once: a rebuild writes most cells of each row right after inserting it.
  row.cellCount = static_cast<std::uint32_t>(columns_.size());
  row.firstCell = cells_.AddCells(row.cellCount);
  if (columnIndex >= 0) WriteCell(row, static_cast<std::size_t>(columnIndex), value);
  int id = row.id;
  rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(at), std::move(row));
  // Every row from at onward moved down one place, so their map entries are rewritten; rows before
  // at keep theirs.
  ReindexFrom(at);
  Changed();
  return id;
}

void TreeAdapter::WriteCell(Row& row, std::size_t column, QStringView value) {
  if (column >= row.cellCount) {
    // Columns added after the row: its cells move to the end with room for all of them.
    const auto count = static_cast<std::uint32_t>(columns_.size());
    row.firstCell = cells_.MoveCells(row.firstCell, row.cellCount, count);
    row.cellCount = count;
  }
  cells_.Write(row.firstCell + static_cast<std::uint32_t>(column),
               std::u16string_view(value.utf16(), static_cast<std::size_t>(value.size())));
}

QString TreeAdapter::CellText(const Row& row, std::size_t column) const {
  // A column added after the row was made and never written has no cell, so its text is empty.
  if (column >= row.cellCount) return QString();
  std::u16string_view text = cells_.Read(row.firstCell + static_cast<std::uint32_t>(column));
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

void TreeAdapter::ReindexFrom(std::size_t index) {
  for (std::size_t i = index; i < rows_.size(); ++i) indexById_[rows_[i].id] = i;
}

bool TreeAdapter::SetText(int id, QStringView column, QStringView value) {
  std::lock_guard lock(mutex_);
  int columnIndex = ColumnIndexLocked(column);
  auto found = indexById_.find(id);
  if (columnIndex < 0 || found == indexById_.end()) return false;
  Row& row = rows_[found->second];
  WriteCell(row, static_cast<std::size_t>(columnIndex), value);
  ++row.version;
  Changed();
  return true;
}

QString TreeAdapter::Text(int id, QStringView column) const {
  std::lock_guard lock(mutex_);
  int columnIndex = ColumnIndexLocked(column);
  auto found = indexById_.find(id);
  if (columnIndex < 0 || found == indexById_.end()) return QString();
  return CellText(rows_[found->second], static_cast<std::size_t>(columnIndex));
}

bool TreeAdapter::SetImage(int id, int column, HIMAGE image) {
  std::lock_guard lock(mutex_);
  auto found = indexById_.find(id);
  if (column < 0 || column >= static_cast<int>(columns_.size()) || found == indexById_.end()) return false;
  Row& row = rows_[found->second];
  // The vector is made at the first picture and sized to the columns of that moment, so columns
  // added later can leave it shorter than columns_.
  if (row.images.size() <= static_cast<std::size_t>(column)) row.images.resize(columns_.size());
  row.images[static_cast<std::size_t>(column)] = image;
  ++row.version;
  Changed();
  return true;
}

void TreeAdapter::Clear() {
  std::lock_guard lock(mutex_);
  rows_.clear();
  indexById_.clear();
  cells_.Clear();
  Changed();
}

int TreeAdapter::RowCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(rows_.size());
}

int TreeAdapter::IndexOf(int id) const {
  std::lock_guard lock(mutex_);
  auto found = indexById_.find(id);
  return found == indexById_.end() ? -1 : static_cast<int>(found->second);
}

bool TreeAdapter::CopyRow(int id, RowCopy& copy) const {
  std::lock_guard lock(mutex_);
  auto found = indexById_.find(id);
  if (found == indexById_.end()) return false;
  const Row& row = rows_[found->second];
  copy.id = row.id;
  copy.depth = row.depth;
  copy.version = row.version;
  copy.images = row.images;
  copy.cells.clear();
  // One text per column, empty for each cell never written.
  for (std::size_t column = 0; column < columns_.size(); ++column) copy.cells.push_back(CellText(row, column));
  return true;
}

int TableAdapter::AddRow(const QString& value) {
  std::lock_guard lock(mutex_);
  // The row holds only the first column's value; Text gives empty text for every other column.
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
    // The cap at 2^31 keeps a long digit run from overflowing; the final clamp turns +2^31 into
    // INT32_MAX, while −2^31 is INT32_MIN itself. Examples: "-99999999999" gives INT32_MIN,
    // "+12ab" gives 12, and "-" or "ab" gives 0.
    value = std::min<long long>(value * 10 + (text[i].unicode() - u'0'), 1LL << 31);
  }
  value = negative ? -value : value;
  return static_cast<int>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

}  // namespace zuvola::kit

using namespace zuvola::kit;

// The adapter functions run on the calling thread under the adapter's own lock.

namespace {

// A column name as the caller gives it, looked up without a copy. Not null, so that it never means "the first".
QStringView ColumnName(const char16_t* name) { return name != nullptr ? QStringView(name) : QStringView(u""); }
QStringView Value(const char16_t* text) { return text != nullptr ? QStringView(text) : QStringView(); }

}  // namespace

XC_API HXCGUI XAdTree_Create(void) { return MakeTreeAdapter(); }

XC_API int XAdTree_AddColumn(HXCGUI hAdapter, const char16_t* pName) {
  auto adapter = FindTreeAdapter(hAdapter);
  return adapter != nullptr ? adapter->AddColumn(FromWide(pName)) : -1;
}

XC_API int XAdTree_InsertItemText(HXCGUI hAdapter, const char16_t* pValue, int nParentID, int insertID) {
  auto adapter = FindTreeAdapter(hAdapter);
  // A null column view makes Insert write the value into the first column.
  return adapter != nullptr ? adapter->Insert(QStringView(), Value(pValue), nParentID, insertID) : -1;
}

XC_API int XAdTree_InsertItemTextEx(HXCGUI hAdapter, const char16_t* pName, const char16_t* pValue, int nParentID,
                                    int insertID) {
  auto adapter = FindTreeAdapter(hAdapter);
  return adapter != nullptr ? adapter->Insert(ColumnName(pName), Value(pValue), nParentID, insertID) : -1;
}

XC_API BOOL XAdTree_SetItemTextEx(HXCGUI hAdapter, int nItemID, const char16_t* pName, const char16_t* pValue) {
  auto adapter = FindTreeAdapter(hAdapter);
  return adapter != nullptr && adapter->SetText(nItemID, ColumnName(pName), Value(pValue)) ? TRUE : FALSE;
}

XC_API const char16_t* XAdTree_GetItemTextEx(HXCGUI hAdapter, int nItemID, const char16_t* pName) {
  auto adapter = FindTreeAdapter(hAdapter);
  // The text is kept in this thread's AdapterText slot rather than in the temporary QString; an
  // unknown handle gives empty text.
  return KeepOnThisThread(TextSlot::AdapterText,
                          adapter != nullptr ? adapter->Text(nItemID, ColumnName(pName)) : QString());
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
