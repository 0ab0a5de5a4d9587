#include "pdftool/content_check.h"

#include <qpdf/Buffer.hh>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAcroFormDocumentHelper.hh>
#include <qpdf/QPDFEmbeddedFileDocumentHelper.hh>
#include <qpdf/QPDFNameTreeObjectHelper.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <set>
#include <sstream>

#include "pdftool/bounded_process.h"
#include "pdftool/detail/content_scan.h"
#include "pdftool/detail/font_characters.h"

namespace zuvola::pdftool {
namespace {

using detail::ContentUse;

// The annotation subtypes that PDF defines; any other is counted as "Other", so that a document's own text never
// reaches the user's message.
const std::set<std::string>& KnownSubtypes() {
  static const std::set<std::string> known = {
      "Text",      "Link",      "FreeText",  "Line",      "Square",   "Circle",        "Polygon",
      "PolyLine",  "Highlight", "Underline", "Squiggly",  "StrikeOut", "Stamp",        "Caret",
      "Ink",       "Popup",     "FileAttachment", "Sound", "Movie",    "Widget",        "Screen",
      "PrinterMark", "TrapNet", "Watermark", "3D",        "Redact",   "RichMedia",     "Projection"};
  return known;
}

// What the images, forms and fonts of a content stream's resources are, with the forms' own uses summed once per
// form (a form drawn on every page is decoded once).
class ContentReader {
 public:

  ContentUse PageUse(QPDFPageObjectHelper page) {
    Pl_Buffer buffer("page content");
    try {
      page.pipeContents(&buffer);
    } catch (const std::exception&) {
      // A content stream that cannot be decoded draws nothing that a reader could show either.
    }
    std::shared_ptr<Buffer> data = buffer.getBufferSharedPointer();
    std::string_view bytes = data ? std::string_view(reinterpret_cast<const char*>(data->getBuffer()), data->getSize())
                                  : std::string_view();
    return StreamUse(bytes, page.getAttribute("/Resources", false), 0);
  }

 private:
  static constexpr int kDeepestForm = 16;

  ContentUse StreamUse(std::string_view bytes, QPDFObjectHandle resources, int depth) {
    ContentUse use;
    // The font that the text is shown in, and those of the saved graphics states.
    const detail::FontCharacters* shownIn = nullptr;
    std::vector<const detail::FontCharacters*> saved;
    detail::ScanContent(bytes, [&](detail::ContentEvent event, std::string_view name) {
      switch (event) {
        case detail::ContentEvent::kInlineImage:
          ++use.images;
          return;
        case detail::ContentEvent::kSave:
          saved.push_back(shownIn);
          return;
        case detail::ContentEvent::kRestore:
          if (!saved.empty()) {
            shownIn = saved.back();
            saved.pop_back();
          }
          return;
        case detail::ContentEvent::kText:
          if (shownIn) shownIn->Decode(name, [&](char32_t c) { CountCharacter(use.characters, c); });
          return;
        default:
          break;
      }
      if (!resources.isDictionary()) return;
      if (event == detail::ContentEvent::kFont) {
        QPDFObjectHandle font = Resource(resources, "/Font", name);
        shownIn = font.isDictionary() ? &Characters(font) : nullptr;
        if (font.isDictionary() && MapsToUnicode(font)) use.unicodeFonts.insert(detail::FontKey(font));
        return;
      }
      QPDFObjectHandle object = Resource(resources, "/XObject", name);
      if (!object.isStream()) return;
      QPDFObjectHandle dictionary = object.getDict();
      QPDFObjectHandle subtype = dictionary.getKey("/Subtype");
      if (subtype.isNameAndEquals("/Image")) {
        ++use.images;
        if (dictionary.getKey("/SMask").isStream()) ++use.maskedImages;
      } else if (subtype.isNameAndEquals("/Form") && depth < kDeepestForm) {
        Add(use, FormUse(object, resources, depth + 1));
      }
    });
    return use;
  }

  ContentUse FormUse(QPDFObjectHandle form, QPDFObjectHandle outerResources, int depth) {
    QPDFObjGen id = form.getObjGen();
    QPDFObjectHandle resources = form.getDict().getKey("/Resources");
    // A form without resources of its own takes those of what draws it, so its uses are not the same everywhere.
    bool own = resources.isDictionary();
    if (own) {
      auto known = forms_.find(id);
      if (known != forms_.end()) return known->second;
    }
    // A form that draws itself, directly or through others, is followed no further.
    if (!inProgress_.insert(id).second) return {};
    ContentUse use;
    try {
      std::shared_ptr<Buffer> data = form.getStreamData(qpdf_dl_generalized);
      use = StreamUse(std::string_view(reinterpret_cast<const char*>(data->getBuffer()), data->getSize()),
                      own ? resources : outerResources, depth);
    } catch (const std::exception&) {
    }
    inProgress_.erase(id);
    if (own) forms_[id] = use;
    return use;
  }

