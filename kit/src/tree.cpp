#include "tree.h"

#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>

#include "kit_thread.h"
#include "layout_kinds.h"
#include "text.h"
#include "thread_queue.h"
#include "window.h"

namespace zuvola::kit {
namespace {

const bool registered = RegisterElementKind(QStringLiteral("tree"), [](Window* window, Element* parent) {
  return std::unique_ptr<Element>(new Tree(window, parent));
});

// The viewport fills the tree: it holds the rows and the scroll bar and passes size changes and the wheel on.
class TreeViewport : public QWidget {
 public:
  TreeViewport(Tree* tree, QWidget* parent) : QWidget(parent), tree_(tree) {}

 protected:
  void resizeEvent(QResizeEvent*) override { tree_->ScheduleSync(); }
  void wheelEvent(QWheelEvent* event) override {
    tree_->Wheel(event->angleDelta().y());
    event->accept();
  }

 private:
  Tree* tree_;
};

// One build of one row, as its XE_TREE_TEMP_CREATE_END handlers see it.
struct BuildRecord {
  XC_TREE_ITEM item;
  HXCGUI tree;
  HXCGUI row;
  bool replacing = false;  // a refreshed row's new build, swapped in once its handlers have returned
  std::shared_ptr<std::atomic<bool>> announced;
  std::vector<std::pair<int, HXCGUI>> objects;
};

// The builds whose handlers run on this thread now, innermost last. While a handler of a build runs, the template
// objects it asks for are those of its own build: when the row has been built again since (a refresh, a scroll out
// and back), the handles of the old build name nothing, so a late handler cannot bind the new objects twice.
thread_local std::vector<const BuildRecord*> buildsRunning;

}  // namespace

TreeRow::TreeRow(Tree* tree, int rowId, bool selectedLook)
    : Element(XC_ELE, tree->window(), tree),
      rowId(rowId),
      selectedLook(selectedLook),
      tree_(tree),
      ownView_(view()) {
  view()->setParent(tree->control());
  view()->show();
}

TreeRow::~TreeRow() {
  // The objects' views go with the row's view; the window may have released them all already.
  delete ownView_.data();
  tree_->ForgetChild(this);
}

void TreeRow::PaintBackground(QPainter& painter) {
  const QRect area = view()->rect();
  tree_->background().Draw(painter, area, tree_->RowState(*this));
  if (tree_->connectLine() && depth > 0) {
    painter.setPen(QPen(QColor(160, 160, 160), 1, tree_->solidLine() ? Qt::SolidLine : Qt::DotLine));
    int x = depth * Tree::kIndent - Tree::kIndent / 2;
    painter.drawLine(x, area.top(), x, area.bottom());
    painter.drawLine(x, area.center().y(), depth * Tree::kIndent, area.center().y());
  }
  Element::PaintBackground(painter);
}

void TreeRow::MouseEnter() {
  tree_->RowHovered(rowId, true);
  Element::MouseEnter();
}

void TreeRow::MouseLeave() { tree_->RowHovered(rowId, false); }

bool TreeRow::MousePress(QPoint) {
  tree_->Select(rowId, true);
  return true;
}

Tree::Tree(Window* window, Element* parent) : Element(XC_TREE, window, parent) {
  viewport_ = new TreeViewport(this, view());
  scrollBar_ = new QScrollBar(Qt::Vertical, viewport_);
  scrollBar_->hide();
  QObject::connect(scrollBar_, &QScrollBar::valueChanged, viewport_, [this] { ScheduleSync(); });
  viewport_->show();
}

Tree::~Tree() {
  rows_.clear();
  incoming_.clear();
  retired_.clear();
  if (adapter_ != nullptr) adapter_->Unbind(handle());
}

void Tree::AdjustLayout() {
  // The tree's children are its rows, which it places itself. A hidden window's widgets hear of their new size
  // only when shown; the rows follow the layout at once.
  if (viewport_ != nullptr) viewport_->setGeometry(view()->rect());
  ScheduleSync();
}

void Tree::Redraw(bool immediate) {
  Sync();
  Element::Redraw(immediate);
}

void Tree::AdapterChanged() { Sync(); }

void Tree::BindAdapter(std::shared_ptr<TreeAdapter> adapter) {
  if (adapter_ != nullptr) adapter_->Unbind(handle());
  ReleaseAll();
  selectedId_ = -1;
  adapter_ = std::move(adapter);
  if (adapter_ != nullptr) adapter_->Bind(handle());
  Sync();
}

bool Tree::SetTemplate(const QString& path, bool selected) {
  auto loaded = RowTemplate::Load(path);
  if (loaded == nullptr) return false;
  (selected ? selectedTemplate_ : template_) = std::move(loaded);
  ReleaseAll();
  Sync();
  return true;
}

void Tree::SetItemHeights(int height, int selectedHeight) {
  itemHeight_ = std::max(1, height);
  selectedHeight_ = std::max(1, selectedHeight);
  Sync();
}

void Tree::EnableConnectLine(bool enable, bool solid) {
  connectLine_ = enable;
  solidLine_ = solid;
  for (auto& [id, row] : rows_) row->view()->update();
}

void Tree::DeleteAll() {
  if (adapter_ != nullptr) adapter_->Clear();
  ReleaseAll();
  selectedId_ = -1;
  hoverId_ = -1;
  Sync();
}

HXCGUI Tree::TemplateObject(int rowId, int objectId) const {
  auto found = rows_.find(rowId);
  if (found == rows_.end()) return nullptr;
  for (const auto& [id, object] : found->second->objects.byId) {
    if (id == objectId) return object;
  }
  return nullptr;
}

int Tree::RowOf(HXCGUI object) const {
  for (auto* element = Lookup<Element>(object); element != nullptr; element = element->parent()) {
    if (auto* row = dynamic_cast<TreeRow*>(element)) return row->tree() == this ? row->rowId : -1;
  }
  return -1;
}

void Tree::Refresh(int rowId) {
  auto shown = rows_.find(rowId);
  if (shown == rows_.end()) {
    Sync();
    return;
  }
  // A build whose handlers have returned takes its place now, before its swap arrives: a row refreshed faster than
  // the handlers' round trip would otherwise never show a new build.
  auto waiting = incoming_.find(rowId);
  if (waiting != incoming_.end() && waiting->second->announced->load()) {
    SwapIn(rowId, waiting->second->handle());
    shown = rows_.find(rowId);
  }
  if (!BuildReplacement(*shown->second)) SwapIn(rowId, incoming_[rowId]->handle());
  Sync();
}

bool Tree::BuildReplacement(const TreeRow& shown) {
  const int rowId = shown.rowId;
  auto next = std::make_unique<TreeRow>(this, rowId, shown.selectedLook);
  next->view()->hide();
  next->view()->setGeometry(shown.view()->geometry());
  TreeRow& built = *next;
  // An earlier build of the row that still waits for its handlers is released here: they find its objects gone.
  incoming_[rowId] = std::move(next);
  return Build(built);
}

void Tree::UserChangedRow(const TreeRow& row) {
  auto shown = rows_.find(row.rowId);
  if (shown == rows_.end() || shown->second.get() != &row) return;  // a hidden build, or a replaced row
  // Without a build in flight the next build's handlers run after the change's event anyway.
  if (incoming_.find(row.rowId) == incoming_.end()) return;
  // Even a build whose handlers have returned is dropped: they set its objects from the state before the change.
  if (BuildReplacement(row)) return;
  // This runs inside the changed object's own handling, on the row that a swap would let go: the swap waits until
  // the kit is back in its loop.
  const int rowId = row.rowId;
  HXCGUI built = incoming_[rowId]->handle();
  QMetaObject::invokeMethod(viewport_, [this, rowId, built] { SwapIn(rowId, built); }, Qt::QueuedConnection);
}

void Tree::SwapIn(int rowId, HXCGUI row) {
  auto next = incoming_.find(rowId);
  if (next == incoming_.end() || next->second->handle() != row) return;  // an outdated build
  auto shown = rows_.find(rowId);
  if (shown == rows_.end()) {
    incoming_.erase(next);
    return;
  }
  // A button of the old row that the mouse holds down keeps the row until it is let go, so its click still lands.
  const auto& objects = shown->second->objects.owned;
  if (std::any_of(objects.begin(), objects.end(),
                  [](const auto& object) { return (object->DrawState() & XC_BUTTON_STATE_DOWN) != 0; })) {
    QTimer::singleShot(20, viewport_, [this, rowId, row] { SwapIn(rowId, row); });
    return;
  }
  std::unique_ptr<TreeRow> old = std::move(shown->second);
  shown->second = std::move(next->second);
  incoming_.erase(next);
  TreeRow& current = *shown->second;
  current.view()->setGeometry(old->view()->geometry());
  FillRow(current, true);
  current.AdjustLayout();
  current.view()->show();
  old->view()->hide();

  // Clicks on the old objects may still wait in the owner thread's queue, and their handlers ask which row the
  // button belongs to. The old row goes once the owner has run everything queued before this point.
  const auto& owner = window()->owner();
  if (owner == nullptr) return;
  HXCGUI tree = handle();
  HXCGUI oldRow = old->handle();
  retired_.push_back(std::move(old));
  owner->Post([tree, oldRow] {
    PostToKit([tree, oldRow] {
      if (auto* self = Lookup<Tree>(tree)) self->ReleaseRetired(oldRow);
    });
  });
}

void Tree::ReleaseRetired(HXCGUI row) {
  std::erase_if(retired_, [row](const auto& retired) { return retired->handle() == row; });
}

bool Tree::Select(int rowId, bool asUser) {
  if (adapter_ == nullptr || adapter_->IndexOf(rowId) < 0) return false;
  if (rowId == selectedId_) return true;
  selectedId_ = rowId;
  if (asUser) {
    // The press came from inside a row, whose objects may be built anew for the new selection.
    ScheduleSync();
    RaiseEvent(XE_TREE_SELECT, rowId);
  } else {
    Sync();
  }
  return true;
}

std::vector<int> Tree::RowsOnScreen() const {
  std::vector<std::pair<int, int>> shown;
  for (const auto& [id, row] : rows_) shown.emplace_back(row->view()->y(), id);
  std::sort(shown.begin(), shown.end());
  std::vector<int> ids;
  for (const auto& [y, id] : shown) ids.push_back(id);
  return ids;
}

int Tree::ScrollTo(int position) {
  Sync();  // the range follows the rows
  scrollBar_->setValue(position);
  Sync();
  return scrollBar_->value();
}

bool Tree::ScrollToRow(int rowId) {
  if (adapter_ == nullptr) return false;
  int index = adapter_->IndexOf(rowId);
  if (index < 0) return false;
  int selectedIndex = selectedId_ >= 0 ? adapter_->IndexOf(selectedId_) : -1;
  int top = RowTop(index, selectedIndex);
  int bottom = top + RowHeight(index, selectedIndex);
  int current = scrollBar_->value();
  int height = viewport_->height();
  if (top < current) {
    ScrollTo(top);
  } else if (bottom > current + height) {
    ScrollTo(bottom - height);
  } else {
    Sync();
  }
  return true;
}

void Tree::ScheduleSync() {
  if (syncPending_ || viewport_ == nullptr) return;
  syncPending_ = true;
  QMetaObject::invokeMethod(
      viewport_,
      [this] {
        syncPending_ = false;
        Sync();
      },
      Qt::QueuedConnection);
}

void Tree::Wheel(int delta) {
  // One notch moves three rows of the default height.
  scrollBar_->setValue(scrollBar_->value() - delta * 3 * itemHeight_ / 120);
}

int Tree::RowTop(int index, int selectedIndex) const {
  int top = index * itemHeight_;
  if (selectedIndex >= 0 && index > selectedIndex) top += selectedHeight_ - itemHeight_;
  return top;
}

int Tree::RowHeight(int index, int selectedIndex) const {
  return index == selectedIndex ? selectedHeight_ : itemHeight_;
}

int Tree::IndexAt(int y, int selectedIndex) const {
  if (selectedIndex < 0 || y < RowTop(selectedIndex, selectedIndex)) return y / itemHeight_;
  int selectedBottom = RowTop(selectedIndex, selectedIndex) + selectedHeight_;
  if (y < selectedBottom) return selectedIndex;
  return selectedIndex + 1 + (y - selectedBottom) / itemHeight_;
}

void Tree::Sync() {
  if (viewport_ == nullptr) return;
  viewport_->setGeometry(view()->rect());
  const int height = viewport_->height();
  const int y0 = scrollBar_->value();
  // The rows from the adapter under one lock: its count, where the selected row is, and the rows on screen at the
  // current position, which may move back when the rows became fewer.
  TreeAdapter::Window taken;
  if (adapter_ != nullptr) {
    taken = adapter_->Take(selectedId_, [&](int count, int selectedIndex) {
      if (count == 0 || height <= 0) return std::pair(0, -1);
      int content = RowTop(count - 1, selectedIndex) + RowHeight(count - 1, selectedIndex);
      int y = std::clamp(y0, 0, std::max(0, content - height));
      return std::pair(IndexAt(y, selectedIndex), IndexAt(y + height - 1, selectedIndex));
    });
  }
  const int count = taken.count;
  const int selectedIndex = taken.markedIndex;
  if (selectedIndex < 0) selectedId_ = -1;

  // The scroll bar shows when the rows are taller than the tree.
  const int content = count == 0 ? 0 : RowTop(count - 1, selectedIndex) + RowHeight(count - 1, selectedIndex);
  const bool scrolling = content > height;
  const int barWidth = scrolling ? scrollBar_->sizeHint().width() : 0;
  {
    QSignalBlocker quiet(scrollBar_);
    scrollBar_->setRange(0, std::max(0, content - height));
    scrollBar_->setPageStep(std::max(1, height));
    scrollBar_->setSingleStep(itemHeight_);
  }
  scrollBar_->setVisible(scrolling);
  if (scrolling) scrollBar_->setGeometry(viewport_->width() - barWidth, 0, barWidth, height);
  const int y = scrollBar_->value();

  // Rows that left the screen, or whose look changed with the selection, are released.
  std::vector<int> leaving;
  for (const auto& [id, row] : rows_) {
    auto shown = std::find_if(taken.rows.begin(), taken.rows.end(), [id = id](auto& r) { return r.first == id; });
    bool look = id == selectedId_ && selectedTemplate_ != nullptr;
    if (shown == taken.rows.end() || row->selectedLook != look) leaving.push_back(id);
  }
  for (int id : leaving) ReleaseRow(id);

  for (std::size_t i = 0; i < taken.rows.size(); ++i) {
    const int index = taken.first + static_cast<int>(i);
    const auto [id, version] = taken.rows[i];
    auto found = rows_.find(id);
    const bool isNew = found == rows_.end();
    if (isNew) {
      auto row = std::make_unique<TreeRow>(this, id, id == selectedId_ && selectedTemplate_ != nullptr);
      found = rows_.emplace(id, std::move(row)).first;
    }
    TreeRow& row = *found->second;
    row.view()->setGeometry(0, RowTop(index, selectedIndex) - y, viewport_->width() - barWidth,
                            RowHeight(index, selectedIndex));
    if (isNew) {
      Build(row);
    } else {
      // A row on screen whose cells changed shows them at once, without being built again.
      if (row.filledVersion != version) FillRow(row);
      row.AdjustLayout();
    }
  }
  scrollBar_->raise();
}

bool Tree::Build(TreeRow& row) {
  const int rowId = row.rowId;
  BuildRowObjects(row.selectedLook ? *selectedTemplate_ : *template_, row, row.objects);
  int depth = 0;
  if (adapter_ != nullptr) {
    TreeAdapter::RowCopy data;
    if (adapter_->CopyRow(rowId, data)) depth = data.depth;
  }
  row.depth = depth;
  row.padding.setLeft(row.padding.left() + depth * kIndent);
  FillRow(row);
  row.AdjustLayout();
  ++buildCount_;

  // The row's handlers learn of it with its objects and cells in place.
  std::vector<RegisteredHandler> handlers = HandlersFor(XE_TREE_TEMP_CREATE_END);
  if (handlers.empty() || window()->owner() == nullptr) return false;
  auto record = std::make_shared<BuildRecord>();
  record->item = XC_TREE_ITEM{rowId, depth};
  record->tree = handle();
  record->row = row.handle();
  auto next = incoming_.find(rowId);
  record->replacing = next != incoming_.end() && next->second.get() == &row;
  record->objects = row.objects.byId;
  record->announced = row.announced;
  window()->owner()->Post([record, handlers = std::move(handlers)] {
    // Cells written after the build and before this moment (the rest of a rebuild on this thread) show in the
    // row's objects before its handlers read them.
    OnKit([&record] {
      if (auto* tree = Lookup<Tree>(record->tree)) tree->ShowNewCells(record->row);
    });
    buildsRunning.push_back(record.get());
    InvokeHandlers(record->tree, EventShape::Pointer, handlers, reinterpret_cast<std::intptr_t>(&record->item));
    buildsRunning.pop_back();
    record->announced->store(true);
    if (record->replacing) {
      PostToKit([tree = record->tree, id = record->item.nID, row = record->row] {
        if (auto* self = Lookup<Tree>(tree)) self->SwapIn(id, row);
      });
    }
  });
  return true;
}

void Tree::FillRow(TreeRow& row, bool onlyIfChanged) {
  if (adapter_ == nullptr) return;
  TreeAdapter::RowCopy data;
  if (!adapter_->CopyRow(row.rowId, data)) return;
  if (onlyIfChanged && data.version == row.filledVersion) return;
  row.filledVersion = data.version;
  for (auto& [object, column] : row.objects.bound) {
    std::size_t index = 0;
    if (column != kFirstColumn) {
      int found = adapter_->ColumnIndex(column);
      if (found < 0) continue;
      index = static_cast<std::size_t>(found);
    }
    ShowCell(*object, index < data.cells.size() ? data.cells[index] : QString(),
             index < data.images.size() ? data.images[index] : nullptr);
  }
}

void Tree::ShowNewCells(HXCGUI row) {
  auto* built = Lookup<TreeRow>(row);
  if (built != nullptr && built->tree() == this) FillRow(*built, true);
}

void Tree::ReleaseRow(int rowId) {
  incoming_.erase(rowId);
  rows_.erase(rowId);
}

void Tree::ReleaseAll() {
  incoming_.clear();
  rows_.clear();
}

int Tree::RowState(const TreeRow& row) const {
  if (row.rowId == selectedId_) return XC_TREE_ITEM_STATE_SELECT;
  if (row.rowId == hoverId_) return XC_TREE_ITEM_STATE_STAY;
  return XC_TREE_ITEM_STATE_LEAVE;
}

void Tree::RowHovered(int rowId, bool over) {
  if (over) {
    hoverId_ = rowId;
  } else if (hoverId_ == rowId) {
    hoverId_ = -1;
  }
  auto found = rows_.find(rowId);
  if (found != rows_.end()) found->second->view()->update();
}

}  // namespace zuvola::kit

