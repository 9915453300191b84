#pragma once
#include <string>

namespace host {
// UTF-16 to UTF-8, strictly: no text, an empty one or one that is not valid UTF-16 (an
// unpaired surrogate) gives "". At most the first 32767 code units are read.
std::string ToUtf8(const char16_t* text);
// The bytes when they are valid UTF-8 (no overlong forms, no surrogates, nothing past
// U+10FFFF), otherwise "".
std::string ValidUtf8OrEmpty(const char* text);
}  // namespace host
