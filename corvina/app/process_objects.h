// The objects that live for Corvina's whole run. The program makes one before its entry point and
// destroys it after the entry point has returned: the members are constructed in this order and
// destroyed in the reverse one. Tests make their own, after installing their devices.
#pragma once

#include <windows.h>

#include "corvina/device/mcu_channel.h"
#include "corvina/mainwindow/message_box_window.h"
#include "corvina/media/device_settings.h"

struct ProcessObjects {
    // Registers "WM_MCU_GET_MODE", then "WM_USB_GET_MODE", after the other members exist.
    ProcessObjects();
    ProcessObjects(const ProcessObjects&) = delete;
    ProcessObjects& operator=(const ProcessObjects&) = delete;

    MessageBoxWindow messageBox;   // the restart notice; no window until it is shown
    McuChannel mcuChannel;         // opens "MCU1:" at once
    DeviceSettings deviceSettings; // read when the main window is made and on setting changes
    UINT mcuGetModeMessage;        // the head unit reports an MCU parameter
    UINT usbGetModeMessage;        // the head unit reports the disk inserted or removed
};