using namespace zuvola::kit;

namespace {

template <typename F>
auto WithTree(HELE handle, F&& action) {
  return OnKit([&] {
    auto* tree = Lookup<Tree>(handle);
    using Result = std::invoke_result_t<F&, Tree&>;
    return tree != nullptr ? action(*tree) : Result{};
  });
}

}  // namespace

XC_API void XTree_BindAdapter(HELE hEle, HXCGUI hAdapter) {
  auto adapter = FindTreeAdapter(hAdapter);
  WithTree(hEle, [&](Tree& tree) {
    tree.BindAdapter(adapter);
    return 0;
  });
}

XC_API BOOL XTree_SetItemTemplateXML(HELE hEle, const char16_t* pXmlFile) {
  QString path = FromWide(pXmlFile);
  return WithTree(hEle, [&](Tree& tree) { return tree.SetTemplate(path, false) ? TRUE : FALSE; });
}

XC_API BOOL XTree_SetItemTemplateXMLSel(HELE hEle, const char16_t* pXmlFile) {
  QString path = FromWide(pXmlFile);
  return WithTree(hEle, [&](Tree& tree) { return tree.SetTemplate(path, true) ? TRUE : FALSE; });
}

XC_API void XTree_SetItemHeightDefault(HELE hEle, int nHeight, int nSelHeight) {
  WithTree(hEle, [&](Tree& tree) {
    tree.SetItemHeights(nHeight, nSelHeight);
    return 0;
  });
}

