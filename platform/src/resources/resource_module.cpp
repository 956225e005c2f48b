/*
 * Holds one module's entries, parsed from containers, and, for a library, the file bytes that
 * those entries point into. AddContainer appends either all of a container's entries or none. Find
 * scans in insertion order, so the first match wins. Owns confirms that a handle is the address of
 * one of this module's entries.
 */
#include "resource_module.h"

namespace platform::resources {

ResourceModule::ResourceModule(PageMemory bytes)
    : bytes_(std::make_shared<const PageMemory>(std::move(bytes))) {}

bool ResourceModule::AddContainer(std::span<const uint8_t> container) {
    auto parsed = ParseContainer(container);
    if (!parsed) {
        return false;
    }
    entries_.insert(entries_.end(), parsed->begin(), parsed->end());
    return true;
}

const ResourceEntry* ResourceModule::Find(const ResourceId& type, const ResourceId& name,
                                          DWORD& error) const {
    bool typeSeen = false;
    for (const ResourceEntry& entry : entries_) {
        if (!entry.type.Matches(type)) {
            continue;
        }
        typeSeen = true;
        if (entry.name.Matches(name)) {
            return &entry;
        }
    }
    // Example: when a type matches but no name does, the result is ERROR_RESOURCE_NAME_NOT_FOUND.
    error = typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND;
    return nullptr;
}

bool ResourceModule::Owns(const ResourceEntry* entry) const {
    for (const ResourceEntry& candidate : entries_) {
        if (&candidate == entry) {
            return true;
        }
    }
    return false;
}

} // namespace platform::resources
