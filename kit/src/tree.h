// Trees: rows from a tree adapter, each drawn from the row template. Only the rows on screen have objects; a row
// that scrolls in is built (and announced with XE_TREE_TEMP_CREATE_END), a row that scrolls out is released.
#pragma once

#include <QPointer>
#include <QWidget>

#include <atomic>
#include <memory>
#include <unordered_map>
#include <vector>

#include "adapters.h"
#include "element.h"
#include "row_template.h"

class QScrollBar;

namespace zuvola::kit {

class Tree;

// The container of one row's objects, a child of the tree placed by the tree itself. Its background is the tree's
// item background in the row's state.
class TreeRow : public Element {
 public:
  TreeRow(Tree* tree, int rowId, bool selectedLook);
  ~TreeRow() override;

  Tree* tree() const { return tree_; }
  const int rowId;
  int depth = 0;
  unsigned filledVersion = 0;  // the version of the cells the objects show
  const bool selectedLook;  // built from the selected-row template
  // Set on the owner thread once the row-created handlers of this build have returned.
  std::shared_ptr<std::atomic<bool>> announced = std::make_shared<std::atomic<bool>>(false);
  RowObjects objects;

  void PaintBackground(QPainter& painter) override;
  void MouseEnter() override;
  void MouseLeave() override;
  bool MousePress(QPoint globalPosition) override;

 private:
  Tree* tree_;
  QPointer<QWidget> ownView_;
};

class Tree : public Element, public AdapterView {
 public:
  Tree(Window* window, Element* parent);
  ~Tree() override;

  QWidget* control() const override { return viewport_; }
  void AdjustLayout() override;
  // A redraw asked for by the program shows the adapter as it is now, even while its notices are held back.
  void Redraw(bool immediate) override;
  void AdapterChanged() override;

  void BindAdapter(std::shared_ptr<TreeAdapter> adapter);
  const std::shared_ptr<TreeAdapter>& adapter() const { return adapter_; }
  bool SetTemplate(const QString& path, bool selected);
  void SetItemHeights(int height, int selectedHeight);
  void EnableConnectLine(bool enable, bool solid);
  void DeleteAll();
  HXCGUI TemplateObject(int rowId, int objectId) const;
  int RowOf(HXCGUI object) const;
  // Builds the row again. While the new objects wait for their row-created handlers, the old ones stay shown and
  // answer the user, so no click falls into a row whose buttons have no handlers yet.
  void Refresh(int rowId);
  // The user turned over a check box of a row on screen. A new build of the row that still waits to be swapped in
  // was made before the change, and its handlers may have read the row's state (the cell that the change's own
  // handler writes) before that handler ran: it is dropped, and the row is built again, so that the new build's
  // handlers run after the change's event on the owner thread and the row keeps showing the user's change.
  void UserChangedRow(const TreeRow& row);
  // From code no event; as the user XE_TREE_SELECT follows a change.
  bool Select(int rowId, bool asUser);

  // The rows whose objects exist, in display order.
  std::vector<int> RowsOnScreen() const;
  int ScrollTo(int position);
  bool ScrollToRow(int rowId);
  int selection() const { return selectedId_; }
  int buildCount() const { return buildCount_; }

  // Builds, releases and places the rows for the current scroll position; ScheduleSync does it once the kit is
  // back in its loop, which is what every path that starts inside a row's own mouse handling uses.
  void Sync();
  void ScheduleSync();
  void Wheel(int delta);
  // Shows the cells written since the row's objects were filled (a row built while its cells were being written).
  void ShowNewCells(HXCGUI row);
  // The row-created handlers of a refreshed row's new build have returned: the build takes the old one's place.
  void SwapIn(int rowId, HXCGUI row);
  // The owner thread has run every event raised on a replaced row: its objects go.
  void ReleaseRetired(HXCGUI row);

  // For the rows.
  int RowState(const TreeRow& row) const;
  void RowHovered(int rowId, bool over);
  bool connectLine() const { return connectLine_; }
  bool solidLine() const { return solidLine_; }
  static constexpr int kIndent = 16;

 private:
  int RowTop(int index, int selectedIndex) const;
  int RowHeight(int index, int selectedIndex) const;
  int IndexAt(int y, int selectedIndex) const;
  // Builds the row's objects and announces them; false when no handler is there to hear of it.
  bool Build(TreeRow& row);
  // Builds the shown row again as a hidden build that replaces any earlier one still waiting; false when no handler
  // is there to hear of it (the build can then be swapped in at once).
  bool BuildReplacement(const TreeRow& shown);
  void FillRow(TreeRow& row, bool onlyIfChanged = false);
  void ReleaseRow(int rowId);
  void ReleaseAll();

  std::shared_ptr<TreeAdapter> adapter_;
  std::shared_ptr<const RowTemplate> template_ = RowTemplate::Plain();
  std::shared_ptr<const RowTemplate> selectedTemplate_;
  int itemHeight_ = 28;
  int selectedHeight_ = 28;
  bool connectLine_ = false;
  bool solidLine_ = false;
  int selectedId_ = -1;
  int hoverId_ = -1;
  int buildCount_ = 0;
  bool syncPending_ = false;
  QPointer<QWidget> viewport_;
  QScrollBar* scrollBar_ = nullptr;
  std::unordered_map<int, std::unique_ptr<TreeRow>> rows_;
  // Refreshed rows' new builds, hidden until their handlers ran, and replaced rows, hidden until the owner thread
  // has run the events raised on them before the swap.
  std::unordered_map<int, std::unique_ptr<TreeRow>> incoming_;
  std::vector<std::unique_ptr<TreeRow>> retired_;
};

}  // namespace zuvola::kit
