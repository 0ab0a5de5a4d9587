#include "pdftool/pdf_packing.h"

#include <qpdf/Pl_Flate.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>

namespace zuvola::pdftool {

PackingResult PackPdf(const std::string& inputPath, const std::string& outputPath) {
  // The library reports what it cannot do by throwing; this program reports it as a result.
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processFile(inputPath.c_str());
    if (pdf.anyWarnings()) return {false, "the file needed repairs to be read"};

    Pl_Flate::setCompressionLevel(9);
    QPDFWriter writer(pdf, outputPath.c_str());
    writer.setObjectStreamMode(qpdf_o_generate);
    writer.setCompressStreams(true);
    // Only the general-purpose filters are undone, so that their data can be compressed again; pictures stay in
    // their own formats (JPEG data is never decoded and encoded again).
    writer.setDecodeLevel(qpdf_dl_generalized);
    writer.setRecompressFlate(true);
    writer.write();
    if (pdf.anyWarnings()) return {false, "the file's objects could not all be written again"};
    return {true, {}};
  } catch (const std::exception& error) {
    return {false, error.what()};
  }
}

}  // namespace zuvola::pdftool
