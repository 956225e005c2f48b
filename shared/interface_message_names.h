// The names of the head-unit interface's messages, for the tools that show or take them (the
// stand-ins' logs, the headunit command): the private messages by number, and the registered ones
// by the name they are registered with, whose number each head unit hands out at run time.
#pragma once

#include "shared/headunit_interface.h"

struct InterfaceMessageName {
    UINT number;
    const char* name;
};

// WM_CLOSE is the one message of the window system in the interface: Corvina closes its siblings
// with it.
inline constexpr InterfaceMessageName INTERFACE_MESSAGE_NAMES[] = {
    {WM_CLOSE, "WM_CLOSE"},
    {WM_BROWSER_HIDE, "WM_BROWSER_HIDE"},
    {WM_BROWSER_SHOW, "WM_BROWSER_SHOW"},
    {WM_USB_READ_ERROR, "WM_USB_READ_ERROR"},
    {WM_PLAY_NEXT_FOLDER, "WM_PLAY_NEXT_FOLDER"},
    {WM_SETTING_CHANGED, "WM_SETTING_CHANGED"},
    {WM_FILELIST_BUSY, "WM_FILELIST_BUSY"},
    {WM_USB_STATE, "WM_USB_STATE"},
    {WM_SOURCE_CHANGING, "WM_SOURCE_CHANGING"},
    {WM_TAGS_READY, "WM_TAGS_READY"},
};

inline constexpr const WCHAR* INTERFACE_REGISTERED_MESSAGES[] = {
    REGISTERED_MCU_GET_MODE,
    REGISTERED_USB_GET_MODE,
    REGISTERED_CANNOT_PLAY,
};
