// Walking UTF-16 text by characters: a surrogate pair is one character, a lone surrogate stands
// for U+FFFD.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/unicode.h"

namespace platform::text {

struct CodePoint {
    char32_t value;
    size_t units; // 1 or 2
};

inline CodePoint DecodeAt(std::u16string_view text, size_t index) {
    const char16_t unit = text[index];
    if (!IsSurrogate(unit)) {
        return {unit, 1};
    }
    if (StartsSurrogatePair(text, index)) {
        return {PairCodePoint(unit, text[index + 1]), 2};
    }
    return {0xFFFD, 1};
}

} // namespace platform::text
