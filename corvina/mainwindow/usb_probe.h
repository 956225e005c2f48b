// The write probe of the USB disk: whether \USBDisk is there and takes a file for writing. The
// probe file \USBDisk\Temp.txt lies on the user's disk, so a file of that name that is already
// there is opened for writing without being cut and is never deleted: the probe removes only a file
// it created itself.
#pragma once

#include <windows.h>

// How often and how long the start-up and an insertion probe.
inline constexpr int USB_PROBE_ROUNDS_AT_START = 16;
inline constexpr DWORD USB_PROBE_PAUSE_AT_START = 500;
inline constexpr int USB_PROBE_ROUNDS_ON_INSERT = 12;
inline constexpr DWORD USB_PROBE_PAUSE_ON_INSERT = 1000;
// The pause after a successful probe, before the disk is used.
inline constexpr DWORD USB_PROBE_SETTLE = 300;

// One attempt: TRUE when \USBDisk is a folder and the probe file could be opened for writing.
BOOL TryUsbWrite();

// Up to rounds attempts, each after a pause; TRUE (after the settle pause) at the first that
// succeeds.
BOOL ProbeUsbDisk(int rounds, DWORD pause);
