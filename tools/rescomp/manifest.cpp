/*
 * Parses manifest text line by line into ManifestItems, stopping at the first bad line with an
 * error that names it. Each line that is neither blank nor a comment splits into a type word, a
 * name word and the rest as the file; the name and any custom type go through ParseId, while
 * BITMAP and ICON map to fixed numbered types. Items are appended to the caller's vector in
 * manifest order, a repeated type-and-name pair is refused, and relative files are joined onto
 * base.
 */
#include "manifest.h"

#include <charconv>
#include <sstream>

namespace rescomp {

namespace {

using platform::resources::ResourceId;

// Strips spaces, tabs and carriage returns from both ends, so CRLF manifests parse like LF ones;
// an all-blank string gives an empty one.
std::string Trim(std::string_view s) {
    const size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    const size_t last = s.find_last_not_of(" \t\r");
    return std::string(s.substr(first, last - first + 1));
}

// A number 1..65535, or a word of letters, digits and '_' that starts with a letter.
bool ParseId(const std::string& word, ResourceId& id) {
    if (word.empty()) {
        return false;
    }
    // A leading digit means a number: from_chars must consume the whole word, so "12a" fails, and
    // 0 or anything above 65535 (say 70000) is refused.
    if (word[0] >= '0' && word[0] <= '9') {
        unsigned value = 0;
        auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
        if (ec != std::errc() || end != word.data() + word.size() || value == 0 || value > 0xFFFF) {
            return false;
        }
        id = ResourceId::Number(uint16_t(value));
        return true;
    }
    // An overlong word is refused before any of its characters are checked.
    if (word.size() > platform::resources::kLongestResourceString) {
        return false;
    }
    // Each accepted character is ASCII, so widening it to one char16_t keeps it unchanged.
    std::u16string text;
    for (char c : word) {
        const bool ok =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) {
            return false;
        }
        text.push_back(char16_t(c));
    }
    id = ResourceId::Text(text);
    return true;
}

} // namespace

bool ParseManifest(const std::string& text, const std::filesystem::path& base,
                   std::vector<ManifestItem>& items, std::string& error) {
    std::istringstream in(text);
    std::string raw;
    int lineNumber = 0;
    while (std::getline(in, raw)) {
        ++lineNumber;
        const std::string line = Trim(raw);
        // Only a line whose first non-blank character is '#' is a comment; a '#' later on belongs
        // to the file name.
        if (line.empty() || line[0] == '#') {
            continue;
        }
        // Prefixes the line number and returns false, so each "return fail(...)" ends the parse
        // with the error set.
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(lineNumber) + ": " + why;
            return false;
        };
        // A line with a single word has no space or tab after trimming and fails here.
        const size_t typeEnd = line.find_first_of(" \t");
        if (typeEnd == std::string::npos) {
            return fail("expected <TYPE> <NAME> <FILE>");
        }
        // The file is everything after the name, trimmed, so it may hold spaces: "RGN 5 my
        // file.rgn" gives the file "my file.rgn".
        const std::string rest = Trim(std::string_view(line).substr(typeEnd));
        const size_t nameEnd = rest.find_first_of(" \t");
        if (nameEnd == std::string::npos) {
            return fail("expected <TYPE> <NAME> <FILE>");
        }
        const std::string type = line.substr(0, typeEnd);
        const std::string name = rest.substr(0, nameEnd);
        std::string file = Trim(std::string_view(rest).substr(nameEnd));
        // Removes one pair of enclosing quotes; a lone quote stays, and "" becomes empty and fails
        // below.
        if (file.size() >= 2 && file.front() == '"' && file.back() == '"') {
            file = file.substr(1, file.size() - 2);
        }
        if (file.empty()) {
            return fail("no file");
        }

        ManifestItem item;
        item.line = lineNumber;
        if (!ParseId(name, item.name)) {
            return fail("bad name '" + name + "' (a number 1..65535 or a word)");
        }
        if (type == "BITMAP") {
            item.kind = ManifestItem::Kind::Bitmap;
            item.type = ResourceId::Number(platform::resources::kBitmapType);
        } else if (type == "ICON") {
            item.kind = ManifestItem::Kind::Icon;
            item.type = ResourceId::Number(platform::resources::kGroupIconType);
        } else if (!ParseId(type, item.type)) {
            return fail("bad type '" + type + "' (BITMAP, ICON, a number or a word)");
        }
        // Pairs repeat only when both type and name match, so BITMAP 5 and ICON 5 can coexist
        // because their types differ.
        for (const ManifestItem& earlier : items) {
            if (earlier.type.Matches(item.type) && earlier.name.Matches(item.name)) {
                return fail("'" + type + " " + name + "' is already on line " +
                            std::to_string(earlier.line));
            }
        }
        std::filesystem::path path(file);
        // An absolute path is kept as written; a relative one is joined onto base.
        item.file = path.is_absolute() ? path : base / path;
        items.push_back(std::move(item));
    }
    return true;
}

} // namespace rescomp
