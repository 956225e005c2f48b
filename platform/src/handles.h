// The kernel's handle table: every HANDLE the layer hands out names one kernel object.
#pragma once

#include <memory>

#include <windows.h>

namespace platform {

class KernelObject {
public:
    virtual ~KernelObject() = default;
};

// Registers an object and returns its new handle. Handle values are never reused within a run,
// so a stale handle can never reach another object.
HANDLE AddHandle(std::shared_ptr<KernelObject> object);

// The object behind a handle, or null (with ERROR_INVALID_HANDLE set) when the handle names no
// object of the wanted kind.
template <class T> std::shared_ptr<T> LookupHandle(HANDLE handle);

// Removes a handle from the table; the object lives on while other holders keep it.
std::shared_ptr<KernelObject> RemoveHandle(HANDLE handle);

std::shared_ptr<KernelObject> LookupAnyHandle(HANDLE handle);

template <class T> std::shared_ptr<T> LookupHandle(HANDLE handle) {
    auto object = std::dynamic_pointer_cast<T>(LookupAnyHandle(handle));
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
    }
    return object;
}

} // namespace platform
