// The device settings that Corvina reads from the head unit's byte-coded settings file: a count N,
// then N pairs of identifier and value, one byte each. Corvina never writes the file.
#pragma once

#include <windows.h>

class DeviceSettings {
public:
    // All fields 0, as the program's static data; the file is read only by Load.
    DeviceSettings();
    virtual ~DeviceSettings();

    // Sets the defaults, then takes the value of each pair whose identifier is known; a later pair
    // overwrites an earlier one. A missing or unreadable file, or one of even length, leaves the
    // defaults.
    void Load();

    int setting0; // identifier 0, default 6
    int setting1; // identifier 1
    int setting2; // identifier 2: a selected list row scrolls its name only while this is 0
    int setting4; // identifier 4: relayed to the MCU; non-zero selects the fixed-volume label
    int setting6; // identifier 6: relayed to the MCU
};
