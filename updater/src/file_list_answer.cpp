#include "detail/file_list_answer.h"

#include <algorithm>
#include <optional>
#include <string>
#include <type_traits>

#include "detail/json_document.h"

namespace zuvola::detail {
namespace {

// What the reader is inside of.
enum class Level {
  // The root object: only the kept members and the list are looked at.
  kRoot,
  // A value that nothing reads: passed over without being stored.
  kSkipped,
  // The list of files.
  kList,
  // One element of the list that is an object.
  kEntry,
};

// The place that the next value read goes to.
enum class Destination { kRoot, kKept, kList, kListElement, kEntryField, kNowhere };

// The entry's field that a key names.
enum class Field { kNone, kPathName, kUrl, kMd5 };

class FileListAnswerReader final : public nlohmann::json_sax<Json> {
 public:
  FileListAnswerReader(const std::vector<std::string_view>& kept, std::string_view listName)
      : kept_(kept), listName_(listName) {}

  std::optional<Json>& Root() { return root_; }
  std::vector<ServerFileEntry>& Listed() { return listed_; }

  bool null() override { return Scalar(nullptr); }
  bool boolean(bool value) override { return Scalar(value); }
  bool number_integer(number_integer_t value) override { return Scalar(static_cast<double>(value)); }
  bool number_unsigned(number_unsigned_t value) override { return Scalar(static_cast<double>(value)); }
  bool number_float(number_float_t value, const string_t&) override { return Scalar(value); }
  bool string(string_t& value) override { return Scalar(std::move(value)); }
  // Binary values do not occur in JSON text.
  bool binary(binary_t&) override { return true; }

  bool start_object(std::size_t) override { return Open(false); }
  bool start_array(std::size_t) override { return Open(true); }
  bool end_object() override { return Close(); }
  bool end_array() override { return Close(); }

