/*
 * Holds the program's resource module and the loaded libraries, all behind one mutex; each library
 * is keyed by its handle and keeps its host path and a reference count. Loading calls Reuse first,
 * parses the file without the lock, then calls Add. Add searches again under the lock, so two
 * loads of one file end with one handle. Release lowers the count and frees the module when it
 * reaches zero.
 */
#include "module_table.h"

#include "platform/program.h"

namespace platform::resources {

namespace {

// Library handles are spaced like load addresses and never reused, so a freed handle names
// nothing.
constexpr uintptr_t kHandleStep = 0x10000;

} // namespace

ModuleTable& ModuleTable::Instance() {
    // Built once, on first use; C++ makes the initialization of this local static thread-safe.
    static ModuleTable table;
    return table;
}

bool ModuleTable::AddProgramContainer(std::span<const uint8_t> container) {
    std::lock_guard lock(mutex_);
    return program_.AddContainer(container);
}

bool ModuleTable::With(HMODULE module, const std::function<void(const ResourceModule&)>& use) {
    std::lock_guard lock(mutex_);
    if (module == nullptr || module == ProgramInstance()) {
        use(program_);
        return true;
    }
    auto it = libraries_.find(reinterpret_cast<uintptr_t>(module));
    if (it == libraries_.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    use(*it->second.module);
    return true;
}

// The caller holds mutex_. Scans by host path and raises the count of the first match.
HMODULE ModuleTable::RaiseLocked(const std::string& hostPath) {
    for (auto& [handle, library] : libraries_) {
        if (library.hostPath == hostPath) {
            ++library.references;
            return reinterpret_cast<HMODULE>(handle);
        }
    }
    return nullptr;
}

HMODULE ModuleTable::Reuse(const std::string& hostPath) {
    std::lock_guard lock(mutex_);
    return RaiseLocked(hostPath);
}

HMODULE ModuleTable::Add(const std::string& hostPath, std::unique_ptr<ResourceModule> module) {
    std::lock_guard lock(mutex_);
    // Two threads may have read the same file at once: the first one added wins.
    if (HMODULE loaded = RaiseLocked(hostPath)) {
        return loaded;
    }
    // The first handle is 0x10000000 and the next is 0x10010000; the counter only grows.
    const uintptr_t handle = nextHandle_;
    nextHandle_ += kHandleStep;
    libraries_.emplace(handle, Library{hostPath, 1, std::move(module)});
    return reinterpret_cast<HMODULE>(handle);
}

bool ModuleTable::Release(HMODULE module) {
    std::lock_guard lock(mutex_);
    auto it = libraries_.find(reinterpret_cast<uintptr_t>(module));
    if (it == libraries_.end()) {
        return false;
    }
    // Any BytesHolder result taken earlier still keeps the file bytes alive after the erase.
    if (--it->second.references == 0) {
        libraries_.erase(it);
    }
    return true;
}

std::shared_ptr<const void> ModuleTable::BytesHolder(HMODULE module) {
    std::shared_ptr<const void> holder;
    With(module, [&](const ResourceModule& m) { holder = m.BytesHolder(); });
    return holder;
}

} // namespace platform::resources
