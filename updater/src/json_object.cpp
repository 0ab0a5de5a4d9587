/*
 * Keeps a JSON document behind a shared pointer, and reads and writes its values by path texts
 * such as "list[2].url". ParsePath splits a path into member and index steps, and Find walks those
 * steps from the root. The setters write through WriteAt, which fills a member or element of a
 * container that already exists and never builds missing ones. Parsing is strict. Texts starting
 * with a byte-order mark, or nesting deeper than kMaxJsonNesting, are refused before the parser
 * runs, and every number in the result is normalized. The object getters return a separate
 * document that holds a copy of the value found.
 */
#include "updater/json_object.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>

#include "detail/json_document.h"
#include "updater/charset.h"

namespace zuvola {
namespace detail {

// Whole finite numbers under 1e15 in magnitude become integers, e.g. 3.0 → 3, which dumps as "3".
// Values like 3.5, 1e15 or infinity stay doubles; the bound keeps the cast within the int64 range.
Json NormalizedNumber(double value) {
  if (std::isfinite(value) && std::fabs(value) < 1e15 && std::trunc(value) == value) {
    return Json(static_cast<std::int64_t>(value));
  }
  return Json(value);
}

namespace {

// True when the brackets of the text (outside strings) nest no deeper than the limit.
bool NestingWithinLimit(std::string_view text) {
  int depth = 0;
  bool inString = false;
  bool escaped = false;
  for (char c : text) {
    // Inside a string only the escape state and the closing quote matter, so an escaped quote does
    // not end it and brackets in text like "a\"[" are not counted.
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxJsonNesting) return false;
    } else if (c == ']' || c == '}') {
      // Closers lower the depth without a check; only depth is limited here, and bracket order is
      // left to the parser.
      --depth;
    }
  }
  return true;
}

// Brings every number below value into the document's form. The depth is bounded by the nesting limit.
void NormalizeNumbers(Json& value) {
  if (value.is_number()) {
    value = NormalizedNumber(value.get<double>());
  } else if (value.is_structured()) {
    for (Json& element : value) NormalizeNumbers(element);
  }
}

}  // namespace

bool MayBeParsed(std::string_view text) {
  // A byte-order mark is something before the value, which the grammar does not allow.
  return text.substr(0, 3) != "\xEF\xBB\xBF" && NestingWithinLimit(text);
}

std::optional<Json> ParseJsonStrictly(std::string_view text) {
  if (!MayBeParsed(text)) return std::nullopt;
  // The numbers are brought into form after the parse, in one walk over the document: a parse with a routine
  // called for every value looks through a whole array again at the end of each object in it, so a long list
  // would take time that grows with the square of its length.
  Json value = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false,
                           /*ignore_comments=*/false);
  // With exceptions off, a syntax error comes back as a discarded value instead of a throw.
  if (value.is_discarded()) return std::nullopt;
  NormalizeNumbers(value);
  return value;
}

