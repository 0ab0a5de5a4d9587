// Row templates: a file that describes the objects of one row of a tree (or one entry of a combo box's list), each
// with its id and the adapter column it shows. The file is read once; every row built from it gets objects of its
// own.
#pragma once

#include <QString>
#include <QXmlStreamAttributes>

#include <memory>
#include <vector>

#include "element.h"

namespace zuvola::kit {

// The column name that stands for the adapter's first column, whatever its name.
inline const QString kFirstColumn = QStringLiteral("*");

struct TemplateNode {
  QString tag;
  QXmlStreamAttributes attributes;  // without "column"
  QString column;                   // the adapter column the object shows, or empty
  std::vector<TemplateNode> children;
};

class RowTemplate {
 public:
  // Null when the file cannot be read or is not well-formed.
  static std::shared_ptr<const RowTemplate> Load(const QString& path);
  // One text across the row, showing the first column: what a tree without a template shows.
  static std::shared_ptr<const RowTemplate> Plain();

  QXmlStreamAttributes rootAttributes;  // the row's own: flow, padding, spacing, backgrounds by attribute
  std::vector<TemplateNode> nodes;      // the row's objects, <bk> entries of the row included
  QString firstColumn;                  // the first bound column in document order
};

// The objects of one row, built from a template inside a container element.
struct RowObjects {
  std::vector<std::unique_ptr<Element>> owned;     // in building order: parents before children
  std::vector<std::pair<int, HXCGUI>> byId;        // template id -> object, for ids other than 0
  std::vector<std::pair<Element*, QString>> bound; // object -> column name
};

void BuildRowObjects(const RowTemplate& rowTemplate, Element& container, RowObjects& objects);

// Shows a cell in a bound object: a text in texts and buttons, a picture in pictures, a position in progress bars.
void ShowCell(Element& object, const QString& text, HIMAGE image);

}  // namespace zuvola::kit
