#include "corvina/app/process_objects.h"

#include "shared/headunit_interface.h"

// The message box only keeps the address of the channel, which is constructed right after it.
ProcessObjects::ProcessObjects()
    : messageBox(&mcuChannel), mcuGetModeMessage(RegisterWindowMessageW(REGISTERED_MCU_GET_MODE)),
      usbGetModeMessage(RegisterWindowMessageW(REGISTERED_USB_GET_MODE)) {}
