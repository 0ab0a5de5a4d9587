// Keeping what a PDF document holds besides its drawing (bookmarks, links, form fields, attachments, annotations) in
// the file that Ghostscript draws anew: Ghostscript's file gives the pages' drawing, the source gives the rest.
#pragma once

#include <array>
#include <string>

#include "pdftool/pdf_packing.h"

namespace zuvola::pdftool {

// The matrix (a b c d e f, as the PDF operator cm takes it) that maps the coordinates of Ghostscript's page onto the
// source page's own: Ghostscript moves the page's origin to the corner of its media box and turns the drawing by the
// page's rotation, leaving its page unrotated. rotation is the part of the source page's /Rotate (a multiple of 90)
// that Ghostscript turned the drawing by,
// sourceLeft/sourceBottom its media box's lower left corner, drawnWidth/drawnHeight the size of Ghostscript's page.
std::array<double, 6> DrawingToSourceMatrix(int rotation, double sourceLeft, double sourceBottom, double drawnWidth,
                                            double drawnHeight);

// Ghostscript is to draw each page as it stands (-dAutoRotatePages=/None) and without its annotations
// (-dShowAnnots=false), since they are carried over as they are and would otherwise show twice.
//
// Writes into outputPath (an existing file, which is overwritten) the source document with every page's drawing
// (its content and resources, and its transparency group) taken from the page of the same position in Ghostscript's
// file, moved back into the source page's coordinates; everything else stays the source's: its catalogue with the
// bookmarks, named destinations, attachments and form, each page object with its annotations, boxes and rotation, so
// that every link, destination and field that names a page still names it. The file is written with object streams
// and compressed streams as PackPdf writes, and keeps the source's encryption. Not done, and reported as not ok, when
// the two documents differ in their number of pages, when a page's drawing does not lie on the source page as
// Ghostscript places it (a media box of another size, a rotation that is no multiple of 90), or when Ghostscript's
// file needed repairs. The source is repaired as readers repair it only when repairs is true.
PackingResult KeepStructure(const std::string& sourcePath, const std::string& drawnPath, const std::string& outputPath,
                            bool repairs = true);

// KeepStructure in a child process whose address space is bounded, as PackPdfBounded.
PackingResult KeepStructureBounded(const std::string& sourcePath, const std::string& drawnPath,
                                   const std::string& outputPath, bool repairs = true);

}  // namespace zuvola::pdftool
