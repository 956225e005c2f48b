// Names of the messages of the head-unit interface, for the stand-ins' logs.
#pragma once

#include <optional>
#include <string>

#include <windows.h>

namespace siblings {

// The registered messages a stand-in may meet, with their numbers in this head unit.
struct RegisteredMessages {
    UINT cannotPlay = 0;
    UINT mcuGetMode = 0;
    UINT usbGetMode = 0;

    // Registers the names (one number per name for all processes of the head unit).
    static RegisteredMessages Register();
};

// A log line for a message of the interface that a stand-in received: its name (or number),
// wParam and lParam; for WM_COPYDATA its code, wParam, byte count and the path it carries.
// Nothing for messages that are not of the interface (the window system's own, and the
// stand-in's private ones from WM_APP on).
std::optional<std::string> DescribeInterfaceMessage(const RegisteredMessages& registered,
                                                    UINT message, WPARAM wParam, LPARAM lParam);

} // namespace siblings
