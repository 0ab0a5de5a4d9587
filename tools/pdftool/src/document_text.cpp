#include "pdftool/document_text.h"

#include <qpdf/Buffer.hh>
#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFTokenizer.hh>

#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace zuvola::pdftool {
namespace {

bool HasLineBreak(const std::string& text) { return text.find('\n') != std::string::npos; }

// The names of a direct object and of the direct objects in it, keys included; objects that it refers to are looked at
// on their own.
bool NamesHoldLineBreaks(QPDFObjectHandle object) {
  if (object.isName()) return HasLineBreak(object.getName());
  if (object.isArray()) {
    for (QPDFObjectHandle item : object.getArrayAsVector()) {
      if (!item.isIndirect() && NamesHoldLineBreaks(item)) return true;
    }
    return false;
  }
  if (object.isStream()) object = object.getDict();
  if (!object.isDictionary()) return false;
  for (auto& [key, value] : object.getDictAsMap()) {
    if (HasLineBreak(key) || (!value.isIndirect() && NamesHoldLineBreaks(value))) return true;
  }
  return false;
}

// The names in a content stream, which may name a resource that no dictionary holds, as a font that the page selects
// without defining it. A stream that cannot be decoded is drawn by no one and holds nothing to print.
bool ContentNamesHoldLineBreaks(QPDFObjectHandle stream) {
  std::shared_ptr<Buffer> data;
  try {
    data = stream.getStreamData(qpdf_dl_generalized);
  } catch (const std::exception&) {
    return false;
  }
  auto input = std::make_shared<BufferInputSource>("content", data.get());
  QPDFTokenizer tokenizer;
  tokenizer.allowEOF();
  while (true) {
    QPDFTokenizer::Token token = tokenizer.readToken(input, "content", true);
    switch (token.getType()) {
      case QPDFTokenizer::tt_eof:
        return false;
      case QPDFTokenizer::tt_name:
        // The value has its escapes ("#0A") undone; the raw text is looked at too, whatever the library's version.
        if (HasLineBreak(token.getValue()) || token.getRawValue().find("#0A") != std::string::npos ||
            token.getRawValue().find("#0a") != std::string::npos) {
          return true;
        }
        break;
      case QPDFTokenizer::tt_word:
        // An inline image's data is no text: it is skipped up to its end.
        if (token.getValue() == "ID") {
          char next;
          input->read(&next, 1);
          tokenizer.expectInlineImage(input);
        }
        break;
      default:
        break;
    }
  }
}

// Streams whose data is content drawn with names of resources: forms, tiling patterns, and a page's contents or a
// glyph's procedure, which only the objects that refer to them tell apart.
bool IsContent(QPDFObjectHandle stream) {
  QPDFObjectHandle dictionary = stream.getDict();
  return dictionary.getKey("/Subtype").isNameAndEquals("/Form") || dictionary.getKey("/PatternType").isInteger();
}

}  // namespace

bool HoldsLineBreaksThatGhostscriptWouldPrint(QPDF& pdf) {
  QPDFObjectHandle info = pdf.getTrailer().getKey("/Info");
  if (info.isDictionary()) {
    for (auto& [key, value] : info.getDictAsMap()) {
      if (value.isString() && (HasLineBreak(value.getStringValue()) || HasLineBreak(value.getUTF8Value()))) {
        return true;
      }
    }
  }
  std::vector<QPDFObjectHandle> contents;
  for (QPDFObjectHandle object : pdf.getAllObjects()) {
    if (NamesHoldLineBreaks(object)) return true;
    if (object.isStream() && IsContent(object)) contents.push_back(object);
    if (!object.isDictionary()) continue;
    // A Type 3 font's glyph procedures.
    QPDFObjectHandle procedures = object.getKey("/CharProcs");
    if (procedures.isDictionary()) {
      for (auto& [name, procedure] : procedures.getDictAsMap()) {
        if (procedure.isStream()) contents.push_back(procedure);
      }
    }
  }
  // A page's contents, one stream or an array of them.
  for (QPDFObjectHandle page : pdf.getAllPages()) {
    QPDFObjectHandle pageContents = page.getKey("/Contents");
    if (pageContents.isStream()) contents.push_back(pageContents);
    if (!pageContents.isArray()) continue;
    for (QPDFObjectHandle part : pageContents.getArrayAsVector()) {
      if (part.isStream()) contents.push_back(part);
    }
  }
  for (QPDFObjectHandle stream : contents) {
    if (ContentNamesHoldLineBreaks(stream)) return true;
  }
  return false;
}

}  // namespace zuvola::pdftool
