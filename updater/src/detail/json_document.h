// The document behind JsonObject handles, and the strict parser that every JSON text from outside goes through.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

namespace zuvola::detail {

using Json = nlohmann::ordered_json;

struct JsonDocument {
  // Missing after a failed parse; every read of a missing root gives its "missing" result.
  std::optional<Json> root = Json::object();
};

// Deeper nesting than this is refused before parsing, so that no later copy or serialisation can exhaust the stack.
constexpr int kMaxJsonNesting = 512;

// True when text may go to the parser at all: no byte-order mark before the value, and no nesting deeper than the
// limit.
bool MayBeParsed(std::string_view text);

// Parses text as exactly one JSON value. Numbers are stored so that an integral value below 10^15 in magnitude
// is an integer and every other number a double. Nothing when the text is not JSON (null parses).
std::optional<Json> ParseJsonStrictly(std::string_view text);

// A number in the document's form (see ParseJsonStrictly).
Json NormalizedNumber(double value);

// Compact JSON text; invalid UTF-8 inside texts is replaced rather than refused.
std::string CompactText(const Json& value);

}  // namespace zuvola::detail
