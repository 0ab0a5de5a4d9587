#include "pdftool/structure_keeping.h"

#include <malloc.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <vector>

#include "pdftool/bounded_process.h"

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
  sourcePage.replaceKey("/Resources", resources.isDictionary() ? CopyIn(source, drawn, resources)
                                                               : QPDFObjectHandle::newDictionary());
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