  // The font's characters, read once per font object.
  const detail::FontCharacters& Characters(QPDFObjectHandle font) {
    if (!font.isIndirect()) return *direct_.emplace_back(std::make_unique<detail::FontCharacters>(font));
    auto known = fonts_.find(font.getObjGen());
    if (known == fonts_.end()) {
      known = fonts_.emplace(font.getObjGen(), std::make_unique<detail::FontCharacters>(font)).first;
    }
    return *known->second;
  }

  // Counts a character that a search or a copy would find: white space and control characters are left out, and a
  // ligature counts as its letters, as a compressor may write either.
  static void CountCharacter(std::map<char32_t, int>& characters, char32_t c) {
    static const std::map<char32_t, const char32_t*> ligatures = {
        {0xFB00, U"ff"}, {0xFB01, U"fi"}, {0xFB02, U"fl"}, {0xFB03, U"ffi"}, {0xFB04, U"ffl"}, {0xFB05, U"st"},
        {0xFB06, U"st"}};
    auto ligature = ligatures.find(c);
    if (ligature != ligatures.end()) {
      for (const char32_t* letter = ligature->second; *letter; ++letter) ++characters[*letter];
      return;
    }
    const bool white = c <= 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0x1680 || (c >= 0x2000 && c <= 0x200B) ||
                       c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
    if (!white) ++characters[c];
  }

  static QPDFObjectHandle Resource(QPDFObjectHandle resources, const char* kind, std::string_view name) {
    QPDFObjectHandle group = resources.getKey(kind);
    if (!group.isDictionary()) return QPDFObjectHandle::newNull();
    return group.getKey("/" + std::string(name));
  }

  // Whether a reader can tell the characters that the font's codes stand for: by the font's Unicode map, or, for a
  // font of one-byte codes, by an encoding that names each code's glyph with the standard glyph names (a compressor
  // may write the one instead of the other). Glyph names that are mere numbers ("g17", "cid42") tell nothing.
  static bool MapsToUnicode(QPDFObjectHandle font) {
    if (font.getKey("/ToUnicode").isStream()) return true;
    QPDFObjectHandle subtype = font.getKey("/Subtype");
    if (!subtype.isName() || subtype.getName() == "/Type0" || subtype.getName() == "/Type3") return false;
    QPDFObjectHandle encoding = font.getKey("/Encoding");
    if (encoding.isName()) return true;
    if (!encoding.isDictionary()) return false;
    QPDFObjectHandle differences = encoding.getKey("/Differences");
    if (!differences.isArray()) return encoding.getKey("/BaseEncoding").isName();
    for (QPDFObjectHandle item : differences.aitems()) {
      if (item.isName() && !StandardGlyphName(item.getName())) return false;
    }
    return true;
  }

  static bool StandardGlyphName(const std::string& name) {
    std::size_t digits = name.find_first_of("0123456789");
    if (digits == std::string::npos) return true;
    if (name.find_first_not_of("0123456789", digits) != std::string::npos) return true;
    const std::string prefix = name.substr(1, digits - 1);
    return !(prefix.empty() || prefix == "g" || prefix == "G" || prefix == "glyph" || prefix == "cid" ||
             prefix == "index" || prefix == "c");
  }

  static void Add(ContentUse& into, const ContentUse& from) {
    into.images += from.images;
    into.maskedImages += from.maskedImages;
    into.unicodeFonts.insert(from.unicodeFonts.begin(), from.unicodeFonts.end());
    for (const auto& [c, count] : from.characters) into.characters[c] += count;
  }

