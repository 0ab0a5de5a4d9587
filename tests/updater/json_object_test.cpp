/*
 * Tests a JSON wrapper in which a JsonObject handle gets a document from JsonObjectParse and is
 * then read and written through paths of dotted names and [n] indexes. Parsing is strict and takes
 * one whole value other than null; a failed parse leaves the handle with no root. Reads give the
 * text form of a value, or JSON text when asked. Clones share one document, while sub-objects come
 * back as independent copies. Setters write only where the parent already exists.
 */
#include "updater/json_object.h"

#include <gtest/gtest.h>

namespace zuvola {
namespace {

// A server-style answer with a non-ASCII message and a one-element list, read by path in the tests
// below.
const char* kAnswer =
    R"({"state":1,"msg":"无须更新","list":[{"pathName":"sub/a.dll","url":"http://h/a","md5":"00ff"}]})";

// Records a test failure naming the text when parsing fails, but still returns the handle so the
// calling test goes on.
JsonObject Parsed(const std::string& text) {
  JsonObject json;
  EXPECT_TRUE(JsonObjectParse(json, text)) << text;
  return json;
}

// Rejects null as a whole document, trailing data, a second value, single quotes, trailing commas,
// leading zeros, comments, a byte prefix before the value, invalid UTF-8, NaN and an HTML page; a
// bare number is accepted.
TEST(JsonParseTest, AcceptsOneValueOtherThanNull) {
  struct Case {
    std::string text;
    bool ok;
  } cases[] = {
      {"", false},
      {"null", false},
      {"0", true},
      {" {\"a\" : [1, 2.5, true, false, null, \"x\\u65e0\"]} ", true},
      {"{\"state\":1", false},
      {"{\"a\":1} x", false},
      {"{\"a\":1}{}", false},
      {"{'a':1}", false},
      {"{\"a\":1,}", false},
      {"[1,]", false},
      {"{\"a\":01}", false},
      {"/* c */ {}", false},
      {"\xEF\xBB\xBF{}", false},
      {"\"bad \xFF utf8\"", false},
      {"NaN", false},
      {"<html><body>502</body></html>", false},
  };
  // Each case gets a fresh handle, so no earlier parse can affect its result.
  for (const Case& c : cases) {
    JsonObject json;
    EXPECT_EQ(JsonObjectParse(json, c.text), c.ok) << c.text;
  }
}

TEST(JsonParseTest, FailedParseLeavesMissingRootAndOtherHandlesAlone) {
  JsonObject json = Parsed(R"({"state":"1"})");
  // The clone is taken before the failing parse, so it still points at the first document.
  JsonObject other = JsonObjectClone(json);
  EXPECT_FALSE(JsonObjectParse(json, R"({"state":"1")"));
  EXPECT_EQ(JsonObjectGetText(json, "state"), "");
  EXPECT_EQ(JsonObjectToText(json), "");
  // An empty path names the root, and the count is -1 when there is no root at all.
  EXPECT_EQ(JsonObjectGetCount(json, ""), -1);
  EXPECT_EQ(JsonObjectTypeOf(json, ""), kJsonTypeMissing);
  // The other handle keeps the document it shared.
  EXPECT_EQ(JsonObjectGetText(other, "state"), "1");
}

// The parser has a nesting limit, so 200000 brackets are rejected whether or not they are closed;
// 100 levels pass and round-trip exactly.
TEST(JsonParseTest, DeepOrMalformedInputNeitherCrashesNorHangs) {
  std::string deep(200000, '[');
  JsonObject json;
  EXPECT_FALSE(JsonObjectParse(json, deep));
  EXPECT_FALSE(JsonObjectParse(json, deep + std::string(200000, ']')));
  std::string deepObjects;
  for (int i = 0; i < 100000; ++i) deepObjects += "{\"a\":";
  EXPECT_FALSE(JsonObjectParse(json, deepObjects));
  // Brackets inside texts do not count as nesting.
  EXPECT_TRUE(JsonObjectParse(json, "[\"" + deep + "\"]"));
  std::string nested = std::string(100, '[') + std::string(100, ']');
  EXPECT_TRUE(JsonObjectParse(json, nested));
  EXPECT_EQ(JsonObjectToText(json), nested);
  // The length 9 keeps a raw zero byte inside the string, which is rejected, as is a lone
  // surrogate escape.
  EXPECT_FALSE(JsonObjectParse(json, std::string("{\"a\":\"\0\"}", 9)));
  EXPECT_FALSE(JsonObjectParse(json, "\"\\ud800\""));
}

TEST(JsonReadTest, ReadsAServerAnswerByPath) {
  JsonObject json = Parsed(kAnswer);
  EXPECT_EQ(JsonObjectGetText(json, "state"), "1");
  EXPECT_EQ(JsonObjectGetText(json, "msg"), "无须更新");
  EXPECT_EQ(JsonObjectGetText(json, "list[0].pathName"), "sub/a.dll");
  // An index past the end, descent into a text, a non-numeric index and a leading index on an
  // object root all read as empty text.
  EXPECT_EQ(JsonObjectGetText(json, "list[1].url"), "");
  EXPECT_EQ(JsonObjectGetText(json, "list[0].md5.deeper"), "");
  EXPECT_EQ(JsonObjectGetText(json, "list[x]"), "");
  EXPECT_EQ(JsonObjectGetText(json, "[0]"), "");
  // The count is the array length (1) or the number of members (3), and below 1 for a scalar or a
  // missing path.
  EXPECT_EQ(JsonObjectGetCount(json, "list"), 1);
  EXPECT_EQ(JsonObjectGetCount(json, "list[0]"), 3);
  EXPECT_LT(JsonObjectGetCount(json, "state"), 1);
  EXPECT_LT(JsonObjectGetCount(json, "missing"), 1);
  // With the flag set, the value comes back as JSON text, quotes included.
  EXPECT_EQ(JsonObjectGetText(json, "msg", true), "\"无须更新\"");
  EXPECT_EQ(JsonObjectGetArrayText(json, 0, "list", true),
            R"({"pathName":"sub/a.dll","url":"http://h/a","md5":"00ff"})");
  // A path may begin with an index when the root is an array.
  EXPECT_EQ(JsonObjectGetText(Parsed(R"([{"a":"x"}])"), "[0].a"), "x");
}

TEST(JsonReadTest, ATextEndsAtAnEscapedZero) {
  JsonObject json = Parsed(R"({"t":"ab\u0000cd","z":"\u0000","l":["x\u0000y"]})");
  EXPECT_EQ(JsonObjectGetText(json, "t"), "ab");
  EXPECT_EQ(JsonObjectGetText(json, "z"), "");
  EXPECT_EQ(JsonObjectGetArrayText(json, 0, "l"), "x");
  // As JSON the zero stays escaped, so nothing is cut.
  EXPECT_EQ(JsonObjectGetText(json, "t", true), R"("ab\u0000cd")");
}

// Numbers print in their shortest form, so 1.0 reads as "1"; null reads as empty and true reads as
// "true".
TEST(JsonReadTest, NumbersAndTextsReadAsTheirText) {
  JsonObject json = Parsed(
      R"({"t":"1","n":1,"z":0,"neg":-2,"half":2.5,"big":1e15,"float":1.0,"tiny":0.1,"e":"","nul":null,"yes":true})");
  struct Case {
    const char* path;
    const char* text;
  } cases[] = {{"t", "1"},      {"n", "1"},   {"z", "0"},     {"neg", "-2"}, {"half", "2.5"}, {"float", "1"},
               {"tiny", "0.1"}, {"e", ""},    {"nul", ""},    {"yes", "true"}};
  for (const Case& c : cases) EXPECT_EQ(JsonObjectGetText(json, c.path), c.text) << c.path;
  EXPECT_EQ(JsonObjectGetNumber(json, "big"), 1e15);
  // GetNumber converts numeric text, so "1" gives 1, while empty text and an empty path give 0.
  EXPECT_EQ(JsonObjectGetNumber(json, "t"), 1);
  EXPECT_EQ(JsonObjectGetNumber(json, "half"), 2.5);
  EXPECT_EQ(JsonObjectGetNumber(json, "e"), 0);
  // Word forms and hex give 0, but exponent notation converts, so "2e3" gives 2000.
  JsonObject words = Parsed(R"({"nan":"nan","inf":"-infinity","hex":"0x10","sci":"2e3"})");
  EXPECT_EQ(JsonObjectGetNumber(words, "nan"), 0);
  EXPECT_EQ(JsonObjectGetNumber(words, "inf"), 0);
  EXPECT_EQ(JsonObjectGetNumber(words, "hex"), 0);
  EXPECT_EQ(JsonObjectGetNumber(words, "sci"), 2000);
  EXPECT_EQ(JsonObjectGetNumber(json, ""), 0);
  // Output is compact, without spaces, and keeps the escapes.
  EXPECT_EQ(JsonObjectToText(Parsed(R"({"a" : [ 1 , "q\"\\\n" ]})")), R"({"a":[1,"q\"\\\n"]})");
}

// Missing and null share code 0; then come 1 bool, 2 number, 4 object, 5 array and 6 text, and the
// empty path gives the root's type. Has is false for null and for the root.
TEST(JsonReadTest, TypeCodesAndHas) {
  JsonObject json = Parsed(R"({"a":[],"o":{},"s":"","n":3,"b":false,"z":null})");
  struct Case {
    const char* path;
    int type;
  } cases[] = {{"missing", 0}, {"z", 0}, {"b", 1}, {"n", 2}, {"o", 4}, {"a", 5}, {"s", 6}, {"", 4}};
  for (const Case& c : cases) EXPECT_EQ(JsonObjectTypeOf(json, c.path), c.type) << c.path;
  EXPECT_TRUE(JsonObjectHas(json, "s"));
  EXPECT_FALSE(JsonObjectHas(json, "z"));
  EXPECT_FALSE(JsonObjectHas(json, ""));
}

// Getting an object copies it, so setting b to 5 on the element leaves the document at 2. A
// missing path gives a handle with no root. A clone shares the document, so its write shows in
// json, and destroying it leaves the document to json.
TEST(JsonDocumentTest, SubDocumentsAreIndependentCopiesAndClonesShare) {
  JsonObject json = Parsed(R"({"zero":0,"list":[{"a":1},{"b":2}]})");
  JsonObject zero = JsonObjectGetObject(json, "zero");
  EXPECT_EQ(JsonObjectToText(zero), "0");
  JsonObject element = JsonObjectGetArrayObject(json, 1, "list");
  JsonObjectSetNumber(element, "b", 5);
  EXPECT_EQ(JsonObjectGetText(json, "list[1].b"), "2");
  EXPECT_EQ(JsonObjectToText(JsonObjectGetObject(json, "nothing")), "");

  JsonObject clone = JsonObjectClone(json);
  JsonObjectSetText(clone, "added", "v");
  EXPECT_EQ(JsonObjectGetText(json, "added"), "v");
  JsonObjectDestroy(clone);
  EXPECT_EQ(JsonObjectGetText(json, "added"), "v");
}

// An empty handle gets an object root on the first set. With the flag, the value is parsed as
// JSON, and empty text becomes an object that inner can then be added to. Bad JSON, a missing
// parent, a text parent, an empty path and index 5 of a two-element array are all ignored. Index 1
// replaces in place.
TEST(JsonWriteTest, SettersWriteWhereTheParentExists) {
  JsonObject json;
  JsonObjectSetText(json, "a", "text");
  JsonObjectSetNumber(json, "n", 2.5);
  JsonObjectSetText(json, "o", "", true);
  JsonObjectSetText(json, "o.inner", "[1,2]", true);
  JsonObjectSetObject(json, "p", R"({"k":"v"})");
  JsonObjectSetObject(json, "bad", "{not json");
  JsonObjectSetText(json, "missing.child", "x");
  JsonObjectSetText(json, "a.child", "x");
  JsonObjectSetText(json, "", "x");
  JsonObjectSetText(json, "o.inner[1]", "two");
  JsonObjectSetText(json, "o.inner[5]", "past");
  EXPECT_EQ(JsonObjectToText(json), R"({"a":"text","n":2.5,"o":{"inner":[1,"two"]},"p":{"k":"v"}})");
}

// Pushing onto "o", which holds an object, replaces it with an array holding the value; pushing
// onto an absent key creates the array.
TEST(JsonWriteTest, ArrayOperations) {
  JsonObject json = Parsed(R"({"o":{"x":1},"list":["a","b","c"]})");
  JsonObjectArrayPush(json, "v", "o");
  EXPECT_EQ(JsonObjectGetJsonText(json, "o"), R"(["v"])");
  JsonObjectArrayPush(json, R"({"k":1})", "o", true);
  EXPECT_EQ(JsonObjectGetJsonText(json, "o"), R"(["v",{"k":1}])");
  JsonObjectArrayPush(json, "new", "fresh");
  EXPECT_EQ(JsonObjectGetJsonText(json, "fresh"), R"(["new"])");

  JsonObjectRemoveElementAt(json, "list[1]");
  EXPECT_EQ(JsonObjectGetJsonText(json, "list"), R"(["a","c"])");
  // A removal that is out of range, or whose path is not an array element, changes nothing.
  JsonObjectRemoveElementAt(json, "list[9]");
  JsonObjectRemoveElementAt(json, "o.0[0]");
  EXPECT_EQ(JsonObjectGetJsonText(json, "list"), R"(["a","c"])");

  // 5 is the array type code, so the root becomes an empty array; setting index 2 pads the earlier
  // slots with null.
  JsonObjectReset(json, 5);
  JsonObjectSetArrayItem(json, 2, "x");
  EXPECT_EQ(JsonObjectToText(json), R"([null,null,"x"])");
  JsonObjectSetArrayItem(json, 0, "[true]", true);
  // -1 removes the last element, [[true],null,"x"] becomes [[true],null], and index 7 is out of
  // range and ignored.
  JsonObjectArrayRemove(json, -1);
  EXPECT_EQ(JsonObjectToText(json), R"([[true],null])");
  JsonObjectArrayRemove(json, 7);
  JsonObjectArrayRemove(json, 0);
  EXPECT_EQ(JsonObjectToText(json), "[null]");

  // 9 is not a type code, so the root stays as it was; Clear gives an empty object.
  JsonObjectReset(json, 9);
  EXPECT_EQ(JsonObjectToText(json), "[null]");
  JsonObjectClear(json);
  EXPECT_EQ(JsonObjectToText(json), "{}");
  // Without the flag, the raw value is stored as a JSON string; with it, the value is parsed.
  JsonObjectSetRaw(json, "plain");
  EXPECT_EQ(JsonObjectToText(json), "\"plain\"");
  JsonObjectSetRaw(json, "[1]", true);
  EXPECT_EQ(JsonObjectToText(json), "[1]");
}

// Keys replaces the vector's contents, so "stale" is dropped. It returns the count in document
// order, gives index strings for an array and 0 for a scalar.
TEST(JsonReadTest, KeysKeepDocumentOrder) {
  JsonObject json = Parsed(R"({"b":1,"a":{"y":1,"x":2},"l":[5,6]})");
  std::vector<std::string> names = {"stale"};
  EXPECT_EQ(JsonObjectKeys(json, names), 3);
  EXPECT_EQ(names, (std::vector<std::string>{"b", "a", "l"}));
  EXPECT_EQ(JsonObjectKeys(json, names, "a"), 2);
  EXPECT_EQ(names, (std::vector<std::string>{"y", "x"}));
  EXPECT_EQ(JsonObjectKeys(json, names, "l"), 2);
  EXPECT_EQ(names, (std::vector<std::string>{"0", "1"}));
  EXPECT_EQ(JsonObjectKeys(json, names, "b"), 0);
}

}  // namespace
}  // namespace zuvola
