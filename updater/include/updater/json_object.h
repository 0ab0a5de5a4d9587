// The updater's JSON document: server answers parsed strictly as data and read by path.
//
// A JsonObject is a handle on a document. Copying a handle (or JsonObjectClone) gives a second handle on the same
// document; JsonObjectGetObject and JsonObjectGetArrayObject give handles on new, independent documents. A
// document lives as long as a handle on it. Object members keep the order in which they were parsed or added.
//
// A path addresses a value below the root: member names ("state"), "." and a member name ("msg.name"), and "["
// with a 0-based index and "]" ("list[0].url"). "" addresses the root. A step that does not exist makes the whole
// path missing. No operation reports an error: reads of missing values give "", 0, a count below 1, type 0 or
// false, and writes that cannot be carried out change nothing.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zuvola {

namespace detail {
struct JsonDocument;
}

// Type codes of JsonObjectTypeOf.
enum JsonTypeCode : int {
  kJsonTypeOther = -1,
  kJsonTypeMissing = 0,
  kJsonTypeBoolean = 1,
  kJsonTypeNumber = 2,
  kJsonTypeObject = 4,
  kJsonTypeArray = 5,
  kJsonTypeText = 6,
};

class JsonObject {
 public:
  // A handle on a new document whose root is an empty object.
  JsonObject();

  std::shared_ptr<detail::JsonDocument> document;
};

// Releases the handle; the document goes with its last handle.
void JsonObjectDestroy(JsonObject& json);
// A second handle on the same document.
JsonObject JsonObjectClone(const JsonObject& json);
// Gives the handle a new document whose root is an empty object.
void JsonObjectCreate(JsonObject& json);
// Gives the handle a new document parsed from text (RFC 8259, nothing before or after the value). True when the
// text holds one JSON value other than null; otherwise the new document's root is missing.
bool JsonObjectParse(JsonObject& json, std::string_view text);
// The root as compact JSON text; "" when the root is missing.
std::string JsonObjectToText(const JsonObject& json);
// The member at path := the text value, or with asJson the parsed value ("" counts as "{}").
void JsonObjectSetText(JsonObject& json, std::string_view path, std::string_view value, bool asJson = false);
// The member at path := the parsed JSON value (nothing when it does not parse).
void JsonObjectSetObject(JsonObject& json, std::string_view path, std::string_view jsonText);
void JsonObjectSetNumber(JsonObject& json, std::string_view path, double value);
// A number, or a text that holds a decimal number; 0 for everything else (true reads as 1).
double JsonObjectGetNumber(const JsonObject& json, std::string_view path);
// The member as compact JSON text; "" when missing.
std::string JsonObjectGetJsonText(const JsonObject& json, std::string_view path);
// A text without quotes, a number as its decimal text, "" for missing or null; with asJson the compact JSON text.
std::string JsonObjectGetText(const JsonObject& json, std::string_view path, bool asJson = false);
// A new document whose root is a deep copy of the member (a missing root when the member is missing).
JsonObject JsonObjectGetObject(const JsonObject& json, std::string_view path);
// Elements of an array, members of an object; -1 for anything else.
int JsonObjectGetCount(const JsonObject& json, std::string_view path);
// Makes the value at path an array unless it is one, then appends the text (or with raw the parsed value).
void JsonObjectArrayPush(JsonObject& json, std::string_view value, std::string_view path = {}, bool raw = false);
JsonObject JsonObjectGetArrayObject(const JsonObject& json, int index, std::string_view path = {});
std::string JsonObjectGetArrayText(const JsonObject& json, int index, std::string_view path = {},
                                   bool asJson = false);
// Element index of the root array := the text (or the parsed value); a gap past the end fills with null.
void JsonObjectSetArrayItem(JsonObject& json, int index, std::string_view value, bool raw = false);
// Removes element index of the root array; a negative index counts from the end.
void JsonObjectArrayRemove(JsonObject& json, int index);
// Removes the element that a path such as "list[1]" names from the array before its "[".
void JsonObjectRemoveElementAt(JsonObject& json, std::string_view elementPath);
// Kind 0 or 4: the root becomes an empty object; kind 5: an empty array; other kinds change nothing.
void JsonObjectReset(JsonObject& json, int kind);
// The root := the text value, or with raw the parsed value.
void JsonObjectSetRaw(JsonObject& json, std::string_view value, bool raw = false);
// True when the member exists and is not null.
bool JsonObjectHas(const JsonObject& json, std::string_view path);
// names := the member names of the object at path (the indices of an array); result: their number.
int JsonObjectKeys(const JsonObject& json, std::vector<std::string>& names, std::string_view path = {});
int JsonObjectTypeOf(const JsonObject& json, std::string_view path);
// The root becomes an empty object.
void JsonObjectClear(JsonObject& json);

}  // namespace zuvola