XC_API void XTree_EnableConnectLine(HELE hEle, BOOL bEnable, BOOL bSolid) {
  WithTree(hEle, [&](Tree& tree) {
    tree.EnableConnectLine(bEnable != FALSE, bSolid != FALSE);
    return 0;
  });
}

XC_API BOOL XTree_DeleteItemAll(HELE hEle) {
  return WithTree(hEle, [](Tree& tree) {
    tree.DeleteAll();
    return TRUE;
  });
}

XC_API HXCGUI XTree_GetTemplateObject(HELE hEle, int nItemID, int nTempItemID) {
  for (auto running = buildsRunning.rbegin(); running != buildsRunning.rend(); ++running) {
    const BuildRecord& build = **running;
    if (build.tree != hEle || build.item.nID != nItemID) continue;
    for (const auto& [id, object] : build.objects) {
      if (id == nTempItemID) return object;
    }
    return nullptr;
  }
  return WithTree(hEle, [&](Tree& tree) { return tree.TemplateObject(nItemID, nTempItemID); });
}

XC_API int XTree_GetItemIDFromHXCGUI(HELE hEle, HXCGUI hXCGUI) {
  return OnKit([&] {
    auto* tree = Lookup<Tree>(hEle);
    return tree != nullptr ? tree->RowOf(hXCGUI) : -1;
  });
}

XC_API void XTree_RefreshItem(HELE hEle, int nItemID) {
  WithTree(hEle, [&](Tree& tree) {
    tree.Refresh(nItemID);
    return 0;
  });
}

XC_API BOOL XTree_SetSelectItem(HELE hEle, int nItemID) {
  return WithTree(hEle, [&](Tree& tree) { return tree.Select(nItemID, false) ? TRUE : FALSE; });
}
