// Walking UTF-16 text by characters: a surrogate pair is one character, a lone surrogate stands
// for U+FFFD.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform::text {

struct CodePoint {
    char32_t value;
    size_t units; // 1 or 2
};

inline CodePoint DecodeAt(std::u16string_view text, size_t index) {
    const char16_t unit = text[index];
    if (unit < 0xD800 || unit > 0xDFFF) {
        return {unit, 1};
    }
    if (unit <= 0xDBFF && index + 1 < text.size()) {
        const char16_t low = text[index + 1];
        if (low >= 0xDC00 && low <= 0xDFFF) {
            return {0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(low) - 0xDC00), 2};
        }
    }
    return {0xFFFD, 1};
}

} // namespace platform::text