// Indent -1 writes no whitespace. With ensure_ascii false, non-ASCII text stays as UTF-8, and the
// replace handler substitutes invalid UTF-8 instead of throwing.
std::string CompactText(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace detail

namespace {

using detail::Json;
using detail::JsonDocument;

// One step of a path: an array index when isIndex, otherwise a member name.
struct PathStep {
  bool isIndex = false;
  std::string name;
  std::size_t index = 0;
};

// Splits a path into its steps; nothing when the path is malformed.
std::optional<std::vector<PathStep>> ParsePath(std::string_view path) {
  std::vector<PathStep> steps;
  std::size_t i = 0;
  while (i < path.size()) {
    PathStep step;
    if (path[i] == '[') {
      std::size_t close = path.find(']', i);
      // An index needs one to nine digits between the brackets, so "[]", "[x]", ten digits or an
      // unclosed "[" make the path malformed; nine digits stay below 10^9.
      if (close == std::string_view::npos || close == i + 1 || close - i - 1 > 9) return std::nullopt;
      for (std::size_t k = i + 1; k < close; ++k) {
        if (path[k] < '0' || path[k] > '9') return std::nullopt;
        step.index = step.index * 10 + static_cast<std::size_t>(path[k] - '0');
      }
      step.isIndex = true;
      i = close + 1;
    } else {
      // A leading dot is skipped, so "list[0].url" gives list, [0], url. "a..b" is malformed,
      // since the second dot leaves an empty name. An empty path gives no steps and addresses the
      // root.
      if (path[i] == '.') ++i;
      std::size_t end = path.find_first_of(".[", i);
      if (end == std::string_view::npos) end = path.size();
      if (end == i) return std::nullopt;
      step.name = std::string(path.substr(i, end - i));
      i = end;
    }
    steps.push_back(std::move(step));
  }
  return steps;
}

// Never inserts: a missing input, the wrong kind of container, an absent member or an index past
// the end gives nullptr.
const Json* Step(const Json* value, const PathStep& step) {
  if (value == nullptr) return nullptr;
  if (step.isIndex) {
    if (!value->is_array() || step.index >= value->size()) return nullptr;
    return &(*value)[step.index];
  }
  if (!value->is_object()) return nullptr;
  auto it = value->find(step.name);
  return it == value->end() ? nullptr : &*it;
}

// Walks only the first count steps, so WriteAt can stop at the parent of the last step.
const Json* Find(const JsonDocument* document, const std::vector<PathStep>& steps, std::size_t count) {
  // A document without a root, as after a failed parse, finds nothing, not even for the empty
  // path.
  if (document == nullptr || !document->root) return nullptr;
  const Json* value = &*document->root;
  for (std::size_t i = 0; i < count && value != nullptr; ++i) value = Step(value, steps[i]);
  return value;
}

// The value at path, or nullptr when it is missing.
const Json* Find(const JsonObject& json, std::string_view path) {
  auto steps = ParsePath(path);
  if (!steps) return nullptr;
  return Find(json.document.get(), *steps, steps->size());
}

// The cast drops only the const that the shared lookup added; json itself is writable here.
Json* FindMutable(JsonObject& json, std::string_view path) {
  return const_cast<Json*>(Find(static_cast<const JsonObject&>(json), path));
}

// Writes value at a non-empty path: a member of the object or an existing element of the array that the rest of
// the path addresses. False when that container is missing or of the other kind.
bool WriteAt(JsonObject& json, std::string_view path, Json value) {
  auto steps = ParsePath(path);
  if (!steps || steps->empty()) return false;
  Json* parent = const_cast<Json*>(Find(json.document.get(), *steps, steps->size() - 1));
  if (parent == nullptr) return false;
  const PathStep& last = steps->back();
  if (last.isIndex) {
    if (!parent->is_array() || last.index >= parent->size()) return false;
    (*parent)[last.index] = std::move(value);
    return true;
  }
  // Assigning by name adds the member when it is absent and replaces it otherwise; arrays are
  // never lengthened here.
  if (!parent->is_object()) return false;
  (*parent)[last.name] = std::move(value);
  return true;
}

// A text value as the document keeps it: valid UTF-8.
Json TextValue(std::string_view text) { return Json(ValidProgramText(text)); }

// The value a setter stores: the text itself, or with asJson the parsed value.
std::optional<Json> ValueOf(std::string_view text, bool asJson) {
  if (!asJson) return TextValue(text);
  return detail::ParseJsonStrictly(text);
}

// Missing gives "". With asJson the result is compact JSON. Otherwise a string comes back bare,
// null as "", and other values as JSON text, e.g. true → "true".
std::string TextOf(const Json* value, bool asJson) {
  if (value == nullptr) return {};
  if (asJson) return detail::CompactText(*value);
  if (value->is_string()) {
    // A program text ends at its first zero byte, and so does a text that spelt one as "\u0000".
    const std::string& text = value->get_ref<const std::string&>();
    return text.substr(0, text.find('\0'));
  }
  if (value->is_null()) return {};
  return detail::CompactText(*value);
}

// A missing value gives a document with no root, which every lookup then treats as missing.
JsonObject DocumentWithCopyOf(const Json* value) {
  JsonObject copy;
  if (value == nullptr) {
    copy.document->root.reset();
  } else {
    copy.document->root = *value;
  }
  return copy;
}

// e.g. (2, "list") → "list[2]"; with an empty path, "[0]" addresses an element of a root array.
std::string IndexPath(int index, std::string_view path) {
  return std::string(path) + "[" + std::to_string(index) + "]";
}

Json* RootArray(JsonObject& json) {
  if (!json.document || !json.document->root || !json.document->root->is_array()) return nullptr;
  return &*json.document->root;
}

// A negative index counts from the end: size 5 with -1 removes element 4. An index of -6 or 5 is
// out of range and changes nothing.
void RemoveFromArray(Json& array, int index) {
  long size = static_cast<long>(array.size());
  long at = index < 0 ? size + index : index;
  if (at < 0 || at >= size) return;
  array.erase(static_cast<std::size_t>(at));
}

}  // namespace

JsonObject::JsonObject() : document(std::make_shared<JsonDocument>()) {}

void JsonObjectDestroy(JsonObject& json) { json.document.reset(); }

JsonObject JsonObjectClone(const JsonObject& json) { return json; }

void JsonObjectCreate(JsonObject& json) { json.document = std::make_shared<JsonDocument>(); }

// The object always gets a new document, so other holders of the old one are untouched. A text
// that parses to JSON null also fails and leaves no root.
bool JsonObjectParse(JsonObject& json, std::string_view text) {
  JsonObjectCreate(json);
  std::optional<Json> value = detail::ParseJsonStrictly(text);
  if (!value || value->is_null()) {
    json.document->root.reset();
    return false;
  }
  json.document->root = std::move(*value);
  return true;
}

// The empty path finds the root, so this is the whole document as compact text, or "" without a
// root.
std::string JsonObjectToText(const JsonObject& json) { return TextOf(Find(json, ""), true); }

void JsonObjectSetText(JsonObject& json, std::string_view path, std::string_view value, bool asJson) {
  if (path.empty()) return;
  // With asJson, an empty text stores an empty object, and a text that does not parse writes
  // nothing.
  if (asJson && value.empty()) value = "{}";
  if (auto parsed = ValueOf(value, asJson)) WriteAt(json, path, std::move(*parsed));
}

void JsonObjectSetObject(JsonObject& json, std::string_view path, std::string_view jsonText) {
  if (path.empty()) return;
  if (auto parsed = detail::ParseJsonStrictly(jsonText)) WriteAt(json, path, std::move(*parsed));
}

void JsonObjectSetNumber(JsonObject& json, std::string_view path, double value) {
  if (path.empty()) return;
  WriteAt(json, path, detail::NormalizedNumber(value));
}

// Booleans give 1 or 0. A string counts only when all of it is a finite decimal number: "12.5" →
// 12.5, "12px" → 0. Every other case gives 0.
double JsonObjectGetNumber(const JsonObject& json, std::string_view path) {
  if (path.empty()) return 0;
  const Json* value = Find(json, path);
  if (value == nullptr) return 0;
  if (value->is_number()) return value->get<double>();
  if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
  if (value->is_string()) {
    const std::string& text = value->get_ref<const std::string&>();
    double number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // Only a decimal number counts: the words for infinity and "not a number" are texts like any other.
    if (error == std::errc() && end == text.data() + text.size() && !text.empty() && std::isfinite(number)) {
      return number;
    }
  }
  return 0;
}

std::string JsonObjectGetJsonText(const JsonObject& json, std::string_view path) {
  if (path.empty()) return {};
  return TextOf(Find(json, path), true);
}

std::string JsonObjectGetText(const JsonObject& json, std::string_view path, bool asJson) {
  return TextOf(Find(json, path), asJson);
}

JsonObject JsonObjectGetObject(const JsonObject& json, std::string_view path) {
  return DocumentWithCopyOf(Find(json, path));
}

// -1 tells a missing or scalar value apart from an empty container, which counts 0.
int JsonObjectGetCount(const JsonObject& json, std::string_view path) {
  const Json* value = Find(json, path);
  if (value == nullptr || !(value->is_array() || value->is_object())) return -1;
  return static_cast<int>(value->size());
}

// With raw the value is parsed as JSON, otherwise stored as text. A value at the path that is
// missing or is no array is replaced by an empty array: the root for an empty path, otherwise
// through WriteAt. The push is dropped when WriteAt fails.
void JsonObjectArrayPush(JsonObject& json, std::string_view value, std::string_view path, bool raw) {
  std::optional<Json> item = ValueOf(value, raw);
  if (!item || !json.document) return;
  Json* target = FindMutable(json, path);
  if (target == nullptr || !target->is_array()) {
    if (path.empty()) {
      json.document->root = Json::array();
    } else if (!WriteAt(json, path, Json::array())) {
      return;
    }
    // Looked up again because target was null or pointed at the value just replaced.
    target = FindMutable(json, path);
  }
  target->push_back(std::move(*item));
}

JsonObject JsonObjectGetArrayObject(const JsonObject& json, int index, std::string_view path) {
  // A negative index gives a rootless document rather than a lookup.
  if (index < 0) return DocumentWithCopyOf(nullptr);
  return DocumentWithCopyOf(Find(json, IndexPath(index, path)));
}

std::string JsonObjectGetArrayText(const JsonObject& json, int index, std::string_view path, bool asJson) {
  if (index < 0) return {};
  return TextOf(Find(json, IndexPath(index, path)), asJson);
}

// Works only on a root array. Gaps up to the index are padded with nulls: with size 2 and index 4
// the array becomes [a, b, null, null, item].
void JsonObjectSetArrayItem(JsonObject& json, int index, std::string_view value, bool raw) {
  Json* array = RootArray(json);
  std::optional<Json> item = ValueOf(value, raw);
  if (array == nullptr || !item || index < 0) return;
  auto at = static_cast<std::size_t>(index);
  while (array->size() <= at) array->push_back(nullptr);
  (*array)[at] = std::move(*item);
}

void JsonObjectArrayRemove(JsonObject& json, int index) {
  if (Json* array = RootArray(json)) RemoveFromArray(*array, index);
}

// The digits in the first brackets are the index, and the text before them is the array's path:
// "list[3]" removes element 3 of list, "list[-1]" the last one. When the digits do not parse,
// from_chars leaves index at 0.
void JsonObjectRemoveElementAt(JsonObject& json, std::string_view elementPath) {
  std::size_t open = elementPath.find('[');
  if (open == std::string_view::npos) return;
  std::size_t close = elementPath.find(']', open);
  std::string_view prefix = elementPath.substr(0, open);
  std::string_view digits = elementPath.substr(open + 1, close == std::string_view::npos ? 0 : close - open - 1);
  int index = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), index);
  Json* array = FindMutable(json, prefix);
  if (array == nullptr || !array->is_array()) return;
  Json copy = *array;
  RemoveFromArray(copy, index);
  *array = std::move(copy);
}

