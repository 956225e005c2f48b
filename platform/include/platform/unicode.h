// Text conversions at the layer's edges: UTF-16 (the programs) to UTF-8 (Linux) and back.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Host names that are not valid UTF-8 keep their bytes: each stray byte b becomes the lone
// surrogate U+DC00 + b, and Utf16ToUtf8 turns such a surrogate back into the byte, so every host
// name survives the round trip. Other lone surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);

// True when the UTF-16 text converts to UTF-8 and back unchanged (no stray surrogates).
bool IsWellFormedUtf16(std::u16string_view text);

// Simple case folding of one UTF-16 unit (Latin, Greek and Cyrillic letters), as the platform's
// case-insensitive comparisons and file-name lookups use it.
char16_t FoldCase(char16_t c);
char16_t UpperCase(char16_t c);

// A text with every unit folded: the key under which names that differ only in case meet.
std::u16string FoldString(std::u16string_view text);

// Case-insensitive equality of two UTF-16 texts, unit by unit after folding.
bool EqualsFolded(std::u16string_view a, std::u16string_view b);

} // namespace platform
