// Text conversions at the layer's edges: UTF-16 (the programs) to UTF-8 (Linux) and back.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// UTF-16 surrogates: a high one (U+D800..U+DBFF) followed by a low one (U+DC00..U+DFFF) is one
// character beyond U+FFFF; either alone is a lone surrogate.
constexpr bool IsSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDFFF;
}
constexpr bool IsHighSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
constexpr bool IsLowSurrogate(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}
// Whether text[index] begins a surrogate pair.
constexpr bool StartsSurrogatePair(std::u16string_view text, size_t index) {
    return index + 1 < text.size() && IsHighSurrogate(text[index]) &&
           IsLowSurrogate(text[index + 1]);
}
// The character of a surrogate pair.
constexpr char32_t PairCodePoint(char16_t high, char16_t low) {
    return 0x10000 + ((char32_t(high) - 0xD800) << 10) + (char32_t(low) - 0xDC00);
}
// A lone surrogate U+DC80..U+DCFF that stands for the byte of a host name that is not UTF-8.
constexpr bool IsEscapedHostByte(char32_t unit) {
    return unit >= 0xDC80 && unit <= 0xDCFF;
}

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
