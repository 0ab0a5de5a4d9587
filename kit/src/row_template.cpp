/*
 * Reads a row template's XML into a tree of nodes, each holding a tag, its attributes and an
 * optional column binding. BuildRowObjects turns that tree into one row's elements inside a
 * container, and ShowCell then puts a cell's value into a bound element according to its kind.
 * Unknown tags are warned about once when a template loads, and Build skips them quietly. Plain
 * supplies a built-in template with one text element bound to kFirstColumn.
 */
#include "row_template.h"

#include <QFile>
#include <QXmlStreamReader>

#include "adapters.h"
#include "layout_kinds.h"
#include "resources.h"
#include "sliders.h"
#include "window.h"

namespace zuvola::kit {
namespace {

const QString kColumn = QStringLiteral("column");

void ReadNodes(QXmlStreamReader& xml, std::vector<TemplateNode>& nodes, QString& firstColumn) {
  while (xml.readNextStartElement()) {
    TemplateNode node;
    node.tag = xml.name().toString();
    for (const auto& attribute : xml.attributes()) {
      // The column attribute is moved out of the node's attributes, so it is never applied to the
      // element.
      if (attribute.name() == kColumn) {
        node.column = attribute.value().toString();
        // A node's own column is seen before its children's, so firstColumn is the first binding
        // in document order.
        if (firstColumn.isEmpty()) firstColumn = node.column;
      } else {
        node.attributes.append(attribute);
      }
    }
    ReadNodes(xml, node.children, firstColumn);
    nodes.push_back(std::move(node));
  }
}

// Elements built here are owned by objects, not adopted by the window, and unknown attributes are
// ignored without a warning.
void Build(const std::vector<TemplateNode>& nodes, Window& window, Element& parent, RowObjects& objects) {
  for (const TemplateNode& node : nodes) {
    if (node.tag == QLatin1String("bk")) {
      AddBackgroundEntry(parent, node.attributes);
      continue;
    }
    ElementFactory factory = FindElementKind(node.tag);
    if (factory == nullptr) continue;  // warned about when the template was read
    std::unique_ptr<Element> owned = factory(&window, &parent);
    Element* element = owned.get();
    objects.owned.push_back(std::move(owned));
    for (const auto& attribute : node.attributes) {
      element->ApplyAttribute(attribute.name().toString(), attribute.value().toString());
    }
    // Only a non-zero id is recorded, paired with the element's handle.
    if (element->id != 0) objects.byId.emplace_back(element->id, element->handle());
    if (!node.column.isEmpty()) objects.bound.emplace_back(element, node.column);
    // Each child is built inside the element just made, so the tree's nesting carries over to the
    // row.
    Build(node.children, window, *element, objects);
  }
}

void WarnUnknownTags(const std::vector<TemplateNode>& nodes, const QString& path) {
  for (const TemplateNode& node : nodes) {
    if (node.tag != QLatin1String("bk") && FindElementKind(node.tag) == nullptr) {
      qWarning("template %s: unknown element <%s> skipped", qPrintable(path), qPrintable(node.tag));
    }
    WarnUnknownTags(node.children, path);
  }
}

}  // namespace

std::shared_ptr<const RowTemplate> RowTemplate::Load(const QString& path) {
  QFile file(ResolveProgramPath(path));
  if (!file.open(QIODevice::ReadOnly)) return nullptr;
  QXmlStreamReader xml(&file);
  // The root tag's name is not checked; its attributes are kept for the row container.
  if (!xml.readNextStartElement()) return nullptr;
  auto loaded = std::make_shared<RowTemplate>();
  loaded->rootAttributes = xml.attributes();
  ReadNodes(xml, loaded->nodes, loaded->firstColumn);
  if (xml.hasError()) {
    qWarning("template %s: %s", qPrintable(path), qPrintable(xml.errorString()));
    // On an XML error no template is returned, even a partly read one.
    return nullptr;
  }
  WarnUnknownTags(loaded->nodes, path);
  return loaded;
}

std::shared_ptr<const RowTemplate> RowTemplate::Plain() {
  // This is built once on first use and shared afterwards: padding 4,0,4,0 and a text element that
  // fills the row, bound to kFirstColumn.
  static const std::shared_ptr<const RowTemplate> plain = [] {
    auto made = std::make_shared<RowTemplate>();
    made->rootAttributes.append(QStringLiteral("padding"), QStringLiteral("4,0,4,0"));
    TemplateNode text;
    text.tag = QStringLiteral("text");
    text.attributes.append(QStringLiteral("width"), QStringLiteral("fill"));
    text.attributes.append(QStringLiteral("height"), QStringLiteral("fill"));
    text.column = kFirstColumn;
    made->nodes.push_back(std::move(text));
    made->firstColumn = kFirstColumn;
    return made;
  }();
  return plain;
}

void BuildRowObjects(const RowTemplate& rowTemplate, Element& container, RowObjects& objects) {
  for (const auto& attribute : rowTemplate.rootAttributes) {
    const QString name = attribute.name().toString();
    // The row's size is the tree's to give, and its id is the row id.
    if (name == QLatin1String("width") || name == QLatin1String("height") || name == QLatin1String("id")) continue;
    // The root's other attributes are applied to the container before its children are built.
    container.ApplyAttribute(name, attribute.value().toString());
  }
  Build(rowTemplate.nodes, *container.window(), container, objects);
}

void ShowCell(Element& object, const QString& text, HIMAGE image) {
  // The GIF shape is matched by type number first, then a progress bar is matched through
  // dynamic_cast, and anything else takes the value as its "text" attribute.
  if (object.IsOfType(XC_SHAPE_GIF)) {
    XShapeGif_SetImage(object.handle(), image);
  } else if (auto* bar = dynamic_cast<ProgressBar*>(&object)) {
    bar->SetPosition(LeadingInteger(text));
  } else {
    object.ApplyAttribute(QStringLiteral("text"), text);
  }
  // The element is repainted whichever branch set its value.
  object.view()->update();
}

}  // namespace zuvola::kit
