/*
 * Converts text between UTF-16 and UTF-8, and maps single UTF-16 units between upper and lower
 * case. Utf8ToUtf16 turns each byte it cannot decode into the unit 0xDC00 plus that byte.
 * Utf16ToUtf8 turns a unit that IsEscapedHostByte accepts into the byte c - 0xDC00, the inverse of
 * that mapping, and any other unpaired surrogate into U+FFFD. The case functions map one unit to
 * one unit over fixed ranges of the Latin-1, Latin Extended-A, Greek and Cyrillic blocks and
 * return every other unit unchanged, so FoldString keeps the length and EqualsFolded can compare
 * position by position.
 */
#include "platform/unicode.h"

#include <cstdint>

namespace platform {

namespace {

// Encodes cp as one to four UTF-8 bytes, with the length chosen by the thresholds 0x80, 0x800 and
// 0x10000. The lead byte's high bits give the length, and each continuation byte carries six bits
// under 0x80. Example: U+20AC gives 0xE2 (0xE0 | 0x2), 0x82 and 0xAC.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        // The order of tests matters: a valid high-low pair is taken first, then an escaped byte,
        // and only a surrogate that fits neither becomes U+FFFD.
        if (StartsSurrogatePair(text, i)) {
            AppendUtf8(out, PairCodePoint(c, text[i + 1]));
            // Skips the low half, which PairCodePoint has already consumed.
            ++i;
        } else if (IsEscapedHostByte(c)) {
            // Undoes the 0xDC00 + lead escape from Utf8ToUtf16 and restores the raw byte; for
            // example, 0xDCFF gives byte 0xFF.
            out += static_cast<char>(c - 0xDC00);
        } else if (IsSurrogate(c)) {
            AppendUtf8(out, 0xFFFD);
        } else {
            AppendUtf8(out, c);
        }
    }
    return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    // Reads bytes as unsigned char so the lead-byte range tests work whatever the signedness of
    // char.
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        unsigned char lead = p[i];
        if (lead < 0x80) {
            out += char16_t(lead);
            ++i;
            continue;
        }
        size_t need = 0;
        char32_t cp = 0;
        char32_t min = 0;
        // Valid leads are 0xC2..0xDF (two bytes), 0xE0..0xEF (three) and 0xF0..0xF4 (four). need
        // counts continuation bytes, cp starts with the lead's payload bits, and min is the
        // smallest value that length may encode. The leads 0x80..0xC1 and 0xF5..0xFF leave need at
        // 0 and are escaped.
        if (lead >= 0xC2 && lead <= 0xDF) {
            need = 1, cp = lead & 0x1F, min = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            need = 2, cp = lead & 0x0F, min = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            need = 3, cp = lead & 0x07, min = 0x10000;
        }
        // The whole sequence must fit: the last continuation byte is p[i + need], so i + need must
        // be below n.
        bool ok = need != 0 && i + need < n;
        if (ok) {
            for (size_t k = 1; k <= need; ++k) {
                if ((p[i + k] & 0xC0) != 0x80) {
                    ok = false;
                    break;
                }
                cp = (cp << 6) | (p[i + k] & 0x3F);
            }
        }
        // Rejects overlong forms (E0 80 80 decodes to 0, below min 0x800), values past U+10FFFF
        // and encoded surrogates.
        if (ok && (cp < min || cp > 0x10FFFF || IsSurrogate(cp))) {
            ok = false;
        }
        // On failure only the lead byte is escaped, and the scan resumes at the next byte. The
        // continuation bytes of a broken sequence then fail as leads and are each escaped in turn.
        if (!ok) {
            out += char16_t(0xDC00 + lead); // keep the stray byte
            ++i;
            continue;
        }
        // Supplementary code points become a surrogate pair: U+1F600 minus 0x10000 is 0xF600,
        // giving 0xD83D (0xD800 + 0x3D) and 0xDE00 (0xDC00 + 0x200).
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += char16_t(0xD800 + (cp >> 10));
            out += char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            out += char16_t(cp);
        }
        i += need + 1;
    }
    return out;
}

