// Reading the update server's answer to a file-list request in one pass, so that the answer's size, not its number
// of elements, bounds what the reading costs.
#pragma once

#include <string_view>
#include <vector>

#include "updater/json_object.h"
#include "updater/update_server_client.h"

namespace zuvola::detail {

// Parses text as one JSON value, as JsonObjectParse does, and is true under the same conditions (one value, not
// null). Of a root object, answer keeps only the members named in kept, and of those only a value that is no
// container: an object or array in a kept member's place is passed over as it is read and kept as null. A root
// array is kept empty, any other root as it is. The elements of the root object's array listName are not kept in answer: each element that can name a
// file, an object whose "pathName" is a text without a zero byte, becomes an entry of its "pathName", "url" and "md5" texts (as
// JsonObjectGetText reads them; a missing one, or an object or array in its place, gives ""), and every other
// element is passed over as it is read. entries := those entries, in the list's order. When the root object names
// listName more than once, the last one counts, and when that is no array, there are none. On failure entries is
// left as it was.
bool ReadFileListAnswer(std::string_view text, const std::vector<std::string_view>& kept, std::string_view listName,
                        JsonObject& answer, std::vector<ServerFileEntry>& entries);

}  // namespace zuvola::detail
