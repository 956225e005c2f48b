/*
 * Keeps a process-wide registry of device factories, keyed by case-folded name and guarded by one
 * mutex, with a fallback resolver for names that have no registration. OpenDevice copies the
 * factory or resolver under the lock, builds the StreamDevice outside it, and wraps it in a
 * DeviceObject handle. DeviceIoControl finds that handle and passes the caller's buffers to the
 * device's IoControl as spans.
 */
#include "devices.h"

#include <map>
#include <mutex>
#include <string>

#include "connected/server_device.h"
#include "platform/unicode.h"

namespace platform {

namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::u16string, DeviceFactory> factories; // keyed by the folded name
    // Names without a registration go to the display server's devices when a server runs.
    DeviceResolver resolver = connected::ResolveServerDevice;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

} // namespace

// Accepts exactly five characters: three that fold to a..z, a digit, then a colon. "COM1:" passes;
// "COM10:" has six characters and is refused.
bool IsDeviceName(std::u16string_view name) {
    if (name.size() != 5 || name[4] != u':' || name[3] < u'0' || name[3] > u'9') {
        return false;
    }
    for (size_t i = 0; i < 3; ++i) {
        const char16_t c = FoldCase(name[i]);
        if (c < u'a' || c > u'z') {
            return false;
        }
    }
    return true;
}

void RegisterDevice(std::u16string_view name, DeviceFactory factory) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.factories[FoldString(name)] = std::move(factory);
}

void UnregisterDevice(std::u16string_view name) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.factories.erase(FoldString(name));
}

void SetDeviceResolver(DeviceResolver resolver) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.resolver = std::move(resolver);
}

HANDLE OpenDevice(std::u16string_view name) {
    DeviceFactory factory;
    DeviceResolver resolver;
    {
        Registry& registry = TheRegistry();
        std::lock_guard lock(registry.mutex);
        auto it = registry.factories.find(FoldString(name));
        if (it != registry.factories.end()) {
            factory = it->second;
        }
        resolver = registry.resolver;
    }
    std::shared_ptr<StreamDevice> device;
    // A registered factory wins over the resolver, even when the resolver knows the same name.
    if (factory) {
        device = factory();
    } else if (resolver) {
        device = resolver(name);
    }
    if (!device) {
        SetLastError(ERROR_DEV_NOT_EXIST);
        return INVALID_HANDLE_VALUE;
    }
    return AddHandle(std::make_shared<DeviceObject>(std::move(device)));
}

} // namespace platform

BOOL DeviceIoControl(HANDLE device, DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                     LPDWORD returned, LPOVERLAPPED overlapped) {
    if (overlapped != nullptr) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    if ((in == nullptr && inSize != 0) || (out == nullptr && outSize != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto object = platform::LookupHandle<platform::DeviceObject>(device);
    if (!object) {
        return FALSE;
    }
    DWORD count = 0;
    DWORD error = ERROR_SUCCESS;
    const bool ok = object->Device().IoControl(
        code, std::span<const BYTE>(static_cast<const BYTE*>(in), inSize),
        std::span<BYTE>(static_cast<BYTE*>(out), outSize), count, error);
    // On failure the count is reported as zero, whatever the device wrote into count.
    if (returned != nullptr) {
        *returned = ok ? count : 0;
    }
    if (!ok) {
        // A device that fails without naming an error still leaves a nonzero error code.
        SetLastError(error == ERROR_SUCCESS ? ERROR_GEN_FAILURE : error);
        return FALSE;
    }
    return TRUE;
}
