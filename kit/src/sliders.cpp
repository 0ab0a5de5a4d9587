/*
 * Provides a slider bar and a progress bar as elements, plus the exported calls that drive them.
 * The slider bar wraps a QSlider child with a default range of 0 to 100 and turns user changes
 * into XE_SLIDERBAR_CHANGE events. A flag holds those events back while code sets the range or
 * position. The progress bar paints itself: a track colour, then a bar whose length is in
 * proportion to position over maximum, placed between two end spaces. The exported calls run on
 * the kit thread and do nothing for an unknown handle.
 */
#include "sliders.h"

#include <QPainter>
#include <QSlider>

#include "kit_thread.h"
#include "layout_kinds.h"
#include "resources.h"
#include "window.h"

namespace zuvola::kit {
namespace {

const bool sliderRegistered = RegisterElementKind(QStringLiteral("slider"), [](Window* window, Element* parent) {
  return std::unique_ptr<Element>(new SliderBar(window, parent));
});
const bool progressRegistered = RegisterElementKind(QStringLiteral("progress"), [](Window* window, Element* parent) {
  return std::unique_ptr<Element>(new ProgressBar(window, parent));
});

}  // namespace

SliderBar::SliderBar(Window* window, Element* parent)
    : Element(XC_SLIDERBAR, window, parent), slider_(new QSlider(Qt::Horizontal, view())) {
  height = {XC_LAYOUT_SIZE_FIXED, 24};
  slider_->setRange(0, 100);
  slider_->show();
  // The view is the connection's context, so the lambda is disconnected when the view is
  // destroyed.
  QObject::connect(slider_, &QSlider::valueChanged, view(), [this](int value) {
    if (!settingFromCode_) RaiseEvent(XE_SLIDERBAR_CHANGE, value);
  });
}

bool SliderBar::ApplyAttribute(const QString& name, const QString& value) {
  // A range change that moves the position is the layout's doing, not the user's: it raises no event.
  if (name == QLatin1String("min") || name == QLatin1String("max")) {
    // setMinimum or setMaximum can clamp the current value, which emits valueChanged; the flag
    // keeps that from becoming an event.
    settingFromCode_ = true;
    if (name == QLatin1String("min")) slider_->setMinimum(value.toInt());
    if (name == QLatin1String("max")) slider_->setMaximum(value.toInt());
    settingFromCode_ = false;
  } else if (name == QLatin1String("pos")) {
    SetPosition(value.toInt());
  } else {
    return Element::ApplyAttribute(name, value);
  }
  return true;
}

QWidget* SliderBar::control() const { return slider_; }
int SliderBar::position() const { return slider_->value(); }

void SliderBar::SetPosition(int position) {
  settingFromCode_ = true;
  slider_->setValue(position);
  settingFromCode_ = false;
}

// The flag is not set here, so the event fires, though only when the value actually changes,
// because QSlider emits nothing for an unchanged value.
void SliderBar::MoveAsUser(int position) { slider_->setValue(position); }

ProgressBar::ProgressBar(Window* window, Element* parent) : Element(XC_PROGRESSBAR, window, parent) {
  height = {XC_LAYOUT_SIZE_FIXED, 10};
}

bool ProgressBar::ApplyAttribute(const QString& name, const QString& value) {
  if (name == QLatin1String("max")) {
    // The maximum is kept at 1 or more, so the division in PaintContent never divides by zero.
    maximum_ = std::max(1, value.toInt());
  } else if (name == QLatin1String("pos")) {
    SetPosition(value.toInt());
  } else if (name == QLatin1String("barcolor")) {
    if (auto color = ParseColor(value)) barColor_ = *color;
  } else if (name == QLatin1String("trackcolor")) {
    if (auto color = ParseColor(value)) trackColor_ = *color;
  } else {
    return Element::ApplyAttribute(name, value);
  }
  return true;
}

void ProgressBar::PaintBackground(QPainter& painter) {
  // A background set by the layout, or transparency, uses the base painting; otherwise the track
  // colour fills the whole rect.
  if (!background().Empty() || backgroundTransparent) {
    Element::PaintBackground(painter);
    return;
  }
  painter.fillRect(view()->rect(), trackColor_);
}

void ProgressBar::PaintContent(QPainter& painter) {
  // The bar runs between the two end spaces, in proportion to the position.
  QRect track = view()->rect().adjusted(leftSpace_, 0, -rightSpace_, 0);
  if (track.width() <= 0) return;
  // The product is computed in long long so a wide track times a large position cannot overflow.
  // For example, a track of 200 pixels at position 30 of 100 fills 60 pixels.
  int filled = static_cast<int>(static_cast<long long>(track.width()) * position_ / maximum_);
  painter.fillRect(QRect(track.left(), track.top(), filled, track.height()), barColor_);
}

void ProgressBar::SetPosition(int position) {
  // Out-of-range positions are clamped. For example, 150 with a maximum of 100 gives 100, and -5
  // gives 0.
  position_ = std::clamp(position, 0, maximum_);
  view()->update();
}

void ProgressBar::SetSpaces(int left, int right) {
  // Negative spaces count as 0. Spaces wider than the view leave an empty track, and PaintContent
  // then draws no bar.
  leftSpace_ = std::max(0, left);
  rightSpace_ = std::max(0, right);
  view()->update();
}

}  // namespace zuvola::kit

using namespace zuvola::kit;

XC_API void XProgBar_SetPos(HELE hEle, int pos) {
  OnKit([&] {
    if (auto* bar = Lookup<ProgressBar>(hEle)) bar->SetPosition(pos);
  });
}

XC_API void XProgBar_SetSpaceTwo(HELE hEle, int leftSize, int rightSize) {
  OnKit([&] {
    if (auto* bar = Lookup<ProgressBar>(hEle)) bar->SetSpaces(leftSize, rightSize);
  });
}

XC_API void XSliderBar_SetPos(HELE hEle, int pos) {
  OnKit([&] {
    if (auto* slider = Lookup<SliderBar>(hEle)) slider->SetPosition(pos);
  });
}
