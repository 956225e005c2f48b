// The device registry: stream devices such as "MCU1:" that programs open with CreateFileW and
// drive with DeviceIoControl. The simulator registers its services here; tests install doubles.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include <windows.h>

namespace platform {

class StreamDevice {
public:
    virtual ~StreamDevice() = default;
    // Carries out one control request. On success returns true and sets returned to the number of
    // output bytes written; on failure returns false and sets error to a platform error code.
    virtual bool IoControl(DWORD code, std::span<const BYTE> in, std::span<BYTE> out,
                           DWORD& returned, DWORD& error) = 0;
};

// Makes a device available under a name such as u"MCU1:" (matched without regard to case). The
// factory runs at each CreateFileW of the name and may return null when the device is absent.
using DeviceFactory = std::function<std::shared_ptr<StreamDevice>()>;
void RegisterDevice(std::u16string_view name, DeviceFactory factory);
void UnregisterDevice(std::u16string_view name);

// Consulted for names that no registration covers (the simulator's connection resolves its own).
using DeviceResolver = std::function<std::shared_ptr<StreamDevice>(std::u16string_view name)>;
void SetDeviceResolver(DeviceResolver resolver);

// True when the name has the form of a stream device: three letters, a digit and a colon.
bool IsDeviceName(std::u16string_view name);

} // namespace platform
