// Layout files: our own XML schema (see kit/LAYOUTS.md), read into a window and its elements.
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QXmlStreamReader>

#include <map>

#include "kit_thread.h"
#include "layout_kinds.h"
#include "resources.h"
#include "text.h"
#include "thread_queue.h"
#include "window.h"

namespace zuvola::kit {
namespace {

// Kept in a function-level static created with new and never freed, so kinds registered from other
// files' static initialisers find the map already built, whatever order the files start in.
std::map<QString, ElementFactory>& Kinds() {
  static auto* kinds = new std::map<QString, ElementFactory>();
  return *kinds;
}

// The bool exists only to run the registration during static initialisation; the "element" tag
// makes a plain XC_ELE element.
const bool plainElementRegistered = RegisterElementKind(QStringLiteral("element"), [](Window* w, Element* parent) {
  return std::make_unique<Element>(XC_ELE, w, parent);
});


// Reads the child tags of the current tag into parent. Unknown tags and attributes are skipped with a warning, so a
// layout written for a newer kit still loads.
Element* ReadChildren(QXmlStreamReader& xml, Window& window, Element& parent) {
  Element* first = nullptr;
  // readNextStartElement stops at the end tag of the current parent, so this loop sees only direct
  // children; deeper tags are read by the recursive call.
  while (xml.readNextStartElement()) {
    QString tag = xml.name().toString();
    // A <bk> tag adds a background entry to the parent itself and creates no element.
    if (tag == QLatin1String("bk")) {
      AddBackgroundEntry(parent, xml.attributes());
      xml.skipCurrentElement();
      continue;
    }
    ElementFactory factory = FindElementKind(tag);
    if (factory == nullptr) {
      qWarning("layout: unknown element <%s> skipped", qPrintable(tag));
      xml.skipCurrentElement();
      continue;
    }
    std::unique_ptr<Element> owned = factory(&window, &parent);
    Element* element = owned.get();
    // The window takes ownership before any attribute is applied; element stays valid because the
    // window now holds it.
    window.Adopt(std::move(owned));
    for (const auto& attribute : xml.attributes()) {
      if (!element->ApplyAttribute(attribute.name().toString(), attribute.value().toString())) {
        qWarning("layout: attribute %s of <%s> not known", qPrintable(attribute.name().toString()), qPrintable(tag));
      }
    }
    ReadChildren(xml, window, *element);
    // Only direct children can become first, and a skipped or <bk> tag never does; the subtree is
    // read before this is set.
    if (first == nullptr) first = element;
  }
  return first;
}

// Loads fragments only. A layout rooted in <window> returns nullptr here, because LoadWindowLayout
// handles those roots.
HXCGUI LoadLayout(const QString& path, HXCGUI parentHandle) {
  QFile file(ResolveProgramPath(path));
  if (!file.open(QIODevice::ReadOnly)) return nullptr;
  QXmlStreamReader xml(&file);
  if (!xml.readNextStartElement()) return nullptr;
  if (xml.name() != QLatin1String("window")) {
    // A fragment of elements goes into the given window or element.
    Element* parent = Lookup<Element>(parentHandle);
    if (parent == nullptr) {
      // The handle is tried as an element first; a window handle falls back to that window's root
      // element.
      if (auto* window = Lookup<Window>(parentHandle)) parent = window->root();
    }
    if (parent == nullptr) return nullptr;
    // The parent's own window adopts the new elements, so they belong to the window that already
    // holds the parent.
    Element* first = ReadChildren(xml, *parent->window(), *parent);
    return first != nullptr ? first->handle() : nullptr;
  }
  return nullptr;
}

}  // namespace

// The state defaults to XC_STATE_ENABLE. An image takes precedence over a colour, and stretching
// is on unless the attribute is exactly "false". The entry is dropped when the picture or colour
// cannot be parsed.
void AddBackgroundEntry(Element& element, const QXmlStreamAttributes& attributes) {
  BackgroundEntry entry;
  entry.state = attributes.hasAttribute(QLatin1String("state")) ? attributes.value(QLatin1String("state")).toInt()
                                                                : XC_STATE_ENABLE;
  if (attributes.hasAttribute(QLatin1String("image"))) {
    bool stretch = attributes.value(QLatin1String("stretch")) != QLatin1String("false");
    entry.picture = ParsePicture(attributes.value(QLatin1String("image")).toString(), stretch);
    if (entry.picture == nullptr) return;
  } else {
    auto color = ParseColor(attributes.value(QLatin1String("color")).toString());
    if (!color) return;
    entry.color = *color;
    if (attributes.hasAttribute(QLatin1String("alpha"))) {
      // The alpha attribute overrides any alpha already in the colour, including a pack colour or
      // "#aarrggbb".
      entry.color.setAlpha(attributes.value(QLatin1String("alpha")).toInt());
    }
  }
  element.background().Add(std::move(entry));
}

bool RegisterElementKind(const QString& tag, ElementFactory factory) {
  // A later registration of the same tag replaces the earlier one; true is returned so the call
  // can initialise a static bool.
  Kinds()[tag] = factory;
  return true;
}

ElementFactory FindElementKind(const QString& tag) {
  auto found = Kinds().find(tag);
  return found == Kinds().end() ? nullptr : found->second;
}

HWINDOW LoadWindowLayout(const QString& path, const std::shared_ptr<ThreadQueue>& owner) {
  QFile file(ResolveProgramPath(path));
  if (!file.open(QIODevice::ReadOnly)) return nullptr;
  QXmlStreamReader xml(&file);
  if (!xml.readNextStartElement() || xml.name() != QLatin1String("window")) return nullptr;
  // Window attributes are applied before any child is read, and the window's name is the file name
  // without its folder.
  auto* window = new Window(owner, QFileInfo(path).fileName());
  for (const auto& attribute : xml.attributes()) {
    if (!window->ApplyAttribute(attribute.name().toString(), attribute.value().toString())) {
      qWarning("layout: window attribute %s not known", qPrintable(attribute.name().toString()));
    }
  }
  ReadChildren(xml, *window, *window->root());
  if (xml.hasError()) {
    qWarning("layout %s: %s", qPrintable(path), qPrintable(xml.errorString()));
    // On an XML error the half-built window and everything it adopted are destroyed.
    DestroyWindow(window);
    return nullptr;
  }
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame = window->view()->frameGeometry();
    // This centres the frame on the primary screen's free area; for example, a 400×300 frame on a
    // 1920×1040 area moves to (760, 370).
    frame.moveCenter(screen->availableGeometry().center());
    window->view()->move(frame.topLeft());
  }
  window->AdjustLayout();
  return window->handle();
}

}  // namespace zuvola::kit

