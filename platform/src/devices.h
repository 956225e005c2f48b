// The kernel object behind a device handle.
#pragma once

#include <memory>
#include <string_view>

#include "handles.h"
#include "platform/devices.h"

namespace platform {

class DeviceObject : public KernelObject {
public:
    explicit DeviceObject(std::shared_ptr<StreamDevice> device) : device_(std::move(device)) {}
    StreamDevice& Device() { return *device_; }

private:
    std::shared_ptr<StreamDevice> device_;
};

// Opens a device by name; INVALID_HANDLE_VALUE with ERROR_DEV_NOT_EXIST when it is absent.
HANDLE OpenDevice(std::u16string_view name);

} // namespace platform
