// Combo boxes: a box that shows the chosen entry of a table adapter and opens a list of all entries.
#pragma once

#include <memory>

#include "adapters.h"
#include "element.h"

class QListWidget;

namespace zuvola::kit {

class ComboBox : public Element, public AdapterView {
 public:
  ComboBox(Window* window, Element* parent);

  void AdapterChanged() override;
  void PaintBackground(QPainter& painter) override;
  void PaintContent(QPainter& painter) override;
  bool MousePress(QPoint globalPosition) override;
  QString Text() const override { return EntryText(selected_); }

  void BindAdapter(std::shared_ptr<TableAdapter> adapter);
  bool SetTemplate(const QString& path);
  // From code: no event.
  bool SetSelection(int index);
  // As the user: the entry becomes the chosen one, then XE_COMBOBOX_SELECT and XE_COMBOBOX_SELECT_END follow.
  bool ChooseAsUser(int index);

  void Open();
  void Close();
  bool isOpen() const;
  int selection() const { return selected_; }
  int count() const { return adapter_ != nullptr ? adapter_->RowCount() : 0; }
  QString EntryText(int index) const;

 private:
  std::shared_ptr<TableAdapter> adapter_;
  QString column_;       // the column the item template shows; empty for the first
  int entryHeight_ = 26;
  int selected_ = -1;
  QListWidget* list_ = nullptr;
};

}  // namespace zuvola::kit
