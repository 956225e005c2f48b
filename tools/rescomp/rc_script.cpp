#include "rc_script.h"

namespace rescomp {

namespace {

using platform::resources::ResourceId;

// Names are numbers or words of ASCII letters, digits and '_' (the manifest admits no other).
std::string IdText(const ResourceId& id) {
    if (id.isNumber) {
        return std::to_string(id.number);
    }
    return std::string(id.text.begin(), id.text.end());
}

// A quoted file name; windres reads '\' as an escape, so it is doubled.
bool Quoted(const std::filesystem::path& file, std::string& out) {
    const std::string text = file.string();
    out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\n' || c == '\r') {
            return false;
        }
        if (c == '\\') {
            out += '\\';
        }
        out += c;
    }
    out += '"';
    return true;
}

} // namespace

bool RcScriptFor(const std::vector<ManifestItem>& items, std::string& script, std::string& error) {
    script = "// Written by rescomp from a resource manifest.\n";
    for (const ManifestItem& item : items) {
        std::string type;
        switch (item.kind) {
        case ManifestItem::Kind::Bitmap:
            type = "BITMAP";
            break;
        case ManifestItem::Kind::Icon:
            type = "ICON";
            break;
        case ManifestItem::Kind::Other:
            // A numbered custom type would read as a keyword's number: both forms stay apart.
            type = item.type.isNumber ? std::to_string(item.type.number) : IdText(item.type);
            break;
        }
        std::string file;
        if (!Quoted(item.file, file)) {
            error =
                "line " + std::to_string(item.line) + ": a file name with a quote or a line break";
            return false;
        }
        script += IdText(item.name) + " " + type + " " + file + "\n";
    }
    return true;
}

} // namespace rescomp