  std::map<QPDFObjGen, ContentUse> forms_;
  std::map<QPDFObjGen, std::unique_ptr<detail::FontCharacters>> fonts_;
  std::vector<std::unique_ptr<detail::FontCharacters>> direct_;
  std::set<QPDFObjGen> inProgress_;
};

// The rectangle's four numbers, or none when it is no rectangle.
bool Rectangle(QPDFObjectHandle box, double (&r)[4]) {
  if (!box.isArray() || box.getArrayNItems() != 4) return false;
  for (int i = 0; i < 4; ++i) {
    QPDFObjectHandle n = box.getArrayItem(i);
    if (!n.isNumber()) return false;
    r[i] = n.getNumericValue();
  }
  if (r[0] > r[2]) std::swap(r[0], r[2]);
  if (r[1] > r[3]) std::swap(r[1], r[3]);
  return true;
}

void PageArea(QPDFPageObjectHelper page, PageContent& content) {
  double media[4] = {0, 0, 612, 792}, crop[4];
  Rectangle(page.getAttribute("/MediaBox", false), media);
  if (Rectangle(page.getAttribute("/CropBox", false), crop)) {
    for (int i = 0; i < 2; ++i) crop[i] = std::max(crop[i], media[i]);
    for (int i = 2; i < 4; ++i) crop[i] = std::min(crop[i], media[i]);
    if (crop[2] > crop[0] && crop[3] > crop[1]) std::copy(crop, crop + 4, media);
  }
  content.width = media[2] - media[0];
  content.height = media[3] - media[1];
  QPDFObjectHandle rotate = page.getAttribute("/Rotate", false);
  long long turns = rotate.isInteger() ? rotate.getIntValue() / 90 : 0;
  if (((turns % 4) + 4) % 2 == 1) std::swap(content.width, content.height);
}

class TargetResolver {
 public:
  TargetResolver(QPDF& pdf, const std::set<QPDFObjGen>& pages) : pages_(pages) {
    QPDFObjectHandle root = pdf.getRoot();
    dests_ = root.getKey("/Dests");
    QPDFObjectHandle names = root.getKey("/Names");
    if (names.isDictionary() && names.getKey("/Dests").isDictionary()) {
      tree_ = std::make_unique<QPDFNameTreeObjectHelper>(names.getKey("/Dests"), pdf);
    }
  }

  // Whether the destination (an array, a name or a string naming one) is a page of the document.
  bool ReachesPage(QPDFObjectHandle destination) {
    if (destination.isName() && dests_.isDictionary()) {
      destination = dests_.getKey(destination.getName());
    } else if (destination.isString() && tree_) {
      QPDFObjectHandle found;
      if (!tree_->findObject(destination.getUTF8Value(), found)) return false;
      destination = found;
    }
    if (destination.isDictionary()) destination = destination.getKey("/D");
    if (!destination.isArray() || destination.getArrayNItems() == 0) return false;
    QPDFObjectHandle page = destination.getArrayItem(0);
    return page.isIndirect() && pages_.count(page.getObjGen()) > 0;
  }

  // Whether the annotation or outline item leads somewhere: a page of the document or a web address.
  bool Reaches(QPDFObjectHandle item) {
    QPDFObjectHandle action = item.getKey("/A");
    if (!action.isDictionary()) return ReachesPage(item.getKey("/Dest"));
    QPDFObjectHandle kind = action.getKey("/S");
    if (kind.isNameAndEquals("/URI")) return action.getKey("/URI").isString();
    if (kind.isNameAndEquals("/GoTo")) return ReachesPage(action.getKey("/D"));
    return false;
  }

