// The C runtime's wide-string routines for WCHAR.
#include <windows.h>

#include <algorithm>
#include <climits>
#include <string>

#include "platform/unicode.h"
#include "wide_format.h"

size_t wcslen(const WCHAR* s) {
    const WCHAR* p = s;
    while (*p != 0) {
        ++p;
    }
    return size_t(p - s);
}

// Never reads s[max], so s may lack a terminator within max units.
size_t wcsnlen(const WCHAR* s, size_t max) {
    size_t n = 0;
    while (n < max && s[n] != 0) {
        ++n;
    }
    return n;
}

WCHAR* wcscpy(WCHAR* dest, const WCHAR* src) {
    WCHAR* d = dest;
    while ((*d++ = *src++) != 0) {
    }
    return dest;
}

// Pads with zeros up to count, but writes no terminator when src has count or more units.
WCHAR* wcsncpy(WCHAR* dest, const WCHAR* src, size_t count) {
    size_t i = 0;
    for (; i < count && src[i] != 0; ++i) {
        dest[i] = src[i];
    }
    for (; i < count; ++i) {
        dest[i] = 0;
    }
    return dest;
}

WCHAR* wcscat(WCHAR* dest, const WCHAR* src) {
    wcscpy(dest + wcslen(dest), src);
    return dest;
}

// Copies at most count units and always terminates, so dest needs room for its current length plus
// count plus one.
WCHAR* wcsncat(WCHAR* dest, const WCHAR* src, size_t count) {
    WCHAR* d = dest + wcslen(dest);
    size_t i = 0;
    for (; i < count && src[i] != 0; ++i) {
        d[i] = src[i];
    }
    d[i] = 0;
    return dest;
}

// Returns the difference of the first differing units as ints, or 0 when the strings match up to
// and including the terminator.
int wcscmp(const WCHAR* a, const WCHAR* b) {
    while (*a != 0 && *a == *b) {
        ++a, ++b;
    }
    return int(*a) - int(*b);
}

int wcsncmp(const WCHAR* a, const WCHAR* b, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        // Stops at a terminator in a; if b ends there too, the difference is 0.
        if (a[i] != b[i] || a[i] == 0) {
            return int(a[i]) - int(b[i]);
        }
    }
    return 0;
}

// The match test comes before the end test, so searching for 0 returns the terminator's address.
const WCHAR* wcschr(const WCHAR* s, WCHAR c) {
    for (;; ++s) {
        if (*s == c) {
            return s;
        }
        if (*s == 0) {
            return nullptr;
        }
    }
}

WCHAR* wcschr(WCHAR* s, WCHAR c) {
    return const_cast<WCHAR*>(wcschr(static_cast<const WCHAR*>(s), c));
}

// Keeps the last match while scanning to the end; c == 0 finds the terminator.
const WCHAR* wcsrchr(const WCHAR* s, WCHAR c) {
    const WCHAR* found = nullptr;
    for (;; ++s) {
        if (*s == c) {
            found = s;
        }
        if (*s == 0) {
            return found;
        }
    }
}

WCHAR* wcsrchr(WCHAR* s, WCHAR c) {
    return const_cast<WCHAR*>(wcsrchr(static_cast<const WCHAR*>(s), c));
}

// An empty needle matches at the start. Otherwise each position is compared with wcsncmp over the
// needle's length, so the cost grows with both lengths.
const WCHAR* wcsstr(const WCHAR* haystack, const WCHAR* needle) {
    const size_t n = wcslen(needle);
    if (n == 0) {
        return haystack;
    }
    for (; *haystack != 0; ++haystack) {
        if (wcsncmp(haystack, needle, n) == 0) {
            return haystack;
        }
    }
    return nullptr;
}

WCHAR* wcsstr(WCHAR* haystack, const WCHAR* needle) {
    return const_cast<WCHAR*>(wcsstr(static_cast<const WCHAR*>(haystack), needle));
}

// FoldCase maps one unit to one unit, so characters outside its ranges come back unchanged.
WCHAR towlower(WCHAR c) {
    return platform::FoldCase(c);
}
WCHAR towupper(WCHAR c) {
    return platform::UpperCase(c);
}

// Compares folded units, so ordering follows lower-case values: "a" against "B" compares 0x61 with
// 0x62 and returns -1.
int _wcsicmp(const WCHAR* a, const WCHAR* b) {
    for (;; ++a, ++b) {
        const WCHAR x = platform::FoldCase(*a);
        const WCHAR y = platform::FoldCase(*b);
        if (x != y || x == 0) {
            return int(x) - int(y);
        }
    }
}