using namespace zuvola::kit;

// A layout whose root is <window> makes a new window owned by the calling thread; a layout of plain elements is
// added to hParent (a window or an element) and gives back its first element.
XC_API HWINDOW XC_LoadLayout(const char16_t* pFileName, HXCGUI hParent) {
  QString path = FromWide(pFileName);
  // The owner is taken here, on the calling thread, so the window is owned by the caller's queue
  // and not by the kit thread.
  auto owner = CurrentThreadQueue();
  return OnKit([&]() -> HXCGUI {
    HXCGUI window = LoadWindowLayout(path, owner);
    // When the file is not a window layout (or loading it failed), the file is read again as a
    // fragment; a failed <window> root still gives nullptr there.
    return window != nullptr ? window : LoadLayout(path, hParent);
  });
}

XC_API HXCGUI XC_GetObjectByID(HWINDOW hWindow, int nID) {
  return OnKit([&]() -> HXCGUI {
    if (auto* window = Lookup<Window>(hWindow)) {
      Element* element = window->FindById(nID);
      return element != nullptr ? element->handle() : nullptr;
    }
    // A handle that is not null but names no window finds nothing. Only a null handle searches
    // every window, and the first element with a matching id wins.
    if (hWindow != nullptr) return nullptr;
    for (Window* window : AllWindows()) {
      if (Element* element = window->FindById(nID)) return element->handle();
    }
    return nullptr;
  });
}
