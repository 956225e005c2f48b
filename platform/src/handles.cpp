#include "handles.h"

#include "handle_table.h"

namespace platform {

namespace {

HandleTable<KernelObject>& TheTable() {
    // Built on first use, so it is destroyed after every static object that opened a handle.
    static HandleTable<KernelObject> table(0x1000);
    return table;
}

uintptr_t ValueOf(HANDLE handle) {
    return reinterpret_cast<uintptr_t>(handle);
}

} // namespace

HANDLE AddHandle(std::shared_ptr<KernelObject> object) {
    return reinterpret_cast<HANDLE>(TheTable().Add(std::move(object)));
}

std::shared_ptr<KernelObject> LookupAnyHandle(HANDLE handle) {
    return TheTable().Find(ValueOf(handle));
}

std::shared_ptr<KernelObject> RemoveHandle(HANDLE handle) {
    return TheTable().Remove(ValueOf(handle));
}

} // namespace platform
