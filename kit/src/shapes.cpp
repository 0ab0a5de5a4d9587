// Shapes: a text and a picture (a still picture, or an animated GIF given by file).
#include <QMovie>
#include <QPainter>

#include <optional>

#include "kit_thread.h"
#include "layout_kinds.h"
#include "resources.h"
#include "text.h"
#include "text_elide.h"
#include "window.h"

namespace zuvola::kit {
namespace {

// A text shape. The layout sets it through ApplyAttribute, its size follows the measured text, and
// each paint draws the possibly shortened text and then sets the tool tip to match what was drawn.
class ShapeText : public Element {
 public:
  ShapeText(Window* window, Element* parent) : Element(XC_SHAPE_TEXT, window, parent) {
    // Both sizes start automatic, so NaturalSize measures the text unless the layout sets a fixed
    // size.
    width = {XC_LAYOUT_SIZE_AUTO, 0};
    height = {XC_LAYOUT_SIZE_AUTO, 0};
  }

  bool ApplyAttribute(const QString& name, const QString& value) override {
    if (name == QLatin1String("text")) {
      text_ = value;
    } else if (name == QLatin1String("textcolor")) {
      color_ = ParseColor(value);
    } else if (name == QLatin1String("font")) {
      font_ = ParseFont(value);
    } else if (name == QLatin1String("align")) {
      // Each of align and valign keeps the other's bits. For example, valign="top" followed by
      // align="right" gives AlignRight|AlignTop. An unknown value falls back to left or vertical
      // centre.
      Qt::Alignment vertical = alignment_ & Qt::AlignVertical_Mask;
      alignment_ = (value == QLatin1String("center") ? Qt::AlignHCenter
                    : value == QLatin1String("right") ? Qt::AlignRight
                                                      : Qt::AlignLeft) |
                   vertical;
    } else if (name == QLatin1String("valign")) {
      Qt::Alignment horizontal = alignment_ & Qt::AlignHorizontal_Mask;
      alignment_ = (value == QLatin1String("top") ? Qt::AlignTop
                    : value == QLatin1String("bottom") ? Qt::AlignBottom
                                                       : Qt::AlignVCenter) |
                   horizontal;
    } else if (name == QLatin1String("wrap")) {
      // Any value other than exactly "true" turns wrapping off.
      wrap_ = value == QLatin1String("true");
    } else if (name == QLatin1String("tooltip")) {
      // The layout's tool tip is also applied by the base class, and the result of that call is
      // returned.
      ownToolTip_ = value;
      return Element::ApplyAttribute(name, value);
    } else {
      return Element::ApplyAttribute(name, value);
    }
    return true;
  }

  QSize NaturalSize() const override {
    QFontMetrics metrics(font_.value_or(view()->font()));
    // Measures a single line of text plus 2 pixels, even when wrap is on. A fixed width or height
    // from the layout replaces the measured one.
    QSize size(metrics.horizontalAdvance(text_) + 2, metrics.height());
    if (width.type == XC_LAYOUT_SIZE_FIXED) size.setWidth(width.pixels);
    if (height.type == XC_LAYOUT_SIZE_FIXED) size.setHeight(height.pixels);
    return size;
  }

  void PaintContent(QPainter& painter) override {
    painter.setFont(font_.value_or(view()->font()));
    painter.setPen(color_.value_or(QColor(Qt::black)));
    const QString shown = ShownText();
    painter.drawText(view()->rect(), static_cast<int>(alignment_) | (wrap_ ? Qt::TextWordWrap : 0), shown);
    // A shortened text shows whole in the tool tip, which follows the text as last drawn.
    const QString toolTip = shown != text_ ? text_ : ownToolTip_;
    if (view()->toolTip() != toolTip) view()->setToolTip(toolTip);
  }

  QString Text() const override { return text_; }
  // A one-line text that does not fit its width ends in "…"; a wrapped text is drawn as it is.
  QString ShownText() const override {
    // A wrapped text is never shortened, so its tool tip stays the layout's own.
    if (wrap_) return text_;
    return ElideToWidth(text_, QFontMetrics(font_.value_or(view()->font())), view()->width());
  }
  // The tool tip catches up at the next paint, which update() schedules.
  void SetText(const QString& text) {
    text_ = text;
    view()->update();
  }

