#include "corvina/mainwindow/usb_probe.h"

#include "corvina/media/media_paths.h"
#include "shared/headunit_interface.h"

BOOL TryUsbWrite() {
    if (!IsExistingFolder(FOLDER_USB_DISK)) {
        return FALSE;
    }
    // CREATE_NEW creates the file only when there is none, in one step, so the delete below can
    // only ever remove the probe's own file.
    HANDLE probe = CreateFileW(FILE_USB_PROBE, GENERIC_WRITE, 0, NULL, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, NULL);
    if (probe != INVALID_HANDLE_VALUE) {
        CloseHandle(probe);
        DeleteFileW(FILE_USB_PROBE);
        return TRUE;
    }
    if (GetLastError() != ERROR_FILE_EXISTS) {
        return FALSE;
    }
    // The user's own file: opening it for writing proves the disk writable just as well; nothing
    // is written, cut or deleted.
    probe = CreateFileW(FILE_USB_PROBE, GENERIC_WRITE, 0, NULL, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, NULL);
    if (probe == INVALID_HANDLE_VALUE) {
        return FALSE;
    }
    CloseHandle(probe);
    return TRUE;
}

BOOL ProbeUsbDisk(int rounds, DWORD pause) {
    for (int round = 0; round < rounds; ++round) {
        Sleep(pause);
        if (TryUsbWrite()) {
            Sleep(USB_PROBE_SETTLE);
            return TRUE;
        }
    }
    return FALSE;
}
