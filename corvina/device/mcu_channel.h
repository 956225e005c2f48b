// The parameter channel to the head unit's microcontroller, through its stream device "MCU1:".
#pragma once

#include <windows.h>

class McuChannel {
public:
    // Opens the device at once; the handle stays for the whole run, also when the open failed.
    McuChannel();
    // Closes the device handle (also an invalid one).
    virtual ~McuChannel();
    McuChannel(const McuChannel&) = delete;
    McuChannel& operator=(const McuChannel&) = delete;

    // Sets a parameter: the 8-byte request (parameter number, then b1..b4) with control code 1110.
    BOOL SetMcuParam(WPARAM parameter, BYTE b1, BYTE b2 = 0, BYTE b3 = 0, BYTE b4 = 0);
    // Reads a parameter: the 4-byte request with control code 1111; the answer's bytes 0..3 go
    // through the pointers that are given, whether or not the call succeeded.
    BOOL GetMcuParam(WPARAM parameter, PBYTE b1, PBYTE b2 = NULL, PBYTE b3 = NULL, PBYTE b4 = NULL);

private:
    HANDLE device;
};