 private:
  const std::set<QPDFObjGen>& pages_;
  QPDFObjectHandle dests_;
  std::unique_ptr<QPDFNameTreeObjectHelper> tree_;
};

// Outline items, each counted once however the outline's links run (a damaged outline may loop).
int CountBookmarks(QPDF& pdf) {
  QPDFObjectHandle outlines = pdf.getRoot().getKey("/Outlines");
  if (!outlines.isDictionary()) return 0;
  std::set<QPDFObjGen> seen;
  std::vector<QPDFObjectHandle> pending = {outlines.getKey("/First")};
  int count = 0;
  while (!pending.empty()) {
    QPDFObjectHandle item = pending.back();
    pending.pop_back();
    while (item.isDictionary() && (!item.isIndirect() || seen.insert(item.getObjGen()).second)) {
      ++count;
      pending.push_back(item.getKey("/First"));
      item = item.getKey("/Next");
    }
  }
  return count;
}

void Report(std::vector<std::string>& lost, const char* what, int count, const std::vector<int>& pages) {
  if (count <= 0) return;
  std::string text = std::to_string(count) + " " + what;
  if (!pages.empty()) {
    text += "（第 ";
    for (std::size_t i = 0; i < pages.size() && i < 5; ++i) text += (i ? "、" : "") + std::to_string(pages[i]);
    text += pages.size() > 5 ? " 页等）" : " 页）";
  }
  lost.push_back(text);
}

const char* SubtypeName(const std::string& subtype) {
  static const std::map<std::string, const char*> names = {
      {"Link", "个链接注释"},        {"Widget", "个表单控件"},    {"FileAttachment", "个附件注释"},
      {"Text", "个文字注释"},        {"FreeText", "个文本框注释"}, {"Popup", "个弹出注释"},
      {"RichMedia", "个多媒体注释"}, {"Screen", "个屏幕（媒体）注释"}, {"Movie", "个影片注释"},
      {"Sound", "个声音注释"},       {"3D", "个三维注释"},        {"Stamp", "个图章注释"}};
  auto found = names.find(subtype);
  return found == names.end() ? "个其他注释" : found->second;
}

}  // namespace

DocumentContent ReadDocumentContent(const std::string& path, bool repairs) {
  DocumentContent content;
  // The library reports what it cannot do by throwing; this program reports it as a result.
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.setAttemptRecovery(repairs);
    pdf.processFile(path.c_str());
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
    std::set<QPDFObjGen> pageIds;
    for (QPDFPageObjectHelper& page : pages) pageIds.insert(page.getObjectHandle().getObjGen());
    ContentReader reader;
    TargetResolver targets(pdf, pageIds);
    for (QPDFPageObjectHelper& page : pages) {
      PageContent& counted = content.pages.emplace_back();
      ContentUse use = reader.PageUse(page);
      counted.images = use.images;
      counted.maskedImages = use.maskedImages;
      counted.unicodeFonts = static_cast<int>(use.unicodeFonts.size());
      counted.characters = std::move(use.characters);
      PageArea(page, counted);
      QPDFObjectHandle annotations = page.getObjectHandle().getKey("/Annots");
      if (!annotations.isArray()) continue;
      for (QPDFObjectHandle annotation : annotations.aitems()) {
        if (!annotation.isDictionary()) continue;
        QPDFObjectHandle subtype = annotation.getKey("/Subtype");
        std::string name = subtype.isName() ? subtype.getName().substr(1) : "";
        ++counted.annotations[KnownSubtypes().count(name) ? name : "Other"];
        if (name == "Link" && targets.Reaches(annotation)) ++counted.links;
      }
    }
    content.bookmarks = CountBookmarks(pdf);
    content.fields = static_cast<int>(QPDFAcroFormDocumentHelper(pdf).getFormFields().size());
    content.attachments = static_cast<int>(QPDFEmbeddedFileDocumentHelper(pdf).getEmbeddedFiles().size());
    content.read = true;
  } catch (const std::exception& error) {
    content = {};
    content.message = error.what();
  }
  return content;
}

std::string SerializeContent(const DocumentContent& content) {
  std::ostringstream out;
  out << content.read << ' ' << content.pages.size() << ' ' << content.bookmarks << ' ' << content.fields << ' '
      << content.attachments << '\n';
  out.precision(10);
  for (const PageContent& page : content.pages) {
    out << page.images << ' ' << page.maskedImages << ' ' << page.links << ' ' << page.unicodeFonts << ' '
        << page.width << ' ' << page.height << ' ' << page.annotations.size();
    for (const auto& [subtype, count] : page.annotations) out << ' ' << subtype << ' ' << count;
    out << ' ' << page.characters.size();
    for (const auto& [c, count] : page.characters) out << ' ' << static_cast<std::uint32_t>(c) << ' ' << count;
    out << '\n';
  }
  out << content.message;
  return out.str();
}

DocumentContent ParseContent(const std::string& text) {
  std::istringstream in(text);
  DocumentContent content;
  std::size_t pages = 0;
  if (!(in >> content.read >> pages >> content.bookmarks >> content.fields >> content.attachments)) return {};
  for (std::size_t i = 0; i < pages; ++i) {
    PageContent page;
    std::size_t subtypes = 0;
    if (!(in >> page.images >> page.maskedImages >> page.links >> page.unicodeFonts >> page.width >> page.height >>
          subtypes)) {
      return {};
    }
    for (std::size_t s = 0; s < subtypes; ++s) {
      std::string subtype;
      int count = 0;
      if (!(in >> subtype >> count)) return {};
      page.annotations[subtype] = count;
    }
    std::size_t characters = 0;
    if (!(in >> characters)) return {};
    for (std::size_t k = 0; k < characters; ++k) {
      std::uint32_t c = 0;
      int count = 0;
      if (!(in >> c >> count)) return {};
      page.characters[static_cast<char32_t>(c)] = count;
    }
    content.pages.push_back(std::move(page));
  }
  in.get();
  std::getline(in, content.message, '\0');
  return content;
}

