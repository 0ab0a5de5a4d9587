// Pictures and background managers.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "objects.h"

class QPainter;

namespace zuvola::kit {

// The pixels of a picture and how it is drawn. Shared between the picture handle and whatever shows it, and
// released with the last of them.
// A picture read from a file is decoded when it is first drawn, not when it is loaded: a window that loads many
// pictures (the splash's animation frames) shows at once, and frames that are never drawn cost only their check.
class Picture {
 public:
  Picture(QImage pixels, bool stretch) : stretch(stretch), pixels_(std::move(pixels)) { ++liveCount_; }
  // The pixels come from decode, run once on the first call of pixels().
  Picture(std::function<QImage()> decode, bool stretch) : stretch(stretch), decode_(std::move(decode)) {
    ++liveCount_;
  }
  ~Picture() { --liveCount_; }

  // The pictures that exist now, whether decoded yet or not.
  static int LiveCount() { return liveCount_.load(); }

  const QImage& pixels() const;

  bool stretch = false;  // fill the rectangle it is drawn into; otherwise keep the size, centred

 private:
  mutable std::once_flag decoded_;
  mutable QImage pixels_;
  mutable std::function<QImage()> decode_;
  static inline std::atomic<int> liveCount_{0};
};
using PictureRef = std::shared_ptr<const Picture>;

void DrawPicture(QPainter& painter, const Picture& picture, const QRect& rect);

// Loads a picture file; a path that is not absolute is taken from the program folder. Null when the file cannot
// be read as a picture (its header is checked now; the pixels are decoded at the first draw).
PictureRef LoadPictureFile(const QString& path, bool stretch);

// The part x, y, width, height of whole, taken when it is first drawn.
PictureRef CutPicture(PictureRef whole, const QRect& part, bool stretch);

class Image : public KitObject {
 public:
  explicit Image(PictureRef picture) : KitObject(XC_IMAGE), picture_(std::move(picture)) {}
  const PictureRef& picture() const { return picture_; }

 private:
  PictureRef picture_;
};

// A picture handle lives until it is released or the kit is reset. Releasing it drops the handle only: whatever
// shows its picture keeps it for as long as it shows it.
Image* KeepImage(PictureRef picture);
void ReleaseImage(HIMAGE handle);

struct BackgroundEntry {
  int state = XC_STATE_ENABLE;
  PictureRef picture;  // null for a colour fill
  QColor color;
};

void DrawBackgroundEntries(QPainter& painter, const std::vector<BackgroundEntry>& entries, const QRect& rect,
                           int state);

// An element's background: entries per state, drawn when their state shares a bit with the element's.
class BackgroundManager : public KitObject {
 public:
  BackgroundManager() : KitObject(XC_BKMANAGER) {}

  void Add(BackgroundEntry entry) { entries_.push_back(std::move(entry)); }
  void Clear() { entries_.clear(); }
  bool Empty() const { return entries_.empty(); }
  const std::vector<BackgroundEntry>& entries() const { return entries_; }
  bool HasEntryFor(int state) const;
  void Draw(QPainter& painter, const QRect& rect, int state) const {
    DrawBackgroundEntries(painter, entries_, rect, state);
  }

 private:
  std::vector<BackgroundEntry> entries_;
};

// A colour as the interface gives it: red | green << 8 | blue << 16.
QColor ColorFromInt(int color, int alpha);

}  // namespace zuvola::kit
