// The printf-style formatter behind wsprintfW, NKDbgPrintfW and the wide stream output.
#pragma once

#include <cstdarg>
#include <string>

namespace platform {

// Appends the formatted text to out. Directives: %s and %ls (UTF-16 string), %S and %hs (8-bit
// string), %c, %d, %i, %u, %x, %X, %p and %%; flags '-' and '0'; a width and a precision, each a
// number or '*'; size prefixes h, l (32 bits, as on the platform), ll and I64 (64 bits).
// An unknown directive is copied as it stands.
void FormatWide(std::u16string& out, const char16_t* format, va_list args);

} // namespace platform
