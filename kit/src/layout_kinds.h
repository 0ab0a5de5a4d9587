// The element kinds that layouts can name, by tag. Each kind registers itself from its own source file, so a new
// kind (a tree, a combo box) joins the layouts without changes elsewhere.
#pragma once

#include <QString>
#include <QXmlStreamAttributes>

#include <memory>

namespace zuvola::kit {

class Element;
class Window;

using ElementFactory = std::unique_ptr<Element> (*)(Window* window, Element* parent);

bool RegisterElementKind(const QString& tag, ElementFactory factory);
ElementFactory FindElementKind(const QString& tag);

// One <bk> tag of a layout: an entry of the element's background manager.
void AddBackgroundEntry(Element& element, const QXmlStreamAttributes& attributes);

}  // namespace zuvola::kit