int _wcsnicmp(const WCHAR* a, const WCHAR* b, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const WCHAR x = platform::FoldCase(a[i]);
        const WCHAR y = platform::FoldCase(b[i]);
        if (x != y || x == 0) {
            return int(x) - int(y);
        }
    }
    return 0;
}

// The whole text is formatted before copying. Capacity 0 writes nothing and returns -1. Otherwise
// the output is always terminated, and truncation returns -1; for example, capacity 4 and "hello"
// give "hel".
int _vsnwprintf(WCHAR* out, size_t capacity, const WCHAR* format, va_list args) {
    std::u16string text;
    platform::FormatWide(text, format, args);
    if (capacity == 0) {
        return -1;
    }
    const size_t n = std::min(text.size(), capacity - 1);
    std::copy_n(text.data(), n, out);
    out[n] = 0;
    return n == text.size() ? int(n) : -1;
}

int _snwprintf(WCHAR* out, size_t capacity, const WCHAR* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = _vsnwprintf(out, capacity, format, args);
    va_end(args);
    return n;
}

// The buffer is taken to hold 1024 units; on truncation it reports the 1023 units written rather
// than -1.
int wvsprintfW(WCHAR* out, const WCHAR* format, va_list args) {
    constexpr size_t kPlatformLimit = 1024;
    const int n = _vsnwprintf(out, kPlatformLimit, format, args);
    return n < 0 ? int(kPlatformLimit - 1) : n;
}

int wsprintfW(WCHAR* out, const WCHAR* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = wvsprintfW(out, format, args);
    va_end(args);
    return n;
}

WCHAR* _itow(int value, WCHAR* out, int radix) {
    if (radix < 2 || radix > 36) {
        out[0] = 0;
        return out;
    }
    // As the C runtime does, only base 10 gives negative numbers a sign; others show the bits.
    const bool negative = radix == 10 && value < 0;
    // Negating in unsigned keeps INT_MIN well defined: with a 32-bit int, its magnitude 2147483648
    // fits in unsigned int.
    unsigned int magnitude = negative ? 0u - unsigned(value) : unsigned(value);
    // Room for the longest form, 32 binary digits of a 32-bit unsigned int.
    WCHAR digits[40];
    int n = 0;
    do {
        const unsigned d = magnitude % unsigned(radix);
        digits[n++] = WCHAR(d < 10 ? u'0' + d : u'a' + d - 10);
        magnitude /= unsigned(radix);
    } while (magnitude != 0);
    int k = 0;
    if (negative) {
        out[k++] = u'-';
    }
    while (n > 0) {
        out[k++] = digits[--n];
    }
    out[k] = 0;
    return out;
}

long wcstol(const WCHAR* s, WCHAR** end, int radix) {
    const WCHAR* p = s;
    // Only space, tab, newline and carriage return are skipped as leading white space.
    while (*p == u' ' || *p == u'\t' || *p == u'\n' || *p == u'\r') {
        ++p;
    }
    bool negative = false;
    if (*p == u'-' || *p == u'+') {
        negative = *p++ == u'-';
    }
    // A "0x" prefix is taken for radix 0 or 16. Otherwise radix 0 picks octal after a leading 0
    // and decimal in every other case.
    if ((radix == 0 || radix == 16) && p[0] == u'0' && (p[1] == u'x' || p[1] == u'X')) {
        p += 2;
        radix = 16;
    } else if (radix == 0) {
        radix = p[0] == u'0' ? 8 : 10;
    }
    const WCHAR* digitsStart = p;
    long long value = 0;
    for (;; ++p) {
        int d;
        if (*p >= u'0' && *p <= u'9') {
            d = *p - u'0';
        } else if (*p >= u'a' && *p <= u'z') {
            d = *p - u'a' + 10;
        } else if (*p >= u'A' && *p <= u'Z') {
            d = *p - u'A' + 10;
        } else {
            break;
        }
        // A digit or letter beyond the radix ends the number, such as '8' in octal or 'g' in hex.
        if (d >= radix) {
            break;
        }
        // Once value passes LONG_MAX it stops growing, yet further digits are still consumed, so
        // end lands after the whole run.
        if (value <= LONG_MAX) {
            value = value * radix + d;
        }
    }
    // With no digits, end gets s to mark that nothing was converted; this includes "0x" with no
    // hex digits after it.
    if (end != nullptr) {
        *end = const_cast<WCHAR*>(p == digitsStart ? s : p);
    }
    // Overflow saturates by sign: LONG_MIN for negative input, LONG_MAX otherwise.
    if (value > LONG_MAX) {
        return negative ? LONG_MIN : LONG_MAX;
    }
    return negative ? -long(value) : long(value);
}

int _wtoi(const WCHAR* s) {
    const long value = wcstol(s, nullptr, 10);
    // Clamps the result from wcstol into the range of int.
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : int(value);
}
