// Texts between the kit's UTF-16 interface, Qt and the program's UTF-8.
#pragma once

#include <QString>

#include <string>

namespace zuvola::kit {

// A UTF-16 text from the caller; nullptr gives "".
QString FromWide(const char16_t* text);

// Keeps text in a buffer of the calling thread and returns it; valid until the thread's next call with the same
// slot. Used for the texts the interface hands back by pointer.
enum class TextSlot { ShapeText, Dialog, AdapterText };
const char16_t* KeepOnThisThread(TextSlot slot, const QString& text);

// Copies text into the caller's buffer of size units (terminator included) and returns the units copied.
int CopyToBuffer(const QString& text, char16_t* out, int size);

// UTF-8 <-> UTF-16 with Windows' length rules; invalid input becomes U+FFFD.
std::u16string Utf8ToUtf16(const char* text, std::size_t length);
std::string Utf16ToUtf8(const char16_t* text, std::size_t length);

}  // namespace zuvola::kit
