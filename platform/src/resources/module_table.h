// The process's modules: the program's own, always there, and the resource libraries loaded with
// LoadLibraryW, by handle, with their reference counts.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <windows.h>

#include "resource_module.h"

namespace platform::resources {

class ModuleTable {
public:
    static ModuleTable& Instance();

    bool AddProgramContainer(std::span<const uint8_t> container);

    // Runs `use` on the module under the table's lock; false (ERROR_INVALID_HANDLE set) when the
    // handle names no module. A null handle is the program's own module.
    bool With(HMODULE module, const std::function<void(const ResourceModule&)>& use);
    // What keeps the module's resource bytes alive after FreeLibrary: a library's file image, or
    // null for the program's own resources (they live as long as the program) and unknown handles.
    std::shared_ptr<const void> BytesHolder(HMODULE module);

    // The handle of the library loaded from the host file, its count raised; null when it is not
    // loaded.
    HMODULE Reuse(const std::string& hostPath);
    HMODULE Add(const std::string& hostPath, std::unique_ptr<ResourceModule> module);
    // False when the handle names no library.
    bool Release(HMODULE module);

private:
    struct Library {
        std::string hostPath;
        int references = 0;
        std::unique_ptr<ResourceModule> module;
    };

    HMODULE RaiseLocked(const std::string& hostPath);

    std::mutex mutex_;
    ResourceModule program_;
    std::map<uintptr_t, Library> libraries_;
    uintptr_t nextHandle_ = 0x10000000;
};

} // namespace platform::resources
