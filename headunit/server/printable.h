// Text from outside (a file name of an inserted folder, a program's command line) as a line of the
// server's output may show it: control characters are written as \xHH, so a name with a line feed
// cannot start a line of its own that reads as the server's.
#pragma once

#include <string>
#include <string_view>

namespace headunit {

inline std::string Printable(std::string_view text) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            out += c;
            continue;
        }
        out += "\\x";
        out += kDigits[byte >> 4];
        out += kDigits[byte & 0xF];
    }
    return out;
}

} // namespace headunit