 private:
  QString text_;
  std::optional<QColor> color_;
  std::optional<QFont> font_;
  Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
  bool wrap_ = false;
  QString ownToolTip_;  // the layout's tool tip, shown while the text fits
};

// A picture shape. It shows either a still PictureRef or a playing QMovie, and each paint draws
// whichever one is set.
class ShapePicture : public Element {
 public:
  ShapePicture(Window* window, Element* parent) : Element(XC_SHAPE_GIF, window, parent) {}

  bool ApplyAttribute(const QString& name, const QString& value) override {
    if (name == QLatin1String("stretch")) {
      // The stretch flag is read when a still picture is parsed, so it must come before "image". A
      // movie reads it again at every paint.
      stretch_ = value == QLatin1String("true");
    } else if (name == QLatin1String("image")) {
      // A GIF file plays; any other picture is shown still.
      if (value.endsWith(QLatin1String(".gif"), Qt::CaseInsensitive) && !value.startsWith(QLatin1Char('@'))) {
        // The movie's parent is the view, so Qt deletes it with the view. Each new frame requests
        // a repaint.
        movie_ = new QMovie(ResolveProgramPath(value), QByteArray(), view());
        QObject::connect(movie_, &QMovie::frameChanged, view(), [this] { view()->update(); });
        movie_->start();
      } else {
        picture_ = ParsePicture(value, stretch_);
      }
    } else {
      return Element::ApplyAttribute(name, value);
    }
    return true;
  }

  // Stopping and deleting the movie also drops its frameChanged connection, so the still picture
  // takes over. A null picture leaves the shape empty.
  void SetPicture(PictureRef picture) {
    if (movie_ != nullptr) {
      movie_->stop();
      delete movie_;
      movie_ = nullptr;
    }
    picture_ = std::move(picture);
    view()->update();
  }

  void PaintContent(QPainter& painter) override {
    if (movie_ != nullptr) {
      Picture frame{movie_->currentImage(), stretch_};
      DrawPicture(painter, frame, view()->rect());
    } else if (picture_ != nullptr) {
      DrawPicture(painter, *picture_, view()->rect());
    }
  }

 private:
  bool stretch_ = false;
  PictureRef picture_;
  QMovie* movie_ = nullptr;
};

// Registers the layout name with its factory during static initialisation, before any layout is
// read.
const bool textRegistered = RegisterElementKind(QStringLiteral("text"), [](Window* window, Element* parent) {
  return std::unique_ptr<Element>(new ShapeText(window, parent));
});
const bool pictureRegistered = RegisterElementKind(QStringLiteral("picture"), [](Window* window, Element* parent) {
  return std::unique_ptr<Element>(new ShapePicture(window, parent));
});

}  // namespace
}  // namespace zuvola::kit

using namespace zuvola::kit;

// The lookup runs on the kit thread, and an unknown handle gives an empty text. The returned
// pointer stays valid until this thread's next XShapeText_GetText call.
XC_API const char16_t* XShapeText_GetText(HXCGUI hTextBlock) {
  QString text = OnKit([&] {
    auto* shape = Lookup<ShapeText>(hTextBlock);
    return shape != nullptr ? shape->Text() : QString();
  });
  return KeepOnThisThread(TextSlot::ShapeText, text);
}

XC_API void XShapeText_SetText(HXCGUI hTextBlock, const char16_t* pName) {
  // The caller's text is converted on the calling thread before the hop, so the kit thread never
  // reads the caller's buffer.
  QString text = FromWide(pName);
  OnKit([&] {
    if (auto* shape = Lookup<ShapeText>(hTextBlock)) shape->SetText(text);
  });
}

XC_API void XShapeGif_SetImage(HXCGUI hShape, HIMAGE hImage) {
  OnKit([&] {
    auto* shape = Lookup<ShapePicture>(hShape);
    auto* image = Lookup<Image>(hImage);
    // An unknown image handle passes nullptr, which clears the picture and stops any movie.
    if (shape != nullptr) shape->SetPicture(image != nullptr ? image->picture() : nullptr);
  });
}
