// FindResourceW, LoadResource, SizeofResource, LockResource over the module table.
#include <optional>

#include "module_table.h"

namespace platform::resources {

bool RegisterProgramResources(std::span<const uint8_t> container) {
    return ModuleTable::Instance().AddProgramContainer(container);
}

namespace {

// A name or type as the caller passes it: MAKEINTRESOURCEW(n), "#n", or a string.
std::optional<ResourceId> IdOf(LPCWSTR value) {
    if (IS_INTRESOURCE(value)) {
        const auto number = uint16_t(reinterpret_cast<uintptr_t>(value));
        if (number == 0) {
            return std::nullopt;
        }
        return ResourceId::Number(number);
    }
    std::u16string text;
    for (size_t i = 0; value[i] != 0; ++i) {
        if (i == kLongestResourceString) {
            return std::nullopt; // longer than any resource string: names nothing
        }
        text.push_back(value[i]);
    }
    if (text.size() > 1 && text[0] == u'#') {
        uint32_t number = 0;
        bool digits = true;
        for (size_t i = 1; i < text.size() && digits; ++i) {
            digits = text[i] >= u'0' && text[i] <= u'9';
            number = number * 10 + uint32_t(text[i] - u'0');
            digits = digits && number <= 0xFFFF;
        }
        if (digits && number != 0) {
            return ResourceId::Number(uint16_t(number));
        }
    }
    return ResourceId::Text(text);
}

const ResourceEntry* EntryOf(HRSRC resource) {
    return reinterpret_cast<const ResourceEntry*>(resource);
}

// The entry when it belongs to the module; else null with ERROR_INVALID_HANDLE.
const ResourceEntry* CheckedEntry(HMODULE module, HRSRC resource) {
    const ResourceEntry* found = nullptr;
    if (resource == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (!ModuleTable::Instance().With(module, [&](const ResourceModule& m) {
            if (m.Owns(EntryOf(resource))) {
                found = EntryOf(resource);
            }
        })) {
        return nullptr;
    }
    if (found == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
    }
    return found;
}

} // namespace

} // namespace platform::resources

using platform::resources::ModuleTable;
using platform::resources::ResourceEntry;
using platform::resources::ResourceModule;

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
    if (name == nullptr || type == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const auto typeId = platform::resources::IdOf(type);
    const auto nameId = platform::resources::IdOf(name);
    const ResourceEntry* found = nullptr;
    DWORD error = ERROR_RESOURCE_TYPE_NOT_FOUND;
    if (!ModuleTable::Instance().With(module, [&](const ResourceModule& m) {
            if (!typeId) {
                return;
            }
            if (!nameId) {
                // The type may still be known: report which of the two is missing.
                m.Find(*typeId, platform::resources::ResourceId::Number(0), error);
                return;
            }
            found = m.Find(*typeId, *nameId, error);
        })) {
        return nullptr;
    }
    if (found == nullptr) {
        SetLastError(error);
        return nullptr;
    }
    return reinterpret_cast<HRSRC>(const_cast<ResourceEntry*>(found));
}

HGLOBAL LoadResource(HMODULE module, HRSRC resource) {
    const ResourceEntry* entry = platform::resources::CheckedEntry(module, resource);
    if (entry == nullptr) {
        return nullptr;
    }
    // An empty resource still loads: its data is an empty block, not a failure.
    static const uint8_t kEmpty = 0;
    const uint8_t* data = entry->data.empty() ? &kEmpty : entry->data.data();
    return const_cast<uint8_t*>(data);
}

DWORD SizeofResource(HMODULE module, HRSRC resource) {
    const ResourceEntry* entry = platform::resources::CheckedEntry(module, resource);
    return entry == nullptr ? 0 : DWORD(entry->data.size());
}

LPVOID LockResource(HGLOBAL data) {
    return data;
}
