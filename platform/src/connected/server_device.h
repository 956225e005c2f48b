// Stream devices that the display server provides ("MCU1:"), reached through the connection.
#pragma once

#include <memory>
#include <string_view>

#include "platform/devices.h"

namespace platform::connected {

// The device registry's resolver for names without a registration: the server's device of that
// name when the process is connected and the server has one; else null (the device is absent).
std::shared_ptr<StreamDevice> ResolveServerDevice(std::u16string_view name);

} // namespace platform::connected
