# Writes the Adobe Glyph List (INPUT: lines "name;XXXX" or "name;XXXX XXXX ...", and comments) as the entries of a
# C++ table (OUTPUT): {"name", U"\uXXXX..."}, one per line. Run as cmake -DINPUT=... -DOUTPUT=... -P glyph_list.cmake.
file(READ "${INPUT}" text)
string(REGEX REPLACE "#[^\n]*\n" "" text "${text}")
string(REPLACE " " "\\u" text "${text}")
string(REGEX REPLACE "([^\n;]+);([^\n]+)\n" "{\"\\1\", U\"\\\\u\\2\"},\n" text "${text}")
file(WRITE "${OUTPUT}.new" "${text}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