// Kinds 0 and 4 make the root an empty object and 5 an empty array; any other kind changes
// nothing.
void JsonObjectReset(JsonObject& json, int kind) {
  if (!json.document) return;
  if (kind == 0 || kind == 4) json.document->root = Json::object();
  if (kind == 5) json.document->root = Json::array();
}

void JsonObjectSetRaw(JsonObject& json, std::string_view value, bool raw) {
  if (!json.document) return;
  if (auto parsed = ValueOf(value, raw)) json.document->root = std::move(*parsed);
}

// A null value counts as absent, as in JsonObjectTypeOf.
bool JsonObjectHas(const JsonObject& json, std::string_view path) {
  if (path.empty()) return false;
  const Json* value = Find(json, path);
  return value != nullptr && !value->is_null();
}

// An array gives its indices as names, "0", "1", …; a scalar or missing value gives none and
// returns 0.
int JsonObjectKeys(const JsonObject& json, std::vector<std::string>& names, std::string_view path) {
  names.clear();
  const Json* value = Find(json, path);
  if (value != nullptr && value->is_object()) {
    for (auto it = value->begin(); it != value->end(); ++it) names.push_back(it.key());
  } else if (value != nullptr && value->is_array()) {
    for (std::size_t i = 0; i < value->size(); ++i) names.push_back(std::to_string(i));
  }
  return static_cast<int>(names.size());
}

int JsonObjectTypeOf(const JsonObject& json, std::string_view path) {
  const Json* value = Find(json, path);
  if (value == nullptr || value->is_null()) return kJsonTypeMissing;
  if (value->is_boolean()) return kJsonTypeBoolean;
  if (value->is_number()) return kJsonTypeNumber;
  if (value->is_object()) return kJsonTypeObject;
  if (value->is_array()) return kJsonTypeArray;
  if (value->is_string()) return kJsonTypeText;
  return kJsonTypeOther;
}

void JsonObjectClear(JsonObject& json) { JsonObjectReset(json, 0); }

}  // namespace zuvola
