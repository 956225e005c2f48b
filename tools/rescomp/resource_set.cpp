#include "resource_set.h"

#include <deque>
#include <fstream>
#include <iterator>

#include "icon_group.h"

namespace rescomp {

using platform::resources::ResourceEntry;
using platform::resources::ResourceId;

bool ReadFileBytes(const std::filesystem::path& path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool BuildContainer(const std::vector<ManifestItem>& items, std::vector<uint8_t>& container,
                    std::string& error) {
    // Every resource's bytes live here while the container is written; a deque never moves them.
    std::deque<std::vector<uint8_t>> store;
    std::vector<ResourceEntry> entries;
    // Icon images are numbered across the module, in manifest order, as a resource script would.
    uint16_t nextIconId = 1;

    for (const ManifestItem& item : items) {
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(item.line) + " (" + item.file.string() + "): " + why;
            return false;
        };
        std::vector<uint8_t> bytes;
        if (!ReadFileBytes(item.file, bytes)) {
            return fail("cannot read the file");
        }
        switch (item.kind) {
        case ManifestItem::Kind::Bitmap:
            // Kept as the whole file (LoadBitmapW, its one reader, takes files and packed DIBs).
            // The program decodes it when it loads it: a broken bitmap fails the build instead.
            if (!platform::resources::DecodeBmp(bytes)) {
                return fail("not an 8-bit or 24-bit uncompressed BMP");
            }
            store.push_back(std::move(bytes));
            entries.push_back({item.type, item.name, store.back()});
            break;
        case ManifestItem::Kind::Icon: {
            IconGroup group;
            std::string why;
            if (!SplitIconFile(bytes, nextIconId, group, why)) {
                return fail(why);
            }
            for (auto& image : group.images) {
                store.push_back(std::move(image));
                entries.push_back({ResourceId::Number(platform::resources::kIconType),
                                   ResourceId::Number(nextIconId++), store.back()});
            }
            store.push_back(std::move(group.directory));
            entries.push_back({item.type, item.name, store.back()});
            break;
        }
        case ManifestItem::Kind::Other:
            store.push_back(std::move(bytes));
            entries.push_back({item.type, item.name, store.back()});
            break;
        }
    }
    container = platform::resources::WriteContainer(entries);
    return true;
}

} // namespace rescomp