bool IsWellFormedUtf16(std::u16string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        // Skips a pair as a unit; any other surrogate makes the text ill-formed.
        if (StartsSurrogatePair(text, i)) {
            ++i;
        } else if (IsSurrogate(text[i])) {
            return false;
        }
    }
    return true;
}

// Lower-cases by block. ASCII and Latin-1 shift by 32 (skipping 0xD7). Latin Extended-A pairs an
// even upper with an odd lower, except 0x139..0x148 and 0x179..0x17E where the upper is odd, and
// maps 0x178 to 0xFF. Greek and Cyrillic use fixed offsets; for example, 0x401 + 80 = 0x451.
char16_t FoldCase(char16_t c) {
    if (c < 0x80) {
        return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    }
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) {
        return char16_t(c + 32);
    }
    if (c >= 0x100 && c <= 0x17F) {
        if ((c <= 0x137 || (c >= 0x14A && c <= 0x177)) && c % 2 == 0) {
            return char16_t(c + 1);
        }
        if (((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) && c % 2 == 1) {
            return char16_t(c + 1);
        }
        if (c == 0x178) {
            return 0xFF;
        }
        return c;
    }
    // 0x3A2 is unassigned in Unicode, so it is left alone.
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) {
        return char16_t(c + 32);
    }
    if (c == 0x386) {
        return 0x3AC;
    }
    if (c >= 0x388 && c <= 0x38A) {
        return char16_t(c + 37);
    }
    if (c == 0x38C) {
        return 0x3CC;
    }
    if (c == 0x38E || c == 0x38F) {
        return char16_t(c + 63);
    }
    if (c >= 0x410 && c <= 0x42F) {
        return char16_t(c + 32);
    }
    if (c >= 0x400 && c <= 0x40F) {
        return char16_t(c + 80);
    }
    if (((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF)) && c % 2 == 0) {
        return char16_t(c + 1);
    }
    return c;
}

// Inverse of FoldCase over the same ranges; for example, 0xFF goes to 0x178 and odd 0x142 goes to
// 0x141.
char16_t UpperCase(char16_t c) {
    if (c < 0x80) {
        return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
    }
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) {
        return char16_t(c - 32);
    }
    if (c == 0xFF) {
        return 0x178;
    }
    if (c >= 0x100 && c <= 0x17F) {
        if ((c <= 0x137 || (c >= 0x14A && c <= 0x177)) && c % 2 == 1) {
            return char16_t(c - 1);
        }
        if (((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) && c % 2 == 0) {
            return char16_t(c - 1);
        }
        return c;
    }
    if (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) {
        return char16_t(c - 32);
    }
    if (c == 0x3AC) {
        return 0x386;
    }
    if (c >= 0x3AD && c <= 0x3AF) {
        return char16_t(c - 37);
    }
    if (c == 0x3CC) {
        return 0x38C;
    }
    if (c == 0x3CD || c == 0x3CE) {
        return char16_t(c - 63);
    }
    if (c >= 0x430 && c <= 0x44F) {
        return char16_t(c - 32);
    }
    if (c >= 0x450 && c <= 0x45F) {
        return char16_t(c - 80);
    }
    if (((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF)) && c % 2 == 1) {
        return char16_t(c - 1);
    }
    return c;
}

std::u16string FoldString(std::u16string_view text) {
    std::u16string folded(text);
    for (auto& unit : folded) {
        unit = FoldCase(unit);
    }
    return folded;
}

// Unequal lengths differ at once; since folding maps one unit to one unit, the rest is a
// position-by-position comparison.
bool EqualsFolded(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldCase(a[i]) != FoldCase(b[i])) {
            return false;
        }
    }
    return true;
}

} // namespace platform