DocumentContent ReadDocumentContentBounded(const std::string& path, bool repairs, int cpuSeconds) {
  BoundedResult run = CallBounded([&] { return SerializeContent(ReadDocumentContent(path, repairs)); },
                                  kReaderAddressSpace, cpuSeconds);
  if (run.exitCode == 0) {
    DocumentContent content = ParseContent(run.output);
    if (content.read || !content.message.empty()) return content;
  }
  DocumentContent content;
  content.tooLarge = run.exitCode == kOutOfMemoryExitCode;
  content.message = !run.started ? std::string(std::strerror(run.error))
                                 : "the reading ended with exit code " + std::to_string(run.exitCode);
  return content;
}

std::vector<std::string> LostContent(const DocumentContent& source, const DocumentContent& output) {
  std::vector<std::string> lost;
  if (source.pages.size() > output.pages.size()) {
    Report(lost, "页", static_cast<int>(source.pages.size() - output.pages.size()), {});
  }
  struct Tally {
    int count = 0;
    std::vector<int> pages;
    void Add(int less, int page) {
      if (less <= 0) return;
      count += less;
      pages.push_back(page);
    }
  } images, masks, links, unicode, text, area;
  std::map<std::string, Tally> annotations;
  for (std::size_t i = 0; i < source.pages.size() && i < output.pages.size(); ++i) {
    const PageContent& from = source.pages[i];
    const PageContent& to = output.pages[i];
    const int page = static_cast<int>(i + 1);
    images.Add(from.images - to.images, page);
    masks.Add(from.maskedImages - to.maskedImages, page);
    links.Add(from.links - to.links, page);
    unicode.Add(from.unicodeFonts - to.unicodeFonts, page);
    // A character that the page no longer shows at all is lost to a search; fewer of one that it still shows are
    // not counted, since a compressor leaves out the glyphs that lie outside the page, which readers pass over too.
    int lostCharacters = 0;
    for (const auto& [c, count] : from.characters) {
      if (to.characters.count(c) == 0) lostCharacters += count;
    }
    text.Add(lostCharacters, page);
    // Boxes are written again with rounded numbers; a point and a half is less than a reader can show.
    area.Add(std::fabs(from.width - to.width) > 1.5 || std::fabs(from.height - to.height) > 1.5, page);
    for (const auto& [subtype, count] : from.annotations) {
      auto kept = to.annotations.find(subtype);
      annotations[subtype].Add(count - (kept == to.annotations.end() ? 0 : kept->second), page);
    }
  }
  Report(lost, "张图片", images.count, images.pages);
  Report(lost, "张图片的透明蒙版", masks.count, masks.pages);
  Report(lost, "个有目标的链接", links.count, links.pages);
  Report(lost, "种字体的 Unicode 映射（文字将无法搜索和复制）", unicode.count, unicode.pages);
  Report(lost, "个字符（文字将无法正确搜索和复制）", text.count, text.pages);
  Report(lost, "页的页面尺寸或方向", area.count, area.pages);
  for (const auto& [subtype, tally] : annotations) Report(lost, SubtypeName(subtype), tally.count, tally.pages);
  Report(lost, "个书签", source.bookmarks - output.bookmarks, {});
  Report(lost, "个表单域", source.fields - output.fields, {});
  Report(lost, "个附件", source.attachments - output.attachments, {});
  return lost;
}

std::string ContentLossWarning(const std::string& sourcePath, const std::string& outputPath, bool sourceRepairs,
                               int cpuSeconds) {
  const DocumentContent source = ReadDocumentContentBounded(sourcePath, sourceRepairs, cpuSeconds);
  if (!source.read) return "无法读取源文件的内容以核对压缩结果";
  // The output is written by this program's own steps and needs no repair; one that does is not what it seems.
  const DocumentContent output = ReadDocumentContentBounded(outputPath, false, cpuSeconds);
  if (!output.read) return "无法读取压缩后的文件以核对其内容";
  std::string lines;
  for (const std::string& item : LostContent(source, output)) lines += (lines.empty() ? "" : "、") + item;
  return lines.empty() ? "" : "压缩后的文件会丢失：" + lines;
}

}  // namespace zuvola::pdftool