  bool key(string_t& name) override {
    // The names inside a value that is passed over are not needed, and not kept.
    if (levels_.back().level != Level::kSkipped) key_ = std::move(name);
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  struct Frame {
    Level level;
    // The root object, which the kept members go into; nullptr elsewhere.
    Json* container;
  };

  Destination Next() const {
    if (levels_.empty()) return Destination::kRoot;
    switch (levels_.back().level) {
      case Level::kRoot:
        if (key_ == listName_) return Destination::kList;
        return std::find(kept_.begin(), kept_.end(), key_) != kept_.end() ? Destination::kKept : Destination::kNowhere;
      case Level::kList:
        return Destination::kListElement;
      case Level::kEntry:
        return FieldOf(key_) != Field::kNone ? Destination::kEntryField : Destination::kNowhere;
      case Level::kSkipped:
        break;
    }
    return Destination::kNowhere;
  }

  static Field FieldOf(std::string_view name) {
    if (name == "pathName") return Field::kPathName;
    if (name == "url") return Field::kUrl;
    if (name == "md5") return Field::kMd5;
    return Field::kNone;
  }

  // A kept member of the root object, put into the document.
  void Keep(Json value) {
    // A name that comes again replaces the earlier value, as the parser's own document does.
    (*levels_.back().container)[key_] = std::move(value);
  }

  // The field of the entry being read := text, the value as JsonObjectGetText gives it; isText tells whether the
  // value was a text.
  void SetField(std::string text, bool isText) {
    switch (FieldOf(key_)) {
      case Field::kPathName:
        entry_.pathName = std::move(text);
        pathNameIsText_ = isText;
        break;
      case Field::kUrl:
        entry_.url = std::move(text);
        break;
      case Field::kMd5:
        entry_.md5 = std::move(text);
        break;
      case Field::kNone:
        break;
    }
  }

  // A value that is no container. Numbers come as doubles and take the document's form of a number.
  template <typename Value>
  bool Scalar(Value&& value) {
    switch (Next()) {
      case Destination::kRoot:
        root_ = AsJson(std::forward<Value>(value));
        break;
      case Destination::kKept:
        Keep(AsJson(std::forward<Value>(value)));
        break;
      case Destination::kList:
        // A later "list" replaces an earlier one, and one that is no array holds no entries.
        listed_.clear();
        break;
      case Destination::kEntryField:
        if constexpr (std::is_same_v<std::decay_t<Value>, std::string>) {
          // A path that holds a zero byte names no file: cut at the zero it would name another one (the part
          // before it), so its entry is dropped. The other texts end at their first zero byte, as every program
          // text does.
          bool holdsZero = value.find('\0') != std::string::npos;
          value.resize(std::min(value.size(), value.find('\0')));
          SetField(std::move(value), !(holdsZero && FieldOf(key_) == Field::kPathName));
        } else if constexpr (std::is_same_v<std::decay_t<Value>, std::nullptr_t>) {
          SetField("", false);
        } else {
          SetField(CompactText(AsJson(value)), false);
        }
        break;
      case Destination::kListElement:
      case Destination::kNowhere:
        break;
    }
    return true;
  }

  template <typename Value>
  static Json AsJson(Value&& value) {
    if constexpr (std::is_same_v<std::decay_t<Value>, double>) {
      return NormalizedNumber(value);
    } else {
      return Json(std::forward<Value>(value));
    }
  }

  // A container begins; only the root is made.
  bool Open(bool array) {
    switch (Next()) {
      case Destination::kRoot:
        root_ = array ? Json::array() : Json::object();
        // The elements of a root array are read by nobody.
        levels_.push_back({array ? Level::kSkipped : Level::kRoot, &*root_});
        break;
      case Destination::kKept:
        // The kept members are read as texts and numbers only, so a container in their place is passed over as
        // it is read, as the list's junk is, and kept as null (no text): built as a tree, a capped answer of
        // empty objects would cost many times its size.
        Keep(Json(nullptr));
        levels_.push_back({Level::kSkipped, nullptr});
        break;
      case Destination::kList:
        listed_.clear();
        levels_.push_back({array ? Level::kList : Level::kSkipped, nullptr});
        break;
      case Destination::kListElement:
        if (array) {
          levels_.push_back({Level::kSkipped, nullptr});
        } else {
          entry_ = {};
          pathNameIsText_ = false;
          levels_.push_back({Level::kEntry, nullptr});
        }
        break;
      case Destination::kEntryField:
        // An object or an array names nothing that an entry needs, and is not kept.
        SetField("", false);
        levels_.push_back({Level::kSkipped, nullptr});
        break;
      case Destination::kNowhere:
        levels_.push_back({Level::kSkipped, nullptr});
        break;
    }
    return true;
  }

  bool Close() {
    // Only an entry whose path is a text can name a file; any other is dropped here and costs nothing later.
    if (levels_.back().level == Level::kEntry && pathNameIsText_) listed_.push_back(std::move(entry_));
    levels_.pop_back();
    return true;
  }

  const std::vector<std::string_view>& kept_;
  std::string_view listName_;
  std::optional<Json> root_;
  std::vector<Frame> levels_;
  std::string key_;
  std::vector<ServerFileEntry> listed_;
  ServerFileEntry entry_;
  bool pathNameIsText_ = false;
};

}  // namespace

bool ReadFileListAnswer(std::string_view text, const std::vector<std::string_view>& kept, std::string_view listName,
                        JsonObject& answer, std::vector<ServerFileEntry>& entries) {
  JsonObjectCreate(answer);
  FileListAnswerReader reader(kept, listName);
  if (!MayBeParsed(text) || !Json::sax_parse(text.begin(), text.end(), &reader) || !reader.Root() ||
      reader.Root()->is_null()) {
    answer.document->root.reset();
    return false;
  }
  answer.document->root = std::move(*reader.Root());
  entries = std::move(reader.Listed());
  return true;
}

}  // namespace zuvola::detail
