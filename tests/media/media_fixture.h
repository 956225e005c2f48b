// Helpers of the media library tests: device paths as UTF-16 and the listing of a model as text.
#pragma once

#include <string>
#include <vector>

#include "corvina/media/media_folder.h"
#include "corvina/media/media_paths.h"

namespace media_test {

// "D name" for a folder entry, "F name" for a file entry, "F! name" for a failed file, where name
// is the entry's last path component.
inline std::vector<std::string> Listing(const MediaFolder& model) {
    std::vector<std::string> out;
    for (ItemNode* node = model.entries.head; node != nullptr; node = node->next) {
        const auto* entry = static_cast<const MediaEntry*>(node->item);
        std::string line = entry->isFile ? (entry->failed ? "F! " : "F ") : "D ";
        for (const WCHAR* c = LastComponent(entry->path); *c != 0; ++c) {
            line += char(*c); // fixture names are ASCII
        }
        out.push_back(line);
    }
    return out;
}

inline std::u16string Wide(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

} // namespace media_test
