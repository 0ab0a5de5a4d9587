#include "pdftool/structure_keeping.h"

#include <malloc.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "pdftool/bounded_process.h"
#include "pdftool/detail/font_characters.h"

namespace zuvola::pdftool {
namespace {

// Ghostscript writes its boxes with a few decimals; a page whose size differs by more than this was not drawn at the
// source page's size, and its drawing would not meet the source's annotations.
constexpr double kBoxTolerance = 0.5;

bool ReadBox(QPDFObjectHandle box, QPDFObjectHandle::Rectangle& rectangle) {
  if (!box.isRectangle()) return false;
  rectangle = box.getArrayAsRectangle();
  return true;
}

std::string MatrixOperator(const std::array<double, 6>& matrix) {
  std::string text;
  for (double value : matrix) {
    char number[40];
    std::snprintf(number, sizeof number, "%.4f ", value);
    text += number;
  }
  return text + "cm\n";
}

// The rotation of a page as a reader shows it: 0, 90, 180 or 270; -1 when it is no multiple of 90.
int RotationOf(QPDFObjectHandle page) {
  QPDFObjectHandle rotate = page.getKey("/Rotate");
  if (!rotate.isNumber()) return 0;
  double value = rotate.getNumericValue();
  if (std::fabs(value) > 1e9 || value != std::floor(value)) return -1;
  long long degrees = static_cast<long long>(value);
  if (degrees % 90 != 0) return -1;
  return static_cast<int>(((degrees % 360) + 360) % 360);
}

// An object of Ghostscript's file copied into the source document; the library copies only indirect objects, so a
// direct one is made indirect in Ghostscript's file first.
QPDFObjectHandle CopyIn(QPDF& source, QPDF& drawn, QPDFObjectHandle object) {
  if (!object.isIndirect()) object = drawn.makeIndirectObject(object);
  return source.copyForeignObject(object);
}

// Calls `font` for each font of the resources and of the forms they draw, each form followed once.
void ForEachFont(QPDFObjectHandle resources, const std::function<void(QPDFObjectHandle)>& font,
                 std::set<QPDFObjGen>& forms, int depth = 0) {
  if (!resources.isDictionary() || depth > 16) return;
  QPDFObjectHandle fonts = resources.getKey("/Font");
  if (fonts.isDictionary()) {
    for (auto& [name, each] : fonts.ditems()) {
      if (each.isDictionary()) font(each);
    }
  }
  QPDFObjectHandle objects = resources.getKey("/XObject");
  if (!objects.isDictionary()) return;
  for (auto& [name, object] : objects.ditems()) {
    if (!object.isStream() || !object.getDict().getKey("/Subtype").isNameAndEquals("/Form")) continue;
    if (object.isIndirect() && !forms.insert(object.getObjGen()).second) continue;
    ForEachFont(object.getDict().getKey("/Resources"), font, forms, depth + 1);
  }
}

// Whether a map of the one font's codes fits the other's: both simple fonts of one-byte codes, or both composite
// fonts whose codes are their glyphs' numbers in the same writing direction.
bool CodesAlike(QPDFObjectHandle a, QPDFObjectHandle b) {
  auto composite = [](QPDFObjectHandle font) { return font.getKey("/Subtype").isNameAndEquals("/Type0"); };
  auto type3 = [](QPDFObjectHandle font) { return font.getKey("/Subtype").isNameAndEquals("/Type3"); };
  if (type3(a) || type3(b) || composite(a) != composite(b)) return false;
  if (!composite(a)) return true;
  QPDFObjectHandle encoding = a.getKey("/Encoding");
  return (encoding.isNameAndEquals("/Identity-H") || encoding.isNameAndEquals("/Identity-V")) &&
         b.getKey("/Encoding").isNameAndEquals(encoding.getName());
}

// Ghostscript writes a Unicode map of its own for each font, and for some glyphs a wrong one (the angle brackets of
// TeX's symbol fonts come out as "ï" and "ð"), so that the page's text is no longer found or copied as it reads. The
// source's fonts of the page keep their codes in Ghostscript's file; each font drawn there that a reader would read
// otherwise than the source's font of the same name gets that font's Unicode map, where the page has one such font
// with one map (the maps of fonts read alike are left as Ghostscript wrote them, being smaller). A second font of the
// name, with another map or none, makes it unknown which of them Ghostscript's font stands for: the one's map on the
// other's text reads as wrong letters, which the content check, counting the characters of the whole page, may not
// see when the page shows those letters elsewhere. The content check afterwards compares the text that source and
// output give, so a map that does not fit gives the copy.
void CarryUnicodeMaps(QPDFObjectHandle sourceResources, QPDFObjectHandle keptResources) {
  struct Known {
    QPDFObjectHandle font, map;
    bool ambiguous = false;
  };
  std::map<std::string, Known> maps;
  std::set<QPDFObjGen> forms;
  ForEachFont(sourceResources, [&](QPDFObjectHandle font) {
    QPDFObjectHandle map = font.getKey("/ToUnicode");
    // Only a map of its own object can be carried into the kept file.
    const bool carried = map.isStream() && map.isIndirect();
    if (!carried) map = QPDFObjectHandle::newNull();
    auto [known, added] = maps.try_emplace(detail::FontKey(font), Known{font, map});
    if (added) return;
    // The same font, reached again through a form, or another font that shares its map.
    const bool sameFont = font.isIndirect() && known->second.font.getObjGen() == font.getObjGen();
    const bool sameMap = carried && known->second.map.isStream() && known->second.map.getObjGen() == map.getObjGen();
    if (!sameFont && !sameMap) known->second.ambiguous = true;
  }, forms);
  forms.clear();
  ForEachFont(keptResources, [&](QPDFObjectHandle font) {
    auto known = maps.find(detail::FontKey(font));
    if (known == maps.end() || known->second.ambiguous || !known->second.map.isStream() ||
        !CodesAlike(known->second.font, font)) {
      return;
    }
    if (!detail::FontCharacters(font).TellsOtherwise(detail::FontCharacters(known->second.font))) return;
    font.replaceKey("/ToUnicode", known->second.map);
  }, forms);
}

// Puts the drawing of the drawn page onto the source page; false, with the reason, when it does not lie on it.
bool MoveDrawing(QPDF& source, QPDFObjectHandle sourcePage, QPDF& drawn, QPDFObjectHandle drawnPage,
                 std::string& reason) {
  QPDFObjectHandle::Rectangle sourceBox, drawnBox;
  int sourceRotation = RotationOf(sourcePage), drawnRotation = RotationOf(drawnPage);
  if (!ReadBox(sourcePage.getKey("/MediaBox"), sourceBox) || !ReadBox(drawnPage.getKey("/MediaBox"), drawnBox) ||
      sourceRotation < 0 || drawnRotation < 0) {
    reason = "a page's boxes or rotation cannot be read";
    return false;
  }
  // The part of the source page's rotation that Ghostscript turned its drawing by; it leaves the rest to its page's
  // own /Rotate. The source page keeps its /Rotate, so the drawing is turned back by that part.
  int rotation = (sourceRotation - drawnRotation + 360) % 360;
  double width = std::fabs(sourceBox.urx - sourceBox.llx), height = std::fabs(sourceBox.ury - sourceBox.lly);
  double drawnWidth = drawnBox.urx - drawnBox.llx, drawnHeight = drawnBox.ury - drawnBox.lly;
  bool turned = rotation == 90 || rotation == 270;
  if (std::fabs(drawnBox.llx) > kBoxTolerance || std::fabs(drawnBox.lly) > kBoxTolerance ||
      std::fabs((turned ? height : width) - drawnWidth) > kBoxTolerance ||
      std::fabs((turned ? width : height) - drawnHeight) > kBoxTolerance) {
    reason = "a page was drawn at another size than the source's";
    return false;
  }

  QPDFObjectHandle contents = QPDFObjectHandle::newArray();
  std::array<double, 6> matrix =
      DrawingToSourceMatrix(rotation, std::min(sourceBox.llx, sourceBox.urx), std::min(sourceBox.lly, sourceBox.ury),
                            drawnWidth, drawnHeight);
  if (matrix != std::array<double, 6>{1, 0, 0, 1, 0, 0}) {
    contents.appendItem(source.makeIndirectObject(QPDFObjectHandle::newStream(&source, MatrixOperator(matrix))));
  }
  QPDFObjectHandle drawnContents = drawnPage.getKey("/Contents");
  if (drawnContents.isStream()) {
    contents.appendItem(CopyIn(source, drawn, drawnContents));
  } else if (drawnContents.isArray()) {
    for (QPDFObjectHandle part : drawnContents.getArrayAsVector()) {
      if (part.isStream()) contents.appendItem(CopyIn(source, drawn, part));
    }
  }
  sourcePage.replaceKey("/Contents", contents);
  QPDFObjectHandle resources = drawnPage.getKey("/Resources");
  QPDFObjectHandle kept =
      resources.isDictionary() ? CopyIn(source, drawn, resources) : QPDFObjectHandle::newDictionary();
  CarryUnicodeMaps(sourcePage.getKey("/Resources"), kept);
  sourcePage.replaceKey("/Resources", kept);
  // The transparency group describes how the drawing is blended, so it is the drawing's own.
  QPDFObjectHandle group = drawnPage.getKey("/Group");
  if (group.isDictionary()) {
    sourcePage.replaceKey("/Group", CopyIn(source, drawn, group));
  } else {
    sourcePage.removeKey("/Group");
  }
  return true;
}

}  // namespace

std::array<double, 6> DrawingToSourceMatrix(int rotation, double sourceLeft, double sourceBottom, double drawnWidth,
                                            double drawnHeight) {
  switch (rotation) {
    case 90:
      return {0, 1, -1, 0, sourceLeft + drawnHeight, sourceBottom};
    case 180:
      return {-1, 0, 0, -1, sourceLeft + drawnWidth, sourceBottom + drawnHeight};
    case 270:
      return {0, -1, 1, 0, sourceLeft, sourceBottom + drawnWidth};
    default:
      return {1, 0, 0, 1, sourceLeft, sourceBottom};
  }
}

PackingResult KeepStructure(const std::string& sourcePath, const std::string& drawnPath, const std::string& outputPath,
                            bool repairs) {
  // The library reports what it cannot do by throwing; this program reports it as a result.
  try {
    QPDF drawn;
    drawn.setSuppressWarnings(true);
    drawn.processFile(drawnPath.c_str());
    if (drawn.anyWarnings()) return {false, "Ghostscript's file needed repairs to be read"};
    QPDF source;
    source.setSuppressWarnings(true);
    source.setAttemptRecovery(repairs);
    source.processFile(sourcePath.c_str());
    // Boxes and rotation that a page inherits from its page tree are read from the page itself.
    source.pushInheritedAttributesToPage();
    drawn.pushInheritedAttributesToPage();
    // A source that needed repairs is taken as readers repair it, as its check took it; only what goes wrong from here
    // on, in the moving and the writing, keeps the file from being written.
    source.getWarnings();
    std::vector<QPDFObjectHandle> sourcePages = source.getAllPages(), drawnPages = drawn.getAllPages();
    if (sourcePages.size() != drawnPages.size()) return {false, "Ghostscript's file has another number of pages"};
    std::string reason;
    for (std::size_t i = 0; i < sourcePages.size(); ++i) {
      if (!MoveDrawing(source, sourcePages[i], drawn, drawnPages[i], reason)) return {false, reason};
    }
    // The written file keeps the source's encryption, with its passwords and permissions.
    return WritePackedPdf(source, outputPath, source.isEncrypted() ? &source : nullptr);
  } catch (const std::exception& error) {
    return {false, error.what()};
  }
}

PackingResult KeepStructureBounded(const std::string& sourcePath, const std::string& drawnPath,
                                   const std::string& outputPath, bool repairs) {
  BoundedResult run = CallBounded(
      [&] {
        // The library takes and gives back memory for every object it reads and writes; with the allocator's small
        // default margin the heap grows and shrinks by the page each time: on a document of 5,000 pages that took 17
        // seconds of processor time instead of 5. A margin of its own for this short-lived child ends that.
        mallopt(M_TOP_PAD, 64 << 20);
        PackingResult result = KeepStructure(sourcePath, drawnPath, outputPath, repairs);
        return (result.ok ? "1" : "0") + result.message;
      },
      kReaderAddressSpace);
  if (run.exitCode == 0 && !run.output.empty()) return {run.output[0] == '1', run.output.substr(1)};
  return {false, !run.started ? std::string(std::strerror(run.error))
                              : "the keeping ended with exit code " + std::to_string(run.exitCode)};
}

}  // namespace zuvola::pdftool
