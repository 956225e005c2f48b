// The resources of one module: the program's own (compiled in) or a loaded resource library's.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include <windows.h>

#include "platform/page_memory.h"
#include "platform/resources.h"

namespace platform::resources {

class ResourceModule {
public:
    ResourceModule() = default;
    // A library: the module keeps the file's bytes that its entries point into.
    explicit ResourceModule(PageMemory bytes);
    ResourceModule(const ResourceModule&) = delete;
    ResourceModule& operator=(const ResourceModule&) = delete;

    // False when the container is malformed; then nothing is added.
    bool AddContainer(std::span<const uint8_t> container);
    // A library's entries from the bytes it was made with.
    bool AddOwnContainer() {
        return bytes_ &&
               AddContainer({static_cast<const uint8_t*>(bytes_->Data()), bytes_->Size()});
    }
    // The library's bytes, shared with bitmaps that decode from them later; null for the program.
    std::shared_ptr<const void> BytesHolder() const { return bytes_; }

    // The entry, or null with ERROR_RESOURCE_TYPE_NOT_FOUND / ERROR_RESOURCE_NAME_NOT_FOUND in
    // `error`.
    const ResourceEntry* Find(const ResourceId& type, const ResourceId& name, DWORD& error) const;
    bool Owns(const ResourceEntry* entry) const;

private:
    std::shared_ptr<const PageMemory> bytes_;
    std::deque<ResourceEntry> entries_; // a deque keeps handed-out entry addresses stable
};

} // namespace platform::resources
