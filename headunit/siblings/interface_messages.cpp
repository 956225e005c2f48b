/*
 * Turns window messages into log lines. WM_COPYDATA is described from its COPYDATASTRUCT, and
 * other numbers are named from the fixed table, the three registered numbers, or their range.
 * Messages outside all of these get no description, so ordinary window traffic is left out of the
 * log.
 */
#include "headunit/siblings/interface_messages.h"

#include <span>

#include "headunit/siblings/path_record.h"
#include "headunit/siblings/sibling_log.h"
#include "shared/headunit_interface.h"
#include "shared/interface_message_names.h"

namespace siblings {

namespace {

std::string NameOf(const RegisteredMessages& registered, UINT message) {
    for (const auto& named : INTERFACE_MESSAGE_NAMES) {
        if (named.number == message) {
            return named.name;
        }
    }
    // A name that could not be registered has the number 0, which no message matches.
    if (message == 0) {
        return {};
    }
    if (message == registered.cannotPlay) {
        return "HEADUNIT_CANNOT_PLAY";
    }
    if (message == registered.mcuGetMode) {
        return "WM_MCU_GET_MODE";
    }
    if (message == registered.usbGetMode) {
        return "WM_USB_GET_MODE";
    }
    // Numbers the stand-ins do not know are still of the interface: private messages of the
    // head unit below WM_APP, and registered messages.
    if ((message >= WM_USER && message < WM_APP) || message >= MAXINTATOM) {
        return "message " + std::to_string(message);
    }
    return {};
}

std::string DescribeCopyData(WPARAM wParam, LPARAM lParam) {
    // lParam holds a COPYDATASTRUCT pointer, valid only while the sent message is being handled.
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    std::string line = "WM_COPYDATA wParam=" + std::to_string(wParam);
    if (data == nullptr) {
        return line + " no data";
    }
    line += " code=" + std::to_string(data->dwData) + " bytes=" + std::to_string(data->cbData);
    if (data->lpData != nullptr) {
        // The path is read from exactly cbData bytes.
        const std::span<const BYTE> bytes(static_cast<const BYTE*>(data->lpData), data->cbData);
        line += " path=" + Quoted(PathInRecord(bytes));
    }
    return line;
}

} // namespace

RegisteredMessages RegisteredMessages::Register() {
    RegisteredMessages registered;
    // RegisterWindowMessageW gives every process the same number for the same string, and 0 on
    // failure.
    registered.cannotPlay = RegisterWindowMessageW(REGISTERED_CANNOT_PLAY);
    registered.mcuGetMode = RegisterWindowMessageW(REGISTERED_MCU_GET_MODE);
    registered.usbGetMode = RegisterWindowMessageW(REGISTERED_USB_GET_MODE);
    return registered;
}

std::optional<std::string> DescribeInterfaceMessage(const RegisteredMessages& registered,
                                                    UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA) {
        return DescribeCopyData(wParam, lParam);
    }
    std::string name = NameOf(registered, message);
    // An empty name means the message is not part of the interface.
    if (name.empty()) {
        return std::nullopt;
    }
    return name + " wParam=" + std::to_string(wParam) + " lParam=" + std::to_string(lParam);
}

} // namespace siblings
