/*
 * Parses the two command-line forms. DiskPresentFlag reads the leading Y or N, and
 * SettingsArgument reads the signed decimal after the blank, only on lines that the flag check
 * accepts.
 */
#include "headunit/siblings/command_line.h"

namespace siblings {

namespace {

// The largest nine-digit value, 999,999,999, is below 2,147,483,647.
constexpr size_t kMostDigits = 9; // no overflow of an int

} // namespace

std::optional<bool> DiskPresentFlag(std::u16string_view commandLine) {
    // "Y" alone passes and "Y 5" passes; "YN" fails on its second character.
    if (commandLine.empty() || (commandLine.size() > 1 && commandLine[1] != u' ')) {
        return std::nullopt;
    }
    if (commandLine[0] == u'Y') {
        return true;
    }
    if (commandLine[0] == u'N') {
        return false;
    }
    return std::nullopt;
}

std::optional<int> SettingsArgument(std::u16string_view commandLine) {
    if (!DiskPresentFlag(commandLine) || commandLine.size() < 3) {
        return std::nullopt;
    }
    std::u16string_view number = commandLine.substr(2);
    // A size of at least 3 guarantees a first character here: "N -42" gives -42, while "N -"
    // leaves nothing and fails.
    const bool negative = number.front() == u'-';
    if (negative) {
        number.remove_prefix(1);
    }
    if (number.empty() || number.size() > kMostDigits) {
        return std::nullopt;
    }
    int value = 0;
    for (char16_t c : number) {
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        value = value * 10 + int(c - u'0');
    }
    return negative ? -value : value;
}

} // namespace siblings
