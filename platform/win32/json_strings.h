#pragma once
// The secure file's content: one JSON object whose values are all texts. A reader and a
// writer of exactly that form, kept here so the platform layer needs no JSON library.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::win32 {

// Keys in the order first seen; a key given twice keeps its last value in its first place.
using StringObject = std::vector<std::pair<std::string, std::string>>;

// False for anything but one object of texts (another value, a trailing character, a
// broken escape, a lone surrogate, invalid UTF-8).
bool parseStringObject(std::string_view text, StringObject &object);
// Compact JSON, UTF-8 kept as it is; false when a key or value is not valid UTF-8.
bool writeStringObject(const StringObject &object, std::string &text);

// The value of key, or null.
const std::string *findValue(const StringObject &object, const std::string &key);
void setValue(StringObject &object, const std::string &key, const std::string &value);
// False when the key was absent.
bool removeValue(StringObject &object, const std::string &key);

} // namespace platform::win32
