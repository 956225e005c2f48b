/*
 * Implements the printf-style formatter, producing UTF-16 text. FormatWide copies the caller's
 * va_list into an Arguments object, and FormatWith scans the format, copying plain units. Each '%'
 * is parsed into a Directive by ParseFlags, ParseWidth, ParsePrecision and ParseSize in that
 * order, which is also the order in which '*' arguments are read. AppendConversion then reads the
 * value from the same Arguments cursor and renders it, and Pad applies width and alignment. Every
 * step advances one shared va_list, so arguments are consumed strictly in format order.
 */
#include "wide_format.h"

#include <cstdint>
#include <cstring>

#include "platform/unicode.h"

namespace platform {

namespace {

struct Directive {
    bool left = false;
    bool zero = false;
    // A width given as digits is capped at 4096; a '*' width is taken as passed, negated for left
    // alignment when negative.
    int width = 0;
    // -1 means no precision. A negative '*' precision keeps that meaning, since only precision >=
    // 0 truncates.
    int precision = -1;
    int size = 0;            // -1 h, 0 default/l, 2 ll
    bool wideForced = false; // l or ll: %S takes a UTF-16 string
};

// Appends body padded to width; a body already that wide is appended whole, never cut. '-' pads on
// the right and wins over '0'. Zero fill applies only to numbers and goes after a leading minus,
// so "-42" at width 5 gives "-0042".
void Pad(std::u16string& out, std::u16string_view body, const Directive& directive, bool numeric) {
    const size_t width = directive.width > 0 ? size_t(directive.width) : 0;
    if (body.size() >= width) {
        out += body;
        return;
    }
    const size_t fill = width - body.size();
    if (directive.left) {
        out += body;
        out.append(fill, u' ');
    } else if (directive.zero && numeric) {
        size_t sign = (!body.empty() && body[0] == u'-') ? 1 : 0;
        out += body.substr(0, sign);
        out.append(fill, u'0');
        out += body.substr(sign);
    } else {
        out.append(fill, u' ');
        out += body;
    }
}

// Writes digits least significant first, then reverses them; the do-while yields "0" for zero. A
// 64-bit value needs at most 20 decimal or 16 hex digits, well under the 32-char buffer.
std::u16string Digits(uint64_t value, unsigned radix, bool upper) {
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char buffer[32];
    int n = 0;
    do {
        buffer[n++] = set[value % radix];
        value /= radix;
    } while (value != 0 && n < 32);
    std::u16string out;
    while (n > 0) {
        out += char16_t(buffer[--n]);
    }
    return out;
}

// The variadic arguments in a copy of their own, so that every step below reads from one cursor.
struct Arguments {
    // Wrapping the va_list in a struct lets helpers take it by reference, so va_arg in a helper
    // advances the one cursor shared with the caller.
    va_list list;
};

// Consumes any run of flag characters in any order; '+', ' ' and '#' change nothing in the output.
const char16_t* ParseFlags(const char16_t* p, Directive& directive) {
    for (;; ++p) {
        if (*p == u'-') {
            directive.left = true;
        } else if (*p == u'0') {
            directive.zero = true;
        } else if (*p == u'+' || *p == u' ' || *p == u'#') {
            // accepted and ignored
        } else {
            return p;
        }
    }
}

const char16_t* ParseWidth(const char16_t* p, Directive& directive, Arguments& args) {
    if (*p == u'*') {
        // A negative '*' width means left alignment, as in printf.
        directive.width = va_arg(args.list, int);
        if (directive.width < 0) {
            directive.left = true;
            directive.width = -directive.width;
        }
        return p + 1;
    }
    while (*p >= u'0' && *p <= u'9') {
        directive.width = directive.width * 10 + (*p++ - u'0');
        // Capping while parsing also keeps the int from overflowing on long digit runs.
        if (directive.width > 4096) {
            directive.width = 4096;
        }
    }
    return p;
}

const char16_t* ParsePrecision(const char16_t* p, Directive& directive, Arguments& args) {
    if (*p != u'.') {
        return p;
    }
    ++p;
    // A '.' with no digits means precision 0; for example, "%.s" prints none of the string.
    directive.precision = 0;
    if (*p == u'*') {
        directive.precision = va_arg(args.list, int);
        return p + 1;
    }
    while (*p >= u'0' && *p <= u'9') {
        directive.precision = directive.precision * 10 + (*p++ - u'0');
        if (directive.precision > 1 << 20) {
            directive.precision = 1 << 20;
        }
    }
    return p;
}

// h and hh both mean 16 bits. l sets wideForced but leaves size 0 (32 bits), while ll also sets
// size 2. I64 is matched one character at a time, so the test stops at a terminator.
const char16_t* ParseSize(const char16_t* p, Directive& directive) {
    if (*p == u'h') {
        ++p;
        if (*p == u'h') {
            ++p;
        }
        directive.size = -1;
        return p;
    }
    if (*p == u'l') {
        ++p;
        directive.wideForced = true;
        if (*p == u'l') {
            ++p;
            directive.size = 2;
        }
        return p;
    }
    if (p[0] == u'I' && p[1] == u'6' && p[2] == u'4') {
        directive.size = 2;
        return p + 3;
    }
    return p;
}

// Reads flags, width, precision and size; returns the conversion character's position.
const char16_t* ParseDirective(const char16_t* p, Directive& directive, Arguments& args) {
    p = ParseFlags(p, directive);
    p = ParseWidth(p, directive, args);
    p = ParsePrecision(p, directive, args);
    return ParseSize(p, directive);
}

// %S without l, and %hs, take an 8-bit string decoded with Utf8ToUtf16; %s, %ls and %lS take
// UTF-16. A null pointer prints "(null)". Precision counts UTF-16 units after conversion, so it
// can split a surrogate pair.
void AppendString(std::u16string& out, char16_t conversion, const Directive& directive,
                  Arguments& args) {
    std::u16string text;
    const bool narrow = directive.size == -1;
    const bool eightBit =
        (conversion == u'S' && !directive.wideForced) || (conversion == u's' && narrow);
    if (eightBit) {
        const char* s = va_arg(args.list, const char*);
        text = s ? Utf8ToUtf16(s) : u"(null)";
    } else {
        const char16_t* s = va_arg(args.list, const char16_t*);
        text = s ? std::u16string(s) : u"(null)";
    }
    if (directive.precision >= 0 && size_t(directive.precision) < text.size()) {
        text.resize(size_t(directive.precision));
    }
    Pad(out, text, directive, false);
}

void AppendSigned(std::u16string& out, const Directive& directive, Arguments& args) {
    // A value read as int is sign-extended; h then narrows it to int16_t, so 0x18000 with %hd
    // prints -32768.
    int64_t value = directive.size == 2 ? va_arg(args.list, long long) : va_arg(args.list, int);
    if (directive.size == -1) {
        value = int16_t(value);
    }
    std::u16string body =
        Digits(value < 0 ? uint64_t(0) - uint64_t(value) : uint64_t(value), 10, false);
    if (value < 0) {
        body.insert(body.begin(), u'-');
    }
    Pad(out, body, directive, true);
}

void AppendUnsigned(std::u16string& out, char16_t conversion, const Directive& directive,
                    Arguments& args) {
    // Without ll the argument is read as unsigned int; h keeps the low 16 bits, so 0x12345 with
    // %hx prints 2345.
    uint64_t value = directive.size == 2 ? va_arg(args.list, unsigned long long)
                                         : va_arg(args.list, unsigned int);
    if (directive.size == -1) {
        value = uint16_t(value);
    }
    // Only 'u' is decimal; 'x' and 'X' are hex, and 'X' uses upper-case digits.
    const unsigned radix = conversion == u'u' ? 10 : 16;
    Pad(out, Digits(value, radix, conversion == u'X'), directive, true);
}

// Takes the directive by value so the forced zero fill and the width of 2 * sizeof(void*) (16 on a
// 64-bit build) stay local. Any width from the format is replaced, and a '-' flag still turns the
// zero fill into spaces on the right.
void AppendPointer(std::u16string& out, Directive directive, Arguments& args) {
    const void* value = va_arg(args.list, const void*);
    directive.zero = true;
    directive.width = 2 * int(sizeof(void*));
    Pad(out, Digits(reinterpret_cast<uintptr_t>(value), 16, true), directive, true);
}

// Appends one conversion; false when the character names none.
bool AppendConversion(std::u16string& out, char16_t conversion, const Directive& directive,
                      Arguments& args) {
    switch (conversion) {
    case u's':
    case u'S':
        AppendString(out, conversion, directive, args);
        return true;
    case u'c': {
        // A character argument arrives promoted to int and is cut to one UTF-16 unit.
        char16_t c = char16_t(va_arg(args.list, int));
        Pad(out, std::u16string_view(&c, 1), directive, false);
        return true;
    }
    case u'd':
    case u'i':
        AppendSigned(out, directive, args);
        return true;
    case u'u':
    case u'x':
    case u'X':
        AppendUnsigned(out, conversion, directive, args);
        return true;
    case u'p':
        AppendPointer(out, directive, args);
        return true;
    default:
        return false;
    }
}

void FormatWith(std::u16string& out, const char16_t* format, Arguments& args) {
    for (const char16_t* p = format; *p != 0; ++p) {
        if (*p != u'%') {
            out += *p;
            continue;
        }
        // start keeps the position of the '%', so an incomplete or unknown directive can be copied
        // out verbatim.
        const char16_t* start = p++;
        if (*p == u'%') {
            out += u'%';
            continue;
        }
        Directive directive;
        p = ParseDirective(p, directive, args);
        // Returning here matters, because the loop's ++p would otherwise step past the terminator.
        // A trailing "%" alone is copied as "%".
        if (*p == 0) {
            out.append(start, p); // a directive cut short by the end is copied as it stands
            return;
        }
        // An unknown conversion such as "%5q" is copied along with its conversion character; any
        // '*' arguments it named have already been consumed.
        if (!AppendConversion(out, *p, directive, args)) {
            out.append(start, p + 1);
        }
    }
}

} // namespace

// A null format appends nothing. va_copy leaves the caller's va_list unadvanced, and va_end
// releases the copy.
void FormatWide(std::u16string& out, const char16_t* format, va_list args) {
    if (format == nullptr) {
        return;
    }
    Arguments arguments;
    va_copy(arguments.list, args);
    FormatWith(out, format, arguments);
    va_end(arguments.list);
}

} // namespace platform
