/*
 * Loads, cuts and keeps pictures behind handles, and draws background managers' entries.
 * LoadPictureFile checks only the header and stores a decode closure. CutPicture wraps the whole
 * picture in a closure that copies its part, so neither decodes until Picture::pixels runs at the
 * first draw. KeepImage puts an Image into one process-wide list whose entries supply the handles.
 * Releasing a handle, or a kit reset, removes the Image, while PictureRefs held by background
 * entries keep the pixels alive. The exported functions do their work inside OnKit calls.
 */
#include "images.h"

#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <memory>

#include "kit_thread.h"
#include "resources.h"
#include "text.h"

namespace zuvola::kit {
namespace {

std::vector<std::unique_ptr<Image>>& KeptImages() {
  static auto* images = new std::vector<std::unique_ptr<Image>>();
  return *images;
}

// The comma expression registers the hook during static initialisation; each kit reset then drops
// every kept image.
const bool resetRegistered = (AddResetHook([] { KeptImages().clear(); }), true);

}  // namespace

const QImage& Picture::pixels() const {
  // call_once decodes only once, even if two threads draw at the same time. Clearing decode_
  // afterwards frees the closure and what it captured, such as the whole picture behind a cut.
  std::call_once(decoded_, [this] {
    if (decode_) pixels_ = decode_();
    decode_ = nullptr;
  });
  return pixels_;
}

void DrawPicture(QPainter& painter, const Picture& picture, const QRect& rect) {
  const QImage& pixels = picture.pixels();
  if (pixels.isNull() || rect.isEmpty()) return;
  if (picture.stretch) {
    painter.drawImage(rect, pixels);
    return;
  }
  // Not stretched: the image keeps its size, is centred and is clipped to rect. A 100×40 image in
  // a 60×60 rect at the origin is drawn at (−20, 10), and its 20 columns on each side are cut off.
  QRect target(QPoint(0, 0), pixels.size());
  target.moveCenter(rect.center());
  painter.save();
  painter.setClipRect(rect, Qt::IntersectClip);
  painter.drawImage(target.topLeft(), pixels);
  painter.restore();
}

PictureRef LoadPictureFile(const QString& path, bool stretch) {
  QString file = ResolveProgramPath(path);
  // The header names a known picture format (and a size, where the format's header carries one); a file that
  // passes is decoded when first drawn.
  QImageReader header(file);
  if (!header.canRead()) return nullptr;
  // A format that can report a size but reports an invalid one is refused.
  if (header.supportsOption(QImageIOHandler::Size) && !header.size().isValid()) return nullptr;
  return std::make_shared<Picture>([file] { return QImage(file); }, stretch);
}

PictureRef CutPicture(PictureRef whole, const QRect& part, bool stretch) {
  if (whole == nullptr) return nullptr;
  // The cut holds the whole picture shared, so the whole picture stays alive and is decoded at the
  // cut's first draw.
  return std::make_shared<Picture>([whole = std::move(whole), part] { return whole->pixels().copy(part); }, stretch);
}

Image* KeepImage(PictureRef picture) {
  if (picture == nullptr) return nullptr;
  KeptImages().push_back(std::make_unique<Image>(std::move(picture)));
  // The handle stays valid while the vector grows, because only the unique_ptrs move.
  return KeptImages().back().get();
}

void ReleaseImage(HIMAGE handle) {
  auto& images = KeptImages();
  auto found = std::find_if(images.begin(), images.end(), [handle](const auto& image) {
    return image->handle() == handle;
  });
  // An unknown handle is ignored; only the first match is removed.
  if (found != images.end()) images.erase(found);
}

void DrawBackgroundEntries(QPainter& painter, const std::vector<BackgroundEntry>& entries, const QRect& rect,
                           int state) {
  for (const auto& entry : entries) {
    // An entry is drawn when its state shares a bit with the element's: an entry for 1|2 shows at
    // state 2. Entries paint in the order they were added, so later ones cover earlier ones.
    if ((entry.state & state) == 0) continue;
    if (entry.picture != nullptr) {
      DrawPicture(painter, *entry.picture, rect);
    } else {
      painter.fillRect(rect, entry.color);
    }
  }
}

bool BackgroundManager::HasEntryFor(int state) const {
  for (const auto& entry : entries_) {
    if ((entry.state & state) != 0) return true;
  }
  return false;
}

QColor ColorFromInt(int color, int alpha) {
  // 0x0000FF gives pure red; only the low byte of alpha counts.
  return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF, alpha & 0xFF);
}

}  // namespace zuvola::kit

using namespace zuvola::kit;

XC_API HIMAGE XImage_LoadFile(const char16_t* pFileName, BOOL bStretch) {
  QString path = FromWide(pFileName);
  return OnKit([&]() -> HIMAGE {
    Image* image = KeepImage(LoadPictureFile(path, bStretch != FALSE));
    return image != nullptr ? image->handle() : nullptr;
  });
}

XC_API HIMAGE XImage_LoadFileRect(const char16_t* pFileName, int x, int y, int cx, int cy) {
  QString path = FromWide(pFileName);
  return OnKit([&]() -> HIMAGE {
    // A cut is made to skin a part of an element, so it fills the element as a whole picture does when stretched.
    Image* image = KeepImage(CutPicture(LoadPictureFile(path, false), QRect(x, y, cx, cy), true));
    return image != nullptr ? image->handle() : nullptr;
  });
}

XC_API HIMAGE XImage_LoadMemory(const void* pBuffer, int nSize, BOOL bStretch) {
  // Unlike files, memory is decoded at once, on the caller's thread.
  if (pBuffer == nullptr || nSize <= 0) return nullptr;
  QImage pixels = QImage::fromData(static_cast<const uchar*>(pBuffer), nSize);
  if (pixels.isNull()) return nullptr;
  auto picture = std::make_shared<Picture>(std::move(pixels), bStretch != FALSE);
  // picture is never null here, so KeepImage always returns an Image.
  return OnKit([&]() -> HIMAGE { return KeepImage(std::move(picture))->handle(); });
}

XC_API void XImage_Release(HIMAGE hImage) {
  OnKit([&] { ReleaseImage(hImage); });
}

XC_API int XAuto_GetPictureCount(void) {
  return OnKit([] { return Picture::LiveCount(); });
}

XC_API void XBkM_AddFill(HBKM hBkM, int nState, int color, unsigned char alpha) {
  OnKit([&] {
    if (auto* manager = Lookup<BackgroundManager>(hBkM)) {
      // When Lookup finds no manager, nothing is added.
      manager->Add({nState, nullptr, ColorFromInt(color, alpha)});
    }
  });
}

XC_API void XBkM_AddImage(HBKM hBkM, int nState, HIMAGE hImage) {
  OnKit([&] {
    auto* manager = Lookup<BackgroundManager>(hBkM);
    auto* image = Lookup<Image>(hImage);
    // The entry shares the picture, so releasing the image handle later leaves this background
    // drawn.
    if (manager != nullptr && image != nullptr) manager->Add({nState, image->picture(), QColor()});
  });
}

XC_API void XBkM_Clear(HBKM hBkM) {
  OnKit([&] {
    if (auto* manager = Lookup<BackgroundManager>(hBkM)) manager->Clear();
  });
}
