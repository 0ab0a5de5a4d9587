/*
 * Implements a combo box element that draws the chosen row of a bound table adapter beside a down
 * arrow, and on a click opens a popup list filled afresh from that adapter. The popup is a
 * QListWidget under the element's view; clicking one of its entries goes through ChooseAsUser,
 * which closes the list, sets the selection and raises the two select events. SetSelection changes
 * the choice without events, and binding another adapter resets the choice to none. The exported
 * functions take handles, look up the element and do their work on the kit thread through OnKit.
 */
#include "combo_box.h"

#include <QListWidget>
#include <QPainter>
#include <QXmlStreamAttributes>

#include "kit_thread.h"
#include "layout_kinds.h"
#include "row_template.h"
#include "text.h"
#include "window.h"

namespace zuvola::kit {
namespace {

// Evaluated during static initialisation, so the "combobox" kind is registered without any call
// from elsewhere.
const bool registered = RegisterElementKind(QStringLiteral("combobox"), [](Window* window, Element* parent) {
  return std::unique_ptr<Element>(new ComboBox(window, parent));
});

// Pixels kept free at the right edge: the entry's text stops before them and the triangle is
// centred in them.
constexpr int kArrowWidth = 20;

}  // namespace

ComboBox::ComboBox(Window* window, Element* parent) : Element(XC_COMBOBOX, window, parent) {
  height = {XC_LAYOUT_SIZE_FIXED, 28};
  list_ = new QListWidget(view());
  // With Qt::Popup the list is its own top-level window, so Open places it in global coordinates.
  list_->setWindowFlags(Qt::Popup);
  list_->hide();
  // The view is the connection's context, so the connection ends with the view.
  QObject::connect(list_, &QListWidget::itemClicked, view(), [this](QListWidgetItem* item) {
    ChooseAsUser(list_->row(item));
  });
}

void ComboBox::AdapterChanged() { view()->update(); }

void ComboBox::PaintBackground(QPainter& painter) {
  // A background set on the element, or transparency, uses Element's drawing; otherwise a white
  // box with a grey border, whose rect is shrunk by one pixel so the right and bottom lines fall
  // inside.
  if (!background().Empty() || backgroundTransparent) {
    Element::PaintBackground(painter);
    return;
  }
  painter.fillRect(view()->rect(), Qt::white);
  painter.setPen(QColor(200, 204, 210));
  painter.drawRect(view()->rect().adjusted(0, 0, -1, -1));
}

void ComboBox::PaintContent(QPainter& painter) {
  const QRect area = view()->rect();
  painter.setPen(Qt::black);
  // With no choice (selected_ of -1) EntryText gives an empty string, so only the arrow shows.
  painter.drawText(area.adjusted(6, 0, -kArrowWidth, 0), Qt::AlignLeft | Qt::AlignVCenter, EntryText(selected_));
  // A small triangle pointing down marks the box as one that opens.
  const QPoint centre(area.right() - kArrowWidth / 2, area.center().y());
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(110, 110, 110));
  // For a box 120 wide the rect's right is 119, so the centre is at x 109 and the points at 105,
  // 113 and the apex 3 below.
  painter.drawPolygon(QPolygon({centre + QPoint(-4, -2), centre + QPoint(4, -2), centre + QPoint(0, 3)}));
}

bool ComboBox::MousePress(QPoint) {
  if (isOpen()) {
    Close();
  } else {
    Open();
  }
  // Always accepted, so Element's window dragging never runs for a combo box.
  return true;
}

void ComboBox::BindAdapter(std::shared_ptr<TableAdapter> adapter) {
  if (adapter_ != nullptr) adapter_->Unbind(handle());
  adapter_ = std::move(adapter);
  if (adapter_ != nullptr) adapter_->Bind(handle());
  // An index into the old adapter's rows may not exist in the new one, so the choice starts over.
  selected_ = -1;
  view()->update();
}

bool ComboBox::SetTemplate(const QString& path) {
  auto loaded = RowTemplate::Load(path);
  if (loaded == nullptr) return false;
  // A template whose first column is kFirstColumn is stored as empty, which EntryText reads as
  // column 0.
  column_ = loaded->firstColumn == kFirstColumn ? QString() : loaded->firstColumn;
  for (const auto& attribute : loaded->rootAttributes) {
    // A height that is not a number becomes 0 through toInt and is raised to 1.
    if (attribute.name() == QLatin1String("height")) entryHeight_ = std::max(1, attribute.value().toInt());
  }
  view()->update();
  return true;
}

bool ComboBox::SetSelection(int index) {
  // count() is 0 without an adapter, so every index fails then.
  if (index < 0 || index >= count()) return false;
  selected_ = index;
  view()->update();
  return true;
}

bool ComboBox::ChooseAsUser(int index) {
  // Closes first, so the popup hides even when the index is refused.
  Close();
  if (!SetSelection(index)) return false;
  RaiseEvent(XE_COMBOBOX_SELECT, index);
  RaiseEvent(XE_COMBOBOX_SELECT_END, index);
  return true;
}

void ComboBox::Open() {
  // Rebuilt on each opening, so rows the adapter changed since the last one show.
  list_->clear();
  const int entries = count();
  for (int i = 0; i < entries; ++i) {
    auto* item = new QListWidgetItem(EntryText(i), list_);
    item->setSizeHint(QSize(0, entryHeight_));
  }
  if (selected_ >= 0) list_->setCurrentRow(selected_);
  // At most ten rows tall: 25 entries of height 26 give 260 pixels plus the frame on both sides.
  const int shown = std::min(entries, 10);
  list_->setGeometry(QRect(view()->mapToGlobal(QPoint(0, view()->height())),
                           QSize(view()->width(), shown * entryHeight_ + 2 * list_->frameWidth())));
  list_->show();
}

void ComboBox::Close() { list_->hide(); }

bool ComboBox::isOpen() const { return list_->isVisible(); }

QString ComboBox::EntryText(int index) const {
  if (adapter_ == nullptr || index < 0) return QString();
  int column = column_.isEmpty() ? 0 : adapter_->ColumnIndex(column_);
  return adapter_->Text(index, column);
}

}  // namespace zuvola::kit

using namespace zuvola::kit;

XC_API void XComboBox_BindAdapter(HELE hEle, HXCGUI hAdapter) {
  // The adapter is looked up on the calling thread; only the element is reached on the kit thread.
  auto adapter = FindTableAdapter(hAdapter);
  OnKit([&] {
    if (auto* combo = Lookup<ComboBox>(hEle)) combo->BindAdapter(adapter);
  });
}

// FALSE for an unknown handle as well as for a template that does not load.
XC_API BOOL XComboBox_SetItemTemplateXML(HELE hEle, const char16_t* pXmlFile) {
  QString path = FromWide(pXmlFile);
  return OnKit([&] {
    auto* combo = Lookup<ComboBox>(hEle);
    return combo != nullptr && combo->SetTemplate(path) ? TRUE : FALSE;
  });
}

XC_API BOOL XComboBox_SetSelItem(HELE hEle, int iIndex) {
  return OnKit([&] {
    auto* combo = Lookup<ComboBox>(hEle);
    return combo != nullptr && combo->SetSelection(iIndex) ? TRUE : FALSE;
  });
}
